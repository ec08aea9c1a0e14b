#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/output_target.h"
#include "cli/password_input.h"
#include "cli/text_input.h"
#include "cli/workspace.h"
#include "store/book_lock.h"
#include "store/book_settings.h"
#include "store/book_writer.h"
#include "store/file_io.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;
using store::BookSettings;

// The keys, in the order they are applied.
const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = {
      "open-mode",
      "caption",
      "notice",
      "floating-window",
      "font-command",
      "hide-toolbar",
      "hide-settings-button",
      "packed-site",
      "copy",
      "hide",
      "cover",
      "cover-text",
      "cover-picture",
      "banner",
      "cover-delays",
      "skin",
      "scroll",
      "scroll-speed",
      "links",
      "links-on-open",
      "music-on",
      "upgrade-password-file",
      "prompt-notice-file",
  };
  return k;
}

// The KEY=VALUE words after BOOK; a key may come once.
std::map<std::string, std::string> parsePairs(const std::vector<std::string>& words) {
  std::map<std::string, std::string> pairs;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    const auto eq = w.find('=');
    const std::string key = w.substr(0, eq);
    if (eq == std::string::npos || std::find(keys().begin(), keys().end(), key) == keys().end())
      throw UsageError("\"" + w + "\" is no KEY=VALUE setting");
    if (!pairs.emplace(key, w.substr(eq + 1)).second) throw UsageError(key + " is given twice");
  }
  if (pairs.empty()) throw UsageError("no settings given");
  return pairs;
}

bool flagValue(const std::string& key, const std::string& v) {
  if (v == "0" || v == "1") return v == "1";
  throw UsageError(key + " takes 0 or 1, not \"" + v + "\"");
}

int numberValue(const std::string& key, const std::string& v, int min, int max) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < min || n > max)
    throw UsageError(key + " takes a number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not \"" + v + "\"");
  return n;
}

// Text from the command line in code page 936, told once about characters it lacks.
class TextIn {
 public:
  explicit TextIn(Console& console) : console_(console) {}
  ~TextIn() {
    if (replaced_ > 0)
      console_.warn(std::to_string(replaced_) +
                    " character(s) have no code page 936 form and were stored as '?'");
  }
  std::string operator()(const std::string& utf8) {
    InputText t = inputTextToCp936(utf8);
    replaced_ += t.replaced;
    return std::move(t.cp936);
  }

 private:
  Console& console_;
  std::size_t replaced_ = 0;
};

std::string lineValue(const std::string& key, const std::string& v) {
  if (v.find_first_of("\r\n") != std::string::npos) throw UsageError(key + " must be one line");
  if (v.find("!end!") != std::string::npos) throw UsageError(key + " may not hold \"!end!\"");
  return v;
}

std::set<store::HiddenCommand> hiddenValue(const std::string& v) {
  std::set<store::HiddenCommand> set;
  std::size_t at = 0;
  while (at < v.size()) {
    const auto comma = v.find(',', at);
    std::string caption = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? v.size() : comma + 1;
    if (caption.empty()) continue;
    if (caption == "读书笔记") caption = "读书笔记(BJ按纽)";
    bool known = false;
    // Only the boxes the dialog shows: its hidden "导成文本文件" would hide another command.
    for (const auto& box : store::hiddenCommandBoxes())
      if (box.visible && caption == box.caption) {
        set.insert(box.command);
        known = true;
      }
    if (!known) {
      std::string all;
      for (const auto& box : store::hiddenCommandBoxes())
        if (box.visible) all += (all.empty() ? "" : ",") + std::string(box.caption);
      throw UsageError("hide: \"" + caption + "\" is no check box; they are " + all);
    }
  }
  return set;
}

std::string fileValue(const std::string& key, const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw Failure(kExitRefused, key + ": cannot read " + path);
  return store::readWholeFile(path);
}

