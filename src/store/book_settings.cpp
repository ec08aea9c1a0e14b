#include "store/book_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "store/book_codes.h"
#include "store/constants.h"
#include "store/error.h"
#include "store/passwords.h"
#include "text/bytes.h"
#include "text/cp936.h"
#include "text/plain_rtf.h"
#include "text/rtf_plain_text.h"

namespace mzws::store {
namespace {

constexpr std::string_view kEndMark = "!end!";
constexpr std::size_t kCaptionRoom = 128;
constexpr int kDefaultScrollSpeed = 25;
constexpr int kMaxScrollSpeed = 200;
constexpr int kSpeedStep = 7;
constexpr std::size_t kUpgradePasswordChars = 15;

// A setting outside its limits: the message to show (UTF-8 here) and the detail for logs.
[[noreturn]] void refuse(const std::string& utf8, const std::string& detail) {
  throw Error(ErrorKind::Usage, 0, text::cp936(utf8), detail);
}

// The longest prefix of at most n bytes that ends on a character boundary.
std::string_view cutOnCharacter(std::string_view s, std::size_t n) {
  if (s.size() <= n) return s;
  std::size_t end = 0;
  while (end < s.size()) {
    const std::size_t len = text::cp936CharLen(s, end);
    if (end + len > n) break;
    end += len;
  }
  return s.substr(0, end);
}

std::size_t characterCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += text::cp936CharLen(s, i)) ++n;
  return n;
}

bool isRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

std::optional<int> wholeNumber(std::string_view s) {
  s = text::trim(s);
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool isBitmap(std::string_view bytes) {
  // "BM" and room for a file header.
  return bytes.size() >= 26 && bytes.substr(0, 2) == "BM";
}

// The limits of the settings, one per setting, shared by the setters and the whole-value check.

void checkLine(std::string_view caption, std::string_view notice) {
  for (std::string_view t : {caption, notice})
    if (t.find(kEndMark) != std::string_view::npos || t.find_first_of("\r\n") != t.npos)
      refuse("标题栏文字和提示信息不能含有换行或“!end!”!",
             "the caption and the notice are one line each without \"!end!\"");
}

void checkSkin(int skin) {
  if (skin < 0 || skin > 3) refuse("皮肤只能是0到3!", "the skin is 0 to 3");
}

void checkScrollSpeed(int speed) {
  if (speed < 0 || speed > kMaxScrollSpeed)
    refuse("滚动速度的范围是1-200!", "the scroll speed is 1 to 200 (0 the default)");
}

void checkCoverDelays(int clickDelay, int closeDelay) {
  for (int d : {clickDelay, closeDelay})
    if (d < 0 || d > 9) refuse("封面的等待时间是0到9秒!", "the cover delays are 0 to 9 seconds");
}

void checkCoverPicture(std::string_view bytes) {
  if (!isBitmap(bytes)) refuse("封面图片要是BMP图片!", "the cover picture is no BMP picture");
}

void checkBanner(std::string_view bytes) {
  if (!isBitmap(bytes)) refuse("标头图片要是BMP图片!", "the banner is no BMP picture");
}

void checkPictureType(int type) {
  if (type < 1 || type > 3)
    refuse("默认网页背景图片只能是BMP、JPEG或GIF图片!", "the picture type is 1 to 3");
}

void checkLinks(std::string_view links) {
  if (links.size() > static_cast<std::size_t>(kMaxStartupLinkText))
    refuse("链接网址不能超过2000个字节!", "the start-up links hold at most 2000 bytes");
  if (links.find_first_of("\r\n") != std::string_view::npos)
    refuse("链接网址不能含有换行!", "the start-up links are one line");
}

void checkUpgradePassword(std::string_view password) {
  if (characterCount(password) > kUpgradePasswordChars || password.size() > kUpgradePasswordMax)
    refuse("升级密码最多15个字符!", "the upgrade password holds at most 15 characters");
}

}  // namespace

BookSettings::BookSettings(Book& book, Random& random) : book_(book), random_(random) {}

BookSettingsValue BookSettings::value() const {
  BookSettingsValue v;
  v.openMode = openMode();
  v.caption = caption();
  v.notice = noticeLine();
  v.floatingWindow = floatingWindow();
  v.fontCommand = fontCommand();
  v.hideToolbar = hideToolbar();
  v.hideSettingsButton = hideSettingsButton();
  v.packedSite = packedSite();
  v.copyDenied = copyDenied();
  v.hidden = hiddenCommands();
  // A cover kind without its content (a plain save keeps no cover) is no cover.
  if (coverKind() != CoverKind::None && book_.cover.present) {
    v.cover = coverKind();
    v.coverBytes = book_.cover.bytes;
  }
  v.coverClickDelay = coverClickDelay();
  v.coverCloseDelay = coverCloseDelay();
  v.skin = skin();
  v.doubleClickScrolling = doubleClickScrolling();
  v.scrollSpeed = scrollSpeed();
  v.startupLinks = startupLinks();
  v.linksOnOpen = linksOnOpen();
  v.musicOn = musicOn();
  v.upgradePassword = upgradePassword();
  v.promptNotice = promptNotice();
  if (book_.banner.present) v.banner = book_.banner.bytes;
  if (book_.webBackground.present)
    v.webBackground = {book_.webBackground.bytes, book_.settings.u8(SettingsBlock::kWebBackType)};
  return v;
}

