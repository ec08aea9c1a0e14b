#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/book.h"
#include "store/hidden_commands.h"
#include "store/random.h"

namespace mzws::store {

// The cover of a published book (S340).
enum class CoverKind : std::uint8_t { None = 0, Picture = 1, Text = 2 };

// Every setting of a book as one value, texts in code page 936. The dialog and `mws set`
// take the book's value, change what the user gave and apply it whole, so that a value that
// is refused leaves the book as it was.
struct BookSettingsValue {
  // A picture with its type (1 ".bmp", 2 ".jpg", 3 ".gif").
  struct Picture {
    std::string bytes;
    int type = 0;
    bool operator==(const Picture&) const = default;
  };

  OpenMode openMode = OpenMode::Normal;
  std::string caption;
  std::string notice;
  bool floatingWindow = false;
  bool fontCommand = false;
  bool hideToolbar = false;
  bool hideSettingsButton = false;
  bool packedSite = false;
  bool copyDenied = false;
  std::set<HiddenCommand> hidden;
  CoverKind cover = CoverKind::None;
  std::string coverBytes;  // the bitmap or the rich text of the cover
  int coverClickDelay = 0;
  int coverCloseDelay = 0;
  int skin = 0;
  bool doubleClickScrolling = true;
  int scrollSpeed = 0;  // 0 scrolls at the default speed
  std::string startupLinks;
  bool linksOnOpen = false;
  bool musicOn = false;
  std::string upgradePassword;        // empty: none
  std::string promptNotice;           // rich text; empty: none
  std::optional<std::string> banner;  // a bitmap
  std::optional<Picture> webBackground;
};

// The author's settings of one book (header and settings block), read and written by name.
// Every setter marks the book changed; texts are code page 936.
class BookSettings {
 public:
  explicit BookSettings(Book& book, Random& random = Random::shared());

  // All settings as one value.
  BookSettingsValue value() const;
  // Throws Error (Usage, with the message to show) for the first setting of the value that
  // differs from the book's and breaks its limits; what the book already holds passes.
  void check(const BookSettingsValue& value) const;
  // Checks the value, then writes the settings it changes and marks the book changed; nothing
  // is written when the check fails. The hidden commands get a new base byte when they change.
  void apply(const BookSettingsValue& value);

  // Open mode: encoded by "另存为" and publishing (a plain save always encodes normal).
  OpenMode openMode() const { return book_.openMode; }
  void setOpenMode(OpenMode mode);

  // Window caption and bottom notice line, stored together as caption + "!end!" + notice.
  std::string caption() const;
  std::string noticeLine() const;
  // Stores both, the separator only when there is a notice, cut to 128 bytes on a character
  // boundary.
  void setCaptionAndNotice(std::string_view caption, std::string_view notice);
  void setCaption(std::string_view caption) { setCaptionAndNotice(caption, noticeLine()); }
  void setNoticeLine(std::string_view notice) { setCaptionAndNotice(caption(), notice); }

  // "显示悬浮窗" (H218), "显示字体设置" (S354), "不显示图标栏" (S364), "不显示设置选项"
  // (S372), "文件为多链接打包" (S373).
  bool floatingWindow() const;
  void setFloatingWindow(bool on);
  bool fontCommand() const;
  void setFontCommand(bool on);
  bool hideToolbar() const;
  void setHideToolbar(bool on);
  bool hideSettingsButton() const;
  void setHideSettingsButton(bool on);
  bool packedSite() const;
  void setPackedSite(bool on);

  // Book-wide no-copy (applies while the book is not editable).
  bool copyDenied() const { return book_.noCopy == 2; }
  void setCopyDenied(bool denied);

  // Hidden commands.
  bool hidden(HiddenCommand command) const;
  std::set<HiddenCommand> hiddenCommands() const;
  // Hides exactly these, with a new random base byte for the flags.
  void setHiddenCommands(const std::set<HiddenCommand>& commands);

  // Cover: kind, content and the two delays in seconds (click-through S224, close S228).
  CoverKind coverKind() const;
  // The picture (a bitmap) or the rich text of the cover; empty when none is held.
  const std::string& coverBytes() const { return book_.cover.bytes; }
  // The cover text as plain text (rich text read back), empty for other covers.
  std::string coverText() const;
  void setNoCover();
  // A bitmap cover. Throws Refused unless the bytes are a BMP file.
  void setCoverPicture(std::string bytes);
  // A text cover, stored as rich text; a text that is blank after trimming gives no cover.
  void setCoverText(std::string_view text);
  // A rich-text cover as the dialog's editor saves it; blank text gives no cover.
  void setCoverRichText(std::string rtf);
  int coverClickDelay() const;
  int coverCloseDelay() const;
  void setCoverDelays(int clickDelay, int closeDelay);
  // The delays as the dialog reads its fields: a non-number gives 1 and 3.
  static int delayFromText(std::string_view text, int fallback);

  // Skin 0 (none) to 3 (H219).
  int skin() const;
  void setSkin(int skin);

  // Double-click scrolling of web pages (S357 0 = on) and its speed (S358, at most 200).
  bool doubleClickScrolling() const;
  void setDoubleClickScrolling(bool on);
  int scrollSpeed() const;
  // Values above 200 become 200.
  void setScrollSpeed(int speed);
  // What the dialog shows: 0 shows 25, above 200 shows 200.
  int scrollSpeedShown() const;
  // The dialog's field: not a number gives 25, above 200 gives 200.
  static int scrollSpeedFromText(std::string_view text);
  // "更快" and "变慢" of the settings button's menu (0 counts as 25; never below 1).
  static int fasterSpeed(int speed);
  static int slowerSpeed(int speed);

  // Start-up links (addresses joined by ";;;", at most 2000 bytes) and whether they open when
  // the book opens (S352).
  const std::string& startupLinks() const { return book_.startupLinks; }
  // Throws Refused for more than 2000 bytes.
  void setStartupLinks(std::string_view links);
  bool linksOnOpen() const;
  void setLinksOnOpen(bool on);

  // Background music switched on when the book opens (S304).
  bool musicOn() const;
  void setMusicOn(bool on);

  // Upgrade password (S305). An empty password leaves the stored one as it is, as the
  // dialog does; clearUpgradePassword removes it. Throws Refused past 15 characters or the
  // slot's 17 bytes.
  const std::string& upgradePassword() const { return book_.upgradePasswordText; }
  void setUpgradePassword(std::string_view password);
  void clearUpgradePassword();

  // The password-prompt notice (rich text); empty removes it.
  const std::string& promptNotice() const { return book_.notice; }
  void setPromptNotice(std::string rtf);

  // Banner picture (a bitmap, kept only by "另存为" and publishing in the read-only and browse
  // modes) and web background picture with its type (1 ".bmp", 2 ".jpg", 3 ".gif").
  void setBanner(std::string bmp);
  void clearBanner();
  void setWebBackground(std::string bytes, int type);
  void clearWebBackground();

 private:
  void setFlag(std::size_t at, bool on);

  Book& book_;
  Random& random_;
};

}  // namespace mzws::store