void applyCover(BookSettings& s, const store::Book& book,
                const std::map<std::string, std::string>& p, TextIn& text, Console& console) {
  const auto kind = p.find("cover"), textKey = p.find("cover-text"),
             picture = p.find("cover-picture");
  if (textKey != p.end() && picture != p.end())
    throw UsageError("cover-text and cover-picture exclude each other");
  if (kind != p.end()) {
    const std::string& k = kind->second;
    if (k != "none" && k != "picture" && k != "text")
      throw UsageError("cover takes none, picture or text, not \"" + k + "\"");
    if ((k == "none" && (textKey != p.end() || picture != p.end())) ||
        (k == "picture" && textKey != p.end()) || (k == "text" && picture != p.end()))
      throw UsageError("cover=" + k + " contradicts the cover given");
    if (k == "none") s.setNoCover();
    if (k == "picture" && picture == p.end() &&
        !(s.coverKind() == store::CoverKind::Picture && book.cover.present))
      throw UsageError("cover=picture needs cover-picture=FILE.bmp");
    if (k == "text" && textKey == p.end() &&
        !(s.coverKind() == store::CoverKind::Text && book.cover.present))
      throw UsageError("cover=text needs cover-text=TEXT");
  }
  const bool hadCover = s.coverKind() != store::CoverKind::None;
  if (picture != p.end()) {
    std::string bmp = fileValue("cover-picture", picture->second);
    if (bmp.compare(0, 2, "BM") != 0)
      throw Failure(kExitRefused, "cover-picture: " + picture->second + " is no BMP picture");
    s.setCoverPicture(std::move(bmp));
  }
  if (textKey != p.end()) {
    s.setCoverText(text(textKey->second));
    if (s.coverKind() == store::CoverKind::None) console.warn("a blank cover text gives no cover");
  }
  if (auto d = p.find("cover-delays"); d != p.end()) {
    const auto comma = d->second.find(',');
    if (comma == std::string::npos) throw UsageError("cover-delays takes D1,D2");
    s.setCoverDelays(numberValue("cover-delays", d->second.substr(0, comma), 0, 9),
                     numberValue("cover-delays", d->second.substr(comma + 1), 0, 9));
  } else if (!hadCover && s.coverKind() != store::CoverKind::None && s.coverClickDelay() == 0 &&
             s.coverCloseDelay() == 0) {
    s.setCoverDelays(1, 3);  // the dialog's defaults
  }
}

void apply(store::Book& book, const std::map<std::string, std::string>& p, Console& console) {
  BookSettings s(book);
  TextIn text(console);
  auto has = [&](const char* key) { return p.count(key) > 0; };
  auto value = [&](const char* key) -> const std::string& { return p.at(key); };
  if (has("open-mode")) {
    const std::string& m = value("open-mode");
    if (m == "normal")
      s.setOpenMode(store::OpenMode::Normal);
    else if (m == "readonly")
      s.setOpenMode(store::OpenMode::ReadOnly);
    else if (m == "browse")
      s.setOpenMode(store::OpenMode::Browse);
    else
      throw UsageError("open-mode takes normal, readonly or browse, not \"" + m + "\"");
  }
  if (has("caption") || has("notice")) {
    const std::string caption =
        has("caption") ? text(lineValue("caption", value("caption"))) : s.caption();
    const std::string notice =
        has("notice") ? text(lineValue("notice", value("notice"))) : s.noticeLine();
    s.setCaptionAndNotice(caption, notice);
    if (s.caption() != caption || s.noticeLine() != notice)
      console.warn("the caption and the notice together are cut to 128 bytes");
  }
  const std::pair<const char*, void (BookSettings::*)(bool)> flags[] = {
      {"floating-window", &BookSettings::setFloatingWindow},
      {"font-command", &BookSettings::setFontCommand},
      {"hide-toolbar", &BookSettings::setHideToolbar},
      {"hide-settings-button", &BookSettings::setHideSettingsButton},
      {"packed-site", &BookSettings::setPackedSite},
      {"scroll", &BookSettings::setDoubleClickScrolling},
      {"links-on-open", &BookSettings::setLinksOnOpen},
      {"music-on", &BookSettings::setMusicOn},
  };
  for (const auto& [key, setter] : flags)
    if (has(key)) (s.*setter)(flagValue(key, value(key)));
  if (has("copy")) {
    const std::string& c = value("copy");
    if (c != "allowed" && c != "denied")
      throw UsageError("copy takes allowed or denied, not \"" + c + "\"");
    s.setCopyDenied(c == "denied");
  }
  if (has("hide")) s.setHiddenCommands(hiddenValue(value("hide")));
  applyCover(s, book, p, text, console);
  if (has("banner")) {
    if (value("banner").empty()) {
      s.clearBanner();
    } else {
      std::string bmp = fileValue("banner", value("banner"));
      if (bmp.compare(0, 2, "BM") != 0)
        throw Failure(kExitRefused, "banner: " + value("banner") + " is no BMP picture");
      s.setBanner(std::move(bmp));
      if (s.openMode() == store::OpenMode::Normal)
        console.warn("a banner is kept only in the read-only and browse modes");
    }
  }
  if (has("skin")) s.setSkin(numberValue("skin", value("skin"), 0, 3));
  if (has("scroll-speed"))
    s.setScrollSpeed(numberValue("scroll-speed", value("scroll-speed"), 1, 200));
  if (has("links")) {
    const std::string links = text(lineValue("links", value("links")));
    if (links.size() > 2000) throw UsageError("links may hold at most 2000 bytes");
    s.setStartupLinks(links);
  }
  if (has("upgrade-password-file")) {
    if (value("upgrade-password-file").empty()) {
      s.clearUpgradePassword();
    } else {
      const std::string password = PasswordInput::fromFile(value("upgrade-password-file"));
      if (password.empty()) console.warn("an empty upgrade password keeps the one the book has");
      s.setUpgradePassword(password);
    }
  }
  if (has("prompt-notice-file")) {
    const std::string& f = value("prompt-notice-file");
    std::string notice = f.empty() ? std::string() : fileValue("prompt-notice-file", f);
    if (!notice.empty() && notice.compare(0, 5, "{\\rtf") != 0)
      notice = store::plainTextToRtf(inputTextToCp936(notice).cp936);
    s.setPromptNotice(std::move(notice));
  }
}