void BookSettings::check(const BookSettingsValue& v) const {
  const BookSettingsValue now = value();
  if (v.caption != now.caption || v.notice != now.notice) checkLine(v.caption, v.notice);
  if (v.skin != now.skin) checkSkin(v.skin);
  if (v.scrollSpeed != now.scrollSpeed) checkScrollSpeed(v.scrollSpeed);
  if (v.coverClickDelay != now.coverClickDelay || v.coverCloseDelay != now.coverCloseDelay)
    checkCoverDelays(v.coverClickDelay, v.coverCloseDelay);
  if (v.cover != now.cover || v.coverBytes != now.coverBytes) {
    if (v.cover != CoverKind::None && v.coverBytes.empty())
      refuse("必须先导入启动封面图片或设置显示文字!!", "a cover needs its picture or text");
    if (v.cover == CoverKind::Picture) checkCoverPicture(v.coverBytes);
  }
  if (v.banner && v.banner != now.banner) checkBanner(*v.banner);
  if (v.webBackground && v.webBackground != now.webBackground)
    checkPictureType(v.webBackground->type);
  if (v.startupLinks != now.startupLinks) checkLinks(v.startupLinks);
  if (v.upgradePassword != now.upgradePassword) checkUpgradePassword(v.upgradePassword);
}

void BookSettings::apply(const BookSettingsValue& v) {
  check(v);
  // Only what changes is written, so the setters' own checks see checked values only.
  const BookSettingsValue now = value();
  if (v.openMode != now.openMode) setOpenMode(v.openMode);
  if (v.caption != now.caption || v.notice != now.notice) setCaptionAndNotice(v.caption, v.notice);
  if (v.floatingWindow != now.floatingWindow) setFloatingWindow(v.floatingWindow);
  if (v.fontCommand != now.fontCommand) setFontCommand(v.fontCommand);
  if (v.hideToolbar != now.hideToolbar) setHideToolbar(v.hideToolbar);
  if (v.hideSettingsButton != now.hideSettingsButton) setHideSettingsButton(v.hideSettingsButton);
  if (v.packedSite != now.packedSite) setPackedSite(v.packedSite);
  if (v.copyDenied != now.copyDenied) setCopyDenied(v.copyDenied);
  if (v.hidden != now.hidden) setHiddenCommands(v.hidden);
  if (v.cover != now.cover || v.coverBytes != now.coverBytes) {
    if (v.cover == CoverKind::Picture)
      setCoverPicture(v.coverBytes);
    else if (v.cover == CoverKind::Text)
      setCoverRichText(v.coverBytes);
    else
      setNoCover();
  }
  if (v.coverClickDelay != now.coverClickDelay || v.coverCloseDelay != now.coverCloseDelay)
    setCoverDelays(v.coverClickDelay, v.coverCloseDelay);
  if (v.skin != now.skin) setSkin(v.skin);
  if (v.doubleClickScrolling != now.doubleClickScrolling)
    setDoubleClickScrolling(v.doubleClickScrolling);
  if (v.scrollSpeed != now.scrollSpeed) setScrollSpeed(v.scrollSpeed);
  if (v.startupLinks != now.startupLinks) setStartupLinks(v.startupLinks);
  if (v.linksOnOpen != now.linksOnOpen) setLinksOnOpen(v.linksOnOpen);
  if (v.musicOn != now.musicOn) setMusicOn(v.musicOn);
  if (v.upgradePassword != now.upgradePassword) {
    if (v.upgradePassword.empty())
      clearUpgradePassword();
    else
      setUpgradePassword(v.upgradePassword);
  }
  if (v.promptNotice != now.promptNotice) setPromptNotice(v.promptNotice);
  if (v.banner != now.banner) {
    if (v.banner)
      setBanner(*v.banner);
    else
      clearBanner();
  }
  if (v.webBackground != now.webBackground) {
    if (v.webBackground)
      setWebBackground(v.webBackground->bytes, v.webBackground->type);
    else
      clearWebBackground();
  }
  book_.markChanged();
}

void BookSettings::setFlag(std::size_t at, bool on) {
  book_.settings.setU8(at, on ? 1 : 0);
  book_.markChanged();
}

