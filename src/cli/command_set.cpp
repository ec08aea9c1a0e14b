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
#include "text/bytes.h"
#include "text/cp936.h"
#include "text/plain_rtf.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;
using store::BookSettings;
using store::BookSettingsValue;
using store::CoverKind;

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

// A whole number; its limits are the book settings' own.
int numberValue(const std::string& key, const std::string& v) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size())
    throw UsageError(key + " takes a number, not \"" + v + "\"");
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

void setCover(BookSettingsValue& v, const BookSettingsValue& before,
              const std::map<std::string, std::string>& p, Console& console) {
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
    const CoverKind wanted = k == "none"      ? CoverKind::None
                             : k == "picture" ? CoverKind::Picture
                                              : CoverKind::Text;
    // Naming the kind the book has keeps its content; another kind needs content of its own.
    if (wanted != v.cover) {
      v.cover = wanted;
      v.coverBytes.clear();
    }
  }
  if (picture != p.end()) {
    v.cover = CoverKind::Picture;
    v.coverBytes = fileValue("cover-picture", picture->second);
  }
  if (textKey != p.end()) {
    // Rich text keeps every character, those outside code page 936 too.
    const std::string& plain = textKey->second;
    v.cover = CoverKind::Text;
    v.coverBytes = text::rtf::plainTextToRtf(plain);
    if (text::trim(plain).empty()) {
      console.warn("a blank cover text gives no cover");
      v.cover = CoverKind::None;
      v.coverBytes.clear();
    }
  }
  if (auto d = p.find("cover-delays"); d != p.end()) {
    const auto comma = d->second.find(',');
    if (comma == std::string::npos) throw UsageError("cover-delays takes D1,D2");
    v.coverClickDelay = numberValue("cover-delays", d->second.substr(0, comma));
    v.coverCloseDelay = numberValue("cover-delays", d->second.substr(comma + 1));
  } else if (before.cover == CoverKind::None && v.cover != CoverKind::None &&
             v.coverClickDelay == 0 && v.coverCloseDelay == 0) {
    v.coverClickDelay = 1;  // the dialog's defaults
    v.coverCloseDelay = 3;
  }
}

void apply(store::Book& book, const std::map<std::string, std::string>& p, Console& console) {
  BookSettings s(book);
  const BookSettingsValue before = s.value();
  BookSettingsValue v = before;
  TextIn text(console);
  auto has = [&](const char* key) { return p.count(key) > 0; };
  auto value = [&](const char* key) -> const std::string& { return p.at(key); };
  if (has("open-mode")) {
    const std::string& m = value("open-mode");
    if (m == "normal")
      v.openMode = store::OpenMode::Normal;
    else if (m == "readonly")
      v.openMode = store::OpenMode::ReadOnly;
    else if (m == "browse")
      v.openMode = store::OpenMode::Browse;
    else
      throw UsageError("open-mode takes normal, readonly or browse, not \"" + m + "\"");
  }
  if (has("caption")) v.caption = text(value("caption"));
  if (has("notice")) v.notice = text(value("notice"));
  const std::pair<const char*, bool BookSettingsValue::*> flags[] = {
      {"floating-window", &BookSettingsValue::floatingWindow},
      {"font-command", &BookSettingsValue::fontCommand},
      {"hide-toolbar", &BookSettingsValue::hideToolbar},
      {"hide-settings-button", &BookSettingsValue::hideSettingsButton},
      {"packed-site", &BookSettingsValue::packedSite},
      {"scroll", &BookSettingsValue::doubleClickScrolling},
      {"links-on-open", &BookSettingsValue::linksOnOpen},
      {"music-on", &BookSettingsValue::musicOn},
  };
  for (const auto& [key, member] : flags)
    if (has(key)) v.*member = flagValue(key, value(key));
  if (has("copy")) {
    const std::string& c = value("copy");
    if (c != "allowed" && c != "denied")
      throw UsageError("copy takes allowed or denied, not \"" + c + "\"");
    v.copyDenied = c == "denied";
  }
  if (has("hide")) v.hidden = hiddenValue(value("hide"));
  setCover(v, before, p, console);
  if (has("banner")) {
    if (value("banner").empty())
      v.banner.reset();
    else
      v.banner = fileValue("banner", value("banner"));
  }
  if (has("skin")) v.skin = numberValue("skin", value("skin"));
  if (has("scroll-speed")) v.scrollSpeed = numberValue("scroll-speed", value("scroll-speed"));
  if (has("links")) v.startupLinks = text(value("links"));
  if (has("upgrade-password-file")) {
    if (value("upgrade-password-file").empty()) {
      v.upgradePassword.clear();
    } else {
      const std::string password = PasswordInput::fromFile(value("upgrade-password-file"));
      if (password.empty())
        console.warn("an empty upgrade password keeps the one the book has");
      else
        v.upgradePassword = password;
    }
  }
  if (has("prompt-notice-file")) {
    const std::string& f = value("prompt-notice-file");
    std::string notice = f.empty() ? std::string() : fileValue("prompt-notice-file", f);
    if (!notice.empty() && notice.compare(0, 5, "{\\rtf") != 0)
      notice = text::rtf::plainTextToRtf(inputTextToUtf8(notice));
    v.promptNotice = std::move(notice);
  }

  s.apply(v);
  if (s.caption() != v.caption || s.noticeLine() != v.notice)
    console.warn("the caption and the notice together are cut to 128 bytes");
  if (v.banner && v.banner != before.banner && v.openMode == store::OpenMode::Normal)
    console.warn("a banner is kept only in the read-only and browse modes");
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
          "  scroll-speed=N                     its speed, 1-200, smaller is faster (0: 25)\n"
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
