#include <string>
#include <variant>
#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/json_writer.h"
#include "cli/workspace.h"
#include "store/book_codes.h"
#include "text/cp936.h"
#include "text/version.h"

namespace mzws::cli {
namespace {

using store::HeaderRecord;
using store::SettingsBlock;

using Value = std::variant<std::string, std::int64_t, bool, std::vector<std::string>>;

// One line of the report: a JSON key, a label for the text form and the value.
struct Field {
  std::string key, label;
  Value value;
};

// The commands the hidden-command flags hide, by flag index.
constexpr const char* kHiddenCommandNames[store::kHiddenFlagCount] = {
    "文件",         "生成可执行文件", "密码修改", "设置",     "打印", "帮助",
    "软件信息",     "文书助手",       "新建",     "打开",     "保存", "另存为",
    "合并导入文件", "导成文本文件",   "重新打开", "读书笔记", "注释"};

const char* modeName(store::OpenMode m) {
  switch (m) {
    case store::OpenMode::ReadOnly:
      return "readonly";
    case store::OpenMode::Browse:
      return "browse";
    default:
      return "normal";
  }
}

std::vector<Field> sectionFields(const store::Book& b) {
  const HeaderRecord& h = b.header;
  const SettingsBlock& s = b.settings;
  return {
      {"notice", "notice", std::int64_t{h.noticeSize()}},
      {"records", "records", std::int64_t{h.recordsSize()}},
      {"catalog", "catalog", std::int64_t{h.catalogSize()}},
      {"content", "content", std::int64_t{h.contentSectionSize()}},
      {"link", "link", std::int64_t{h.linkSectionSize()}},
      {"music", "music", std::int64_t{s.musicSectionSize()}},
      {"properties", "properties", std::int64_t{s.propsSectionSize()}},
      {"cover", "cover", std::int64_t{s.coverSize()}},
      {"annotations", "annotations", std::int64_t{s.annotationSize()}},
      {"banner", "banner", std::int64_t{s.bannerSize()}},
      {"webBackground", "web background", std::int64_t{s.webBackSize()}},
      {"startupLinks", "start-up links", std::int64_t{s.startupLinkSize()}},
      {"fileSet", "file set", std::int64_t{s.fileSetSize()}},
  };
}

// The book settings that differ from a new book's.
std::vector<Field> settingFields(const store::Book& b) {
  const HeaderRecord& h = b.header;
  const SettingsBlock& s = b.settings;
  std::vector<Field> f;
  const std::string captionText = s.caption();
  const std::string endMark = "!end!";
  const auto split = captionText.find(endMark);
  const std::string caption = captionText.substr(0, split);
  if (!caption.empty()) f.push_back({"caption", "caption", text::cp936ToUtf8(caption)});
  if (split != std::string::npos && split + endMark.size() < captionText.size())
    f.push_back({"noticeLine", "notice line",
                 text::cp936ToUtf8(captionText.substr(split + endMark.size()))});
  if (!s.title().empty()) f.push_back({"title", "title", text::cp936ToUtf8(s.title())});
  if (!b.notice.empty()) f.push_back({"passwordNotice", "password notice", true});
  if (h.skin() != 0) f.push_back({"skin", "skin", std::int64_t{h.skin()}});
  if (h.u8(HeaderRecord::kFloatingWindow) == 1)
    f.push_back({"floatingWindow", "floating window", true});
  std::vector<std::string> hidden;
  // The reading-notes and annotation flags exist from 4.9.7 on.
  const int flagCount =
      text::versionNewer(b.versionString(), "4.9.6") ? store::kHiddenFlagCount : 15;
  for (int i = 0; i < flagCount; ++i)
    if (store::hiddenFlag(s, i)) hidden.emplace_back(kHiddenCommandNames[i]);
  if (s.u8(SettingsBlock::kHidePrev) == 1) hidden.emplace_back("上一页");
  if (s.u8(SettingsBlock::kHideNext) == 1) hidden.emplace_back("下一页");
  if (!hidden.empty()) f.push_back({"hiddenCommands", "hidden commands", hidden});
  const std::uint8_t coverKind = s.u8(SettingsBlock::kCoverKind);
  if (coverKind == 1 || coverKind == 2) {
    f.push_back({"cover", "cover", std::string(coverKind == 1 ? "picture" : "text")});
    // Only publishing (and mws set) keeps the cover itself in the file.
    f.push_back({"coverStored", "cover stored", b.cover.present});
    f.push_back({"coverClickDelay", "cover click delay",
                 std::int64_t{s.i32(SettingsBlock::kCoverClickDelay)}});
    f.push_back({"coverCloseDelay", "cover close delay",
                 std::int64_t{s.i32(SettingsBlock::kCoverCloseDelay)}});
  }
  if (s.u8(SettingsBlock::kMusicOn) == 1) f.push_back({"musicOn", "music on", true});
  if (!b.startupLinks.empty()) {
    f.push_back({"startupLinks", "start-up links", text::cp936ToUtf8(b.startupLinks)});
    f.push_back(
        {"openStartupLinks", "open start-up links", s.u8(SettingsBlock::kStartupLinksOn) == 1});
  }
  if (b.banner.present) f.push_back({"banner", "banner picture", true});
  if (b.webBackground.present) {
    static const char* const types[] = {"unknown", "bmp", "jpg", "gif"};
    const std::uint8_t t = s.u8(SettingsBlock::kWebBackType);
    f.push_back({"webBackground", "web background", std::string(types[t <= 3 ? t : 0])});
  }
  if (s.u8(SettingsBlock::kNoAutoScroll) != 0)
    f.push_back({"doubleClickScrolling", "double-click scrolling", false});
  if (s.u8(SettingsBlock::kScrollSpeed) != 0)
    f.push_back({"scrollSpeed", "scroll speed", std::int64_t{s.u8(SettingsBlock::kScrollSpeed)}});
  if (s.u8(SettingsBlock::kShowFontBrowse) == 1)
    f.push_back({"showFontSettings", "show font settings", true});
  if (s.u8(SettingsBlock::kHideToolbar) == 1) f.push_back({"hideToolbar", "hide tool bar", true});
  if (s.u8(SettingsBlock::kHideFontButton) == 1)
    f.push_back({"hideSettingsButton", "hide settings button", true});
  if (s.u8(SettingsBlock::kPackedSite) == 1) f.push_back({"packedSite", "packed web site", true});
  std::vector<std::string> display;
  for (std::size_t i = 0; i < 4; ++i)
    display.push_back(std::to_string(s.u8(SettingsBlock::kDisplayOptions + i)));
  if (display != std::vector<std::string>(4, "0"))
    f.push_back({"displayOptions", "display options", display});
  if (b.backgroundFileSetSize > 0) f.push_back({"backgroundPicture", "background picture", true});
  if (!b.annotations.empty()) f.push_back({"annotations", "annotations", true});
  const std::string font = s.str(SettingsBlock::kTreeFont, 22);
  if (!font.empty()) f.push_back({"catalogFont", "catalog font", text::cp936ToUtf8(font)});
  return f;
}

std::vector<std::string> passwordsSet(const store::Book& b) {
  std::vector<std::string> set;
  if (!b.openPassword.empty()) set.emplace_back("open");
  if (!b.modifyPassword.empty()) set.emplace_back("modify");
  if (!b.upgradePasswordText.empty()) set.emplace_back("upgrade");
  return set;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}

std::string textOf(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "yes" : "no";
  return joined(std::get<std::vector<std::string>>(v));
}

void jsonValue(JsonWriter& json, const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return json.value(*s);
  if (const auto* n = std::get_if<std::int64_t>(&v)) return json.value(*n);
  if (const auto* b = std::get_if<bool>(&v)) return json.value(*b);
  json.beginArray();
  for (const auto& item : std::get<std::vector<std::string>>(v)) json.value(item);
  json.endArray();
}

void printText(std::ostream& out, const std::vector<Field>& top, const std::vector<Field>& sections,
               const std::vector<Field>& settings) {
  auto line = [&](const std::string& label, const std::string& value, int width) {
    std::string l = label + ":";
    if (l.size() < static_cast<std::size_t>(width)) l.resize(static_cast<std::size_t>(width), ' ');
    out << l << ' ' << value << '\n';
  };
  for (const Field& f : top) line(f.label, textOf(f.value), 16);
  out << "sections:\n";
  for (const Field& f : sections) line("  " + f.label, textOf(f.value), 24);
  out << "settings:" << (settings.empty() ? " none" : "") << '\n';
  for (const Field& f : settings) line("  " + f.label, textOf(f.value), 24);
}

void printJson(std::ostream& out, const std::vector<Field>& top, const std::vector<Field>& sections,
               const std::vector<Field>& settings) {
  JsonWriter json(out);
  json.beginObject();
  for (const Field& f : top) jsonValue(json.key(f.key), f.value);
  for (const auto& [name, fields] :
       {std::pair{"sections", &sections}, std::pair{"settings", &settings}}) {
    json.key(name).beginObject();
    for (const Field& f : *fields) jsonValue(json.key(f.key), f.value);
    json.endObject();
  }
  json.endObject();
  json.finish();
}

int runInfo(Console& console, const Arguments& args) {
  args.requireCount(1, 1);
  Workspace ws;
  ws.open(args.positional()[0], args.value("--password-file"));
  const store::Book& b = ws.book();
  std::vector<Field> top = {{"book", "book", args.positional()[0]}};
  if (b.fromExecutable) {
    top.push_back({"executable", "executable", true});
    top.push_back({"bookOffset", "book offset", b.sourceBase});
  }
  top.push_back({"version", "version", b.versionString()});
  top.push_back({"entries", "entries", std::int64_t{b.catalog.size()}});
  if (b.upgradeFilesMerged > 0)
    top.push_back({"upgradeFiles", "upgrade files", std::int64_t{b.upgradeFilesMerged}});
  top.push_back({"openMode", "open mode", std::string(modeName(b.openMode))});
  top.push_back({"copying", "copying", std::string(b.noCopy == 2 ? "denied" : "allowed")});
  const auto passwords = passwordsSet(b);
  top.push_back({"passwords", "passwords", passwords});
  const auto sections = sectionFields(b);
  const auto settings = settingFields(b);
  if (args.flag("--json")) {
    printJson(console.out(), top, sections, settings);
  } else {
    if (passwords.empty()) top.back().value = std::string("none");
    printText(console.out(), top, sections, settings);
  }
  return 0;
}

}  // namespace

Command infoCommand() {
  return {"info",
          "show a book's version, mode, passwords set, section sizes and settings",
          "usage: mws info BOOK [--json] [--password-file F]\n"
          "\n"
          "Shows the book's version, entry count, open mode, copy permission, which passwords\n"
          "are set (never their values), the sizes of its sections and the book settings that\n"
          "differ from a new book's. BOOK may be an executable book.\n"
          "\n"
          "  --json              print one JSON object\n"
          "  --password-file F   read the open password from the first line of F\n",
          {{"--json"}, {"--password-file"}, {}},
          runInfo};
}

}  // namespace mzws::cli