void BookSettings::setOpenMode(OpenMode mode) {
  book_.openMode = mode;
  book_.markChanged();
}

std::string BookSettings::caption() const {
  const std::string all = book_.settings.caption();
  return all.substr(0, all.find(kEndMark));
}

std::string BookSettings::noticeLine() const {
  const std::string all = book_.settings.caption();
  const auto at = all.find(kEndMark);
  return at == std::string::npos ? std::string() : all.substr(at + kEndMark.size());
}

void BookSettings::setCaptionAndNotice(std::string_view caption, std::string_view notice) {
  std::string all(caption);
  if (!notice.empty()) {
    all += kEndMark;
    all += notice;
  }
  book_.settings.setStr(SettingsBlock::kCaption, kCaptionRoom, cutOnCharacter(all, kCaptionRoom));
  book_.markChanged();
}

bool BookSettings::floatingWindow() const {
  return book_.header.u8(HeaderRecord::kFloatingWindow) == 1;
}

void BookSettings::setFloatingWindow(bool on) {
  book_.header.setU8(HeaderRecord::kFloatingWindow, on ? 1 : 0);
  book_.markChanged();
}

bool BookSettings::fontCommand() const {
  return book_.settings.u8(SettingsBlock::kShowFontBrowse) == 1;
}
void BookSettings::setFontCommand(bool on) { setFlag(SettingsBlock::kShowFontBrowse, on); }

bool BookSettings::hideToolbar() const {
  return book_.settings.u8(SettingsBlock::kHideToolbar) == 1;
}
void BookSettings::setHideToolbar(bool on) { setFlag(SettingsBlock::kHideToolbar, on); }

bool BookSettings::hideSettingsButton() const {
  return book_.settings.u8(SettingsBlock::kHideFontButton) == 1;
}
void BookSettings::setHideSettingsButton(bool on) { setFlag(SettingsBlock::kHideFontButton, on); }

bool BookSettings::packedSite() const { return book_.settings.u8(SettingsBlock::kPackedSite) == 1; }
void BookSettings::setPackedSite(bool on) { setFlag(SettingsBlock::kPackedSite, on); }

void BookSettings::setCopyDenied(bool denied) {
  book_.noCopy = denied ? 2 : 1;
  book_.markChanged();
}

bool BookSettings::hidden(HiddenCommand command) const {
  const int i = static_cast<int>(command);
  if (i < kHiddenFlagCount) return hiddenFlag(book_.settings, i);
  const std::size_t at =
      command == HiddenCommand::PreviousPage ? SettingsBlock::kHidePrev : SettingsBlock::kHideNext;
  return book_.settings.u8(at) == 1;
}

std::set<HiddenCommand> BookSettings::hiddenCommands() const {
  std::set<HiddenCommand> set;
  for (int i = 0; i < kHiddenCommandCount; ++i)
    if (hidden(static_cast<HiddenCommand>(i))) set.insert(static_cast<HiddenCommand>(i));
  return set;
}

void BookSettings::setHiddenCommands(const std::set<HiddenCommand>& commands) {
  SettingsBlock& s = book_.settings;
  s.setU8(SettingsBlock::kFlagBase, random_.byte());
  for (int i = 0; i < kHiddenFlagCount; ++i)
    setHiddenFlag(s, i, commands.count(static_cast<HiddenCommand>(i)) > 0);
  s.setU8(SettingsBlock::kHidePrev, commands.count(HiddenCommand::PreviousPage) ? 1 : 0);
  s.setU8(SettingsBlock::kHideNext, commands.count(HiddenCommand::NextPage) ? 1 : 0);
  book_.markChanged();
}

CoverKind BookSettings::coverKind() const {
  const std::uint8_t k = book_.settings.u8(SettingsBlock::kCoverKind);
  return k == 1 ? CoverKind::Picture : k == 2 ? CoverKind::Text : CoverKind::None;
}

std::string BookSettings::coverText() const {
  if (coverKind() != CoverKind::Text || !book_.cover.present) return {};
  const std::string& bytes = book_.cover.bytes;
  return isRtf(bytes) ? text::rtf::rtfToPlainText(bytes) : bytes;
}

void BookSettings::setNoCover() {
  book_.cover = {};
  book_.settings.setU8(SettingsBlock::kCoverKind, 0);
  book_.markChanged();
}

void BookSettings::setCoverPicture(std::string bytes) {
  checkCoverPicture(bytes);
  book_.cover = {true, std::move(bytes)};
  book_.settings.setU8(SettingsBlock::kCoverKind, 1);
  book_.markChanged();
}

void BookSettings::setCoverText(std::string_view textBytes) {
  if (text::trim(textBytes).empty()) return setNoCover();
  setCoverRichText(text::rtf::plainTextToRtf(text::cp936ToUtf8(textBytes)));
}