int runSet(Console& console, const Arguments& args) {
  if (args.positional().size() < 2) throw UsageError("give BOOK and at least one KEY=VALUE");
  const auto pairs = parsePairs(args.positional());
  const fs::path book = args.positional()[0];
  const auto outArg = args.value("--output");
  if (outArg)
    OutputTarget{
        .path = *outArg, .inputs = {book}, .plainBook = true, .force = args.flag("--force")}
        .check();
  // Held from reading to writing, so that a second writer's changes are not lost.
  const store::BookLock lock(outArg ? fs::path(*outArg) : book);
  Workspace ws;
  ws.open(book, args.value("--password-file"), false);
  store::Book& b = ws.book();
  if (b.fromExecutable && !outArg)
    throw Failure(kExitRefused, book.string() +
                                    " is an executable book; write its settings to a book file "
                                    "with -o OUT and publish that");
  ws.unlockForWriting(args.value("--modify-password-file"));
  apply(b, pairs, console);
  const fs::path out = outArg ? fs::path(*outArg) : book;
  store::BookWriter writer(b);
  writer.keepCover(true);
  if (!writer.Savefile(out, store::SaveMode::SaveAs))
    throw Failure(kExitRefused, out.string() + ": nothing was written (the book has no entries)");
  return 0;
}

}  // namespace

Command setCommand() {
  return {"set",
          "change a book's settings: open mode, caption, hidden menus, cover, skin, ...",
          "usage: mws set BOOK KEY=VALUE... [-o OUT [--force]] [--password-file F]\n"
          "               [--modify-password-file F]\n"
          "\n"
          "Sets the book settings and writes BOOK again (or OUT) as \"另存为\" does, so that\n"
          "the open mode chosen is kept; mws publish carries them into an executable book.\n"
          "Texts are UTF-8; secrets and long texts come from files.\n"
          "\n"
          "  open-mode=normal|readonly|browse   how the book opens for its readers\n"
          "  caption=TEXT                       the main window's caption\n"
          "  notice=TEXT                        the notice line at the bottom of the window\n"
          "  floating-window=0|1                show the floating window (read-only, browse)\n"
          "  font-command=0|1                   show the text-font command\n"
          "  hide-toolbar=0|1                   hide the tool bar (browse)\n"
          "  hide-settings-button=0|1           hide the settings button (browse)\n"
          "  packed-site=0|1                    the book is a packed web site\n"
          "  copy=allowed|denied                copying of contents while not editable\n"
          "  hide=CAPTION,...                   the check boxes of \"文书不显示的菜单设置\" to\n"
          "                                     tick: 文件 生成可执行文件 密码修改 设置 打印 帮助\n"
          "                                     软件信息 文书助手 新建 打开 保存 另存为\n"
          "                                     添加墨舟文件 (hides 导成文本文件) 重新打开 注释\n"
          "                                     读书笔记(BJ按纽) 上一页 下一页; empty clears\n"
          "  cover=none|picture|text            the cover shown when the book starts\n"
          "  cover-text=TEXT                    a text cover (blank: no cover)\n"
          "  cover-picture=FILE.bmp             a picture cover\n"
          "  banner=FILE.bmp                    the picture at the top of the window\n"
          "                                     (read-only, browse; empty value: none)\n"
          "  cover-delays=D1,D2                 seconds (0-9) before a click passes and before\n"
          "                                     the cover closes itself\n"
          "  skin=0|1|2|3                       the skin in the browse mode (0 none)\n"
          "  scroll=0|1                         double-click scrolls web pages by themselves\n"
          "  scroll-speed=N                     its speed, 1-200 (smaller is faster)\n"
          "  links=ADDRESS;;;ADDRESS            start-up links (at most two are used)\n"
          "  links-on-open=0|1                  open the start-up links with the book\n"
          "  music-on=0|1                       background music on when the book opens\n"
          "  upgrade-password-file=F            the upgrade password, first line of F (empty\n"
          "                                     value: no upgrade password)\n"
          "  prompt-notice-file=F.rtf           the notice shown with the password prompt\n"
          "                                     (empty value: none)\n"
          "\n"
          "  -o, --output OUT           write the book to OUT instead of BOOK\n"
          "  --force                    overwrite OUT when it exists\n"
          "  --password-file F          read BOOK's open password from the first line of F\n"
          "  --modify-password-file F   BOOK's modify password, needed when it has one\n",
          {{"--force"},
           {"--output", "--password-file", "--modify-password-file"},
           {{"-o", "--output"}}},
          runSet};
}

}  // namespace mzws::cli