void BookSettings::setCoverRichText(std::string rtf) {
  const std::string plain = isRtf(rtf) ? text::rtf::rtfToPlainText(rtf) : rtf;
  if (text::trim(plain).empty()) return setNoCover();
  book_.cover = {true, std::move(rtf)};
  book_.settings.setU8(SettingsBlock::kCoverKind, 2);
  book_.markChanged();
}

int BookSettings::coverClickDelay() const {
  return book_.settings.i32(SettingsBlock::kCoverClickDelay);
}

int BookSettings::coverCloseDelay() const {
  return book_.settings.i32(SettingsBlock::kCoverCloseDelay);
}

void BookSettings::setCoverDelays(int clickDelay, int closeDelay) {
  book_.settings.setI32(SettingsBlock::kCoverClickDelay, clickDelay);
  book_.settings.setI32(SettingsBlock::kCoverCloseDelay, closeDelay);
  book_.markChanged();
}

int BookSettings::delayFromText(std::string_view textBytes, int fallback) {
  return wholeNumber(textBytes).value_or(fallback);
}

int BookSettings::skin() const { return book_.header.skin(); }

void BookSettings::setSkin(int skin) {
  checkSkin(skin);
  book_.header.setU8(HeaderRecord::kSkin, static_cast<std::uint8_t>(skin));
  book_.markChanged();
}

bool BookSettings::doubleClickScrolling() const {
  return book_.settings.u8(SettingsBlock::kNoAutoScroll) == 0;
}

void BookSettings::setDoubleClickScrolling(bool on) { setFlag(SettingsBlock::kNoAutoScroll, !on); }

int BookSettings::scrollSpeed() const { return book_.settings.u8(SettingsBlock::kScrollSpeed); }

void BookSettings::setScrollSpeed(int speed) {
  speed = std::clamp(speed, 0, kMaxScrollSpeed);
  book_.settings.setU8(SettingsBlock::kScrollSpeed, static_cast<std::uint8_t>(speed));
  book_.markChanged();
}

int BookSettings::scrollSpeedShown() const {
  const int v = scrollSpeed();
  return v == 0 ? kDefaultScrollSpeed : std::min(v, kMaxScrollSpeed);
}

int BookSettings::scrollSpeedFromText(std::string_view textBytes) {
  const auto v = wholeNumber(textBytes);
  if (!v || *v < 0) return kDefaultScrollSpeed;
  return std::min(*v, kMaxScrollSpeed);
}

int BookSettings::fasterSpeed(int speed) {
  if (speed <= 0) speed = kDefaultScrollSpeed;
  return std::max(1, speed - kSpeedStep);
}

int BookSettings::slowerSpeed(int speed) {
  if (speed <= 0) speed = kDefaultScrollSpeed;
  return std::min(kMaxScrollSpeed, speed + kSpeedStep);
}

void BookSettings::setStartupLinks(std::string_view links) {
  checkLinks(links);
  book_.startupLinks = std::string(links);
  book_.markChanged();
}

bool BookSettings::linksOnOpen() const {
  return book_.settings.u8(SettingsBlock::kStartupLinksOn) == 1;
}
void BookSettings::setLinksOnOpen(bool on) { setFlag(SettingsBlock::kStartupLinksOn, on); }

bool BookSettings::musicOn() const { return book_.settings.u8(SettingsBlock::kMusicOn) == 1; }
void BookSettings::setMusicOn(bool on) { setFlag(SettingsBlock::kMusicOn, on); }

void BookSettings::setUpgradePassword(std::string_view password) {
  if (password.empty()) return;
  checkUpgradePassword(password);
  book_.upgradePasswordText = std::string(password);
  book_.markChanged();
}

void BookSettings::clearUpgradePassword() {
  book_.upgradePasswordText.clear();
  book_.markChanged();
}

void BookSettings::setPromptNotice(std::string rtf) {
  book_.notice = std::move(rtf);
  book_.markChanged();
}

void BookSettings::setBanner(std::string bmp) {
  book_.banner = {true, std::move(bmp)};
  book_.markChanged();
}

void BookSettings::clearBanner() {
  book_.banner = {};
  book_.markChanged();
}

void BookSettings::setWebBackground(std::string bytes, int type) {
  checkPictureType(type);
  book_.webBackground = {true, std::move(bytes)};
  book_.settings.setU8(SettingsBlock::kWebBackType, static_cast<std::uint8_t>(type));
  book_.markChanged();
}

void BookSettings::clearWebBackground() {
  book_.webBackground = {};
  book_.settings.setU8(SettingsBlock::kWebBackType, 0);
  book_.markChanged();
}

}  // namespace mzws::store
