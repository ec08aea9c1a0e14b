#include "text/html_text.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "text/bytes.h"
#include "text/cp936.h"
#include "text/html_references.h"

namespace mzws::text {
namespace {

// How far into a page the engine takes a charset declaration wherever it stands.
constexpr std::size_t kCharsetScanBytes = 1024;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Search for a lower-case ASCII needle, ignoring the case of ASCII letters.
std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && lowerAscii(hay[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// One tag as written: its lower-cased name and attributes, and where it ends.
struct Tag {
  std::string name;
  bool end = false;
  std::map<std::string, std::string> attributes;  // lower-cased names, raw values
  std::size_t next = 0;                           // the offset after '>'
};

// Reads the tag at doc[i] ('<' before a letter, or "</" before one).
Tag readTag(std::string_view doc, std::size_t i) {
  Tag t;
  std::size_t j = i + 1;
  if (doc[j] == '/') {
    t.end = true;
    ++j;
  }
  const std::size_t nameStart = j;
  while (j < doc.size() && !isSpace(doc[j]) && doc[j] != '/' && doc[j] != '>') ++j;
  t.name = asciiLower(doc.substr(nameStart, j - nameStart));
  while (j < doc.size() && doc[j] != '>') {
    if (isSpace(doc[j])) {
      ++j;
      continue;
    }
    // "/>" closes nothing: elements that have an end tag stay open.
    if (doc[j] == '/') {
      ++j;
      continue;
    }
    const std::size_t a = j;
    while (j < doc.size() && !isSpace(doc[j]) && doc[j] != '=' && doc[j] != '>' && doc[j] != '/')
      ++j;
    std::string name = asciiLower(doc.substr(a, j - a));
    while (j < doc.size() && isSpace(doc[j])) ++j;
    std::string value;
    if (j < doc.size() && doc[j] == '=') {
      ++j;
      while (j < doc.size() && isSpace(doc[j])) ++j;
      if (j < doc.size() && (doc[j] == '"' || doc[j] == '\'')) {
        const std::size_t close = doc.find(doc[j], j + 1);
        const std::size_t stop = close == std::string_view::npos ? doc.size() : close;
        value = std::string(doc.substr(j + 1, stop - j - 1));
        j = stop == doc.size() ? stop : stop + 1;
      } else {
        const std::size_t v = j;
        while (j < doc.size() && !isSpace(doc[j]) && doc[j] != '>') ++j;
        value = std::string(doc.substr(v, j - v));
      }
    }
    if (!name.empty()) t.attributes.emplace(std::move(name), std::move(value));
  }
  t.next = j < doc.size() ? j + 1 : doc.size();
  return t;
}

// Where markup that is not a tag ends: comments, doctypes, processing instructions and "</"
// before anything but a letter.
std::optional<std::size_t> skipNonTag(std::string_view doc, std::size_t i) {
  if (doc.substr(i, 4) == "<!--") {
    if (doc.substr(i + 4, 1) == ">") return i + 5;
    if (doc.substr(i + 4, 2) == "->") return i + 6;
    const std::size_t end = doc.find("-->", i + 4);
    return end == std::string_view::npos ? doc.size() : end + 3;
  }
  const bool bogus = doc.substr(i, 2) == "<!" || doc.substr(i, 2) == "<?" ||
                     (doc.substr(i, 2) == "</" && i + 2 < doc.size() && !isAsciiAlpha(doc[i + 2]));
  if (!bogus) return std::nullopt;
  const std::size_t end = doc.find('>', i);
  return end == std::string_view::npos ? doc.size() : end + 1;
}

bool startsTag(std::string_view doc, std::size_t i) {
  if (i + 1 >= doc.size()) return false;
  if (isAsciiAlpha(doc[i + 1])) return true;
  return doc[i + 1] == '/' && i + 2 < doc.size() && isAsciiAlpha(doc[i + 2]);
}

// Where the text of a raw-text element ends: the start of its end tag.
std::size_t rawTextEnd(std::string_view doc, std::size_t from, const std::string& name) {
  const std::string close = "</" + name;
  for (std::size_t at = findNoCase(doc, close, from); at != std::string_view::npos;
       at = findNoCase(doc, close, at + 1)) {
    const std::size_t after = at + close.size();
    if (after >= doc.size() || isSpace(doc[after]) || doc[after] == '/' || doc[after] == '>')
      return at;
  }
  return doc.size();
}

// Elements whose content is not markup.
bool isRawText(std::string_view n) {
  return oneOf(n, {"script", "style", "title", "textarea", "iframe", "noembed", "noframes",
                   "noscript", "xmp", "plaintext"});
}
// Elements with no end tag.
bool isVoid(std::string_view n) {
  return oneOf(n, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                   "param", "source", "track", "wbr", "keygen", "basefont", "bgsound", "frame"});
}
// Elements the engine shows nothing of.
bool isHidden(std::string_view n) {
  return oneOf(n, {"template", "datalist", "frameset"}) ||
         (isRawText(n) && n != "xmp" && n != "plaintext");
}
// Elements that stand on lines of their own.
bool isBlock(std::string_view n) {
  if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') return true;
  return oneOf(
      n, {"address",  "article",    "aside",    "blockquote", "body",    "caption", "center",
          "dd",       "details",    "dialog",   "dir",        "div",     "dl",      "dt",
          "fieldset", "figcaption", "figure",   "footer",     "form",    "header",  "hgroup",
          "hr",       "html",       "legend",   "li",         "listing", "main",    "menu",
          "nav",      "ol",         "optgroup", "option",     "p",       "pre",     "section",
          "select",   "summary",    "table",    "tr",         "ul",      "xmp",     "plaintext"});
}
bool isPreformatted(std::string_view n) { return oneOf(n, {"pre", "listing"}); }

bool hiddenByAttribute(const Tag& t) {
  if (t.attributes.count("hidden")) return true;
  auto style = t.attributes.find("style");
  if (style == t.attributes.end()) return false;
  std::string compact;
  for (char c : asciiLower(style->second))
    if (!isSpace(c)) compact += c;
  return compact.find("display:none") != std::string::npos;
}

// The text as it builds up, with white space collapsed the way the engine lays it out.
class TextBuilder {
 public:
  void text(std::string_view utf8, bool preformatted) {
    for (char c : utf8) {
      if (!preformatted && isSpace(c)) {
        if (lineHasText_) pendingSpace_ = true;
        continue;
      }
      flush();
      if (pendingSpace_) out_ += ' ';
      pendingSpace_ = false;
      out_ += c;
      lineHasText_ = c != '\n';
    }
  }
  // A block starts or ends: at least `count` line breaks before more text.
  void blockBreak(int count) {
    pendingBreaks_ = std::max(pendingBreaks_, count);
    pendingSpace_ = false;
  }
  // "<br>": a line break even where the text is empty so far.
  void lineBreak() {
    flush();
    out_ += '\n';
    lineHasText_ = false;
    pendingSpace_ = false;
  }
  // A table cell follows another in its row.
  void cellGap() {
    pendingBreaks_ = 0;
    pendingTab_ = true;
    pendingSpace_ = false;
  }
  std::string take() { return std::move(out_); }

 private:
  void flush() {
    if (pendingBreaks_ > 0 && !out_.empty())
      out_.append(static_cast<std::size_t>(pendingBreaks_), '\n');
    if (pendingBreaks_ > 0) lineHasText_ = false;
    pendingBreaks_ = 0;
    if (pendingTab_) {
      out_ += '\t';
      lineHasText_ = false;
      pendingTab_ = false;
    }
  }

  std::string out_;
  int pendingBreaks_ = 0;
  bool pendingTab_ = false;
  bool pendingSpace_ = false;
  bool lineHasText_ = false;
};

// Walks the decoded page and builds its shown text.
class PageText {
 public:
  explicit PageText(std::string_view doc) : doc_(doc) {}

  std::string run() {
    std::size_t i = 0;
    while (i < doc_.size()) {
      if (doc_[i] == '<') {
        if (auto next = skipNonTag(doc_, i)) {
          i = *next;
          continue;
        }
        if (startsTag(doc_, i)) {
          i = tag(readTag(doc_, i));
          continue;
        }
      }
      std::size_t end = doc_.find('<', i + 1);
      if (end == std::string_view::npos) end = doc_.size();
      addText(doc_.substr(i, end - i));
      i = end;
    }
    return out_.take();
  }

 private:
  void addText(std::string_view raw) {
    std::string decoded;
    appendDecodedReferences(raw, decoded);
    out_.text(decoded, preformatted_ > 0);
  }

  // Handles a tag; returns where reading goes on.
  std::size_t tag(const Tag& t) {
    if (t.end) {
      endTag(t.name);
      return t.next;
    }
    if (isHidden(t.name) || hiddenByAttribute(t)) return skipElement(t);
    if (t.name == "xmp" || t.name == "plaintext") {
      // Shown as written, tags and all.
      const std::size_t end = t.name == "xmp" ? rawTextEnd(doc_, t.next, t.name) : doc_.size();
      out_.blockBreak(1);
      out_.text(doc_.substr(t.next, end - t.next), true);
      out_.blockBreak(1);
      const std::size_t close = doc_.find('>', end);
      return close == std::string_view::npos ? doc_.size() : close + 1;
    }
    startTag(t.name);
    std::size_t next = t.next;
    // A line break right after the start of preformatted text is not part of it.
    if ((t.name == "pre" || t.name == "listing") && next < doc_.size() && doc_[next] == '\n')
      ++next;
    return next;
  }

  void startTag(const std::string& n) {
    if (n == "br") return out_.lineBreak();
    if (n == "table") rows_.push_back(0);
    if (n == "tr" && !rows_.empty()) rows_.back() = 0;
    if ((n == "td" || n == "th") && !rows_.empty() && rows_.back()++ > 0) out_.cellGap();
    if (isBlock(n)) out_.blockBreak(n == "p" ? 2 : 1);
    if (isPreformatted(n)) ++preformatted_;
  }

  void endTag(const std::string& n) {
    if (n == "br") return out_.lineBreak();
    if (n == "table" && !rows_.empty()) rows_.pop_back();
    if (isPreformatted(n) && preformatted_ > 0) --preformatted_;
    if (isBlock(n)) out_.blockBreak(n == "p" ? 2 : 1);
  }

  // Passes over an element and everything in it; returns where reading goes on.
  std::size_t skipElement(const Tag& t) {
    if (isRawText(t.name)) {
      const std::size_t end = rawTextEnd(doc_, t.next, t.name);
      const std::size_t close = doc_.find('>', end);
      return close == std::string_view::npos ? doc_.size() : close + 1;
    }
    if (isVoid(t.name)) return t.next;
    // A start of the same name ends these, as it ends an open one.
    const bool closedBySame = oneOf(t.name, {"p", "li", "dt", "dd", "option", "tr", "td", "th"});
    int depth = 0;
    std::size_t i = t.next;
    while (i < doc_.size()) {
      const std::size_t lt = doc_.find('<', i);
      if (lt == std::string_view::npos) break;
      if (auto next = skipNonTag(doc_, lt)) {
        i = *next;
        continue;
      }
      if (!startsTag(doc_, lt)) {
        i = lt + 1;
        continue;
      }
      const Tag inner = readTag(doc_, lt);
      if (inner.name == t.name) {
        if (inner.end && depth-- == 0) return inner.next;
        if (!inner.end && closedBySame && depth == 0) return lt;
        if (!inner.end) ++depth;
      }
      i = isRawText(inner.name) && !inner.end ? rawTextEnd(doc_, inner.next, inner.name)
                                              : inner.next;
    }
    return doc_.size();
  }

  std::string_view doc_;
  TextBuilder out_;
  std::vector<int> rows_;  // cells seen in the current row of each open table
  int preformatted_ = 0;
};

// The iconv name of a charset label as the engine reads it; nothing for a label it would not
// know, which leaves the default.
std::optional<std::string> iconvName(const std::string& label) {
  if (label.empty()) return std::nullopt;
  if (oneOf(label, {"utf-8", "utf8", "unicode-1-1-utf-8", "x-unicode20utf8", "unicode20utf8"}))
    return "UTF-8";
  // A page that says it is UTF-16 in its own bytes cannot be: it is read as UTF-8.
  if (oneOf(label, {"utf-16", "utf-16le", "utf-16be", "unicode", "ucs-2", "unicodefeff"}))
    return "UTF-8";
  if (oneOf(label, {"gb2312", "gbk", "x-gbk", "chinese", "csgb2312", "csiso58gb231280", "gb_2312",
                    "gb_2312-80", "iso-ir-58", "cp936", "windows-936", "ms936"}))
    return "CP936";
  if (label == "gb18030") return "GB18030";
  if (oneOf(label,
            {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1", "ascii", "us-ascii", "cp1252",
             "windows-1252", "x-cp1252", "cp819", "ibm819", "csisolatin1", "iso-ir-100"}))
    return "CP1252";
  if (oneOf(label, {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"})) return "BIG5-HKSCS";
  // Other names go to iconv as they are, but only names a charset can have.
  const bool plain = std::all_of(label.begin(), label.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':';
  });
  if (!plain) return std::nullopt;
  return asciiUpper(label);
}

// The page in UTF-8, read as the engine reads it.
std::string decodePage(std::string_view page) {
  if (page.substr(0, 3) == "\xEF\xBB\xBF") return *charsetToUtf8(page.substr(3), "UTF-8");
  if (page.substr(0, 2) == "\xFF\xFE") return *charsetToUtf8(page.substr(2), "UTF-16LE");
  if (page.substr(0, 2) == "\xFE\xFF") return *charsetToUtf8(page.substr(2), "UTF-16BE");
  if (const auto name = iconvName(htmlCharset(page))) {
    if (auto text = charsetToUtf8(page, name->c_str())) return std::move(*text);
  }
  // Pages that declare nothing were written on systems whose code page is 936.
  return cp936ToUtf8(page);
}

// The charset named in a Content-Type value ("text/html; charset=gb2312").
std::string charsetOfContentType(const std::string& value) {
  const std::string lower = asciiLower(value);
  std::size_t at = lower.find("charset");
  if (at == std::string::npos) return {};
  at += 7;
  while (at < lower.size() && isSpace(lower[at])) ++at;
  if (at >= lower.size() || lower[at] != '=') return {};
  ++at;
  while (at < lower.size() && isSpace(lower[at])) ++at;
  if (at < lower.size() && (lower[at] == '"' || lower[at] == '\'')) ++at;
  std::size_t end = at;
  while (end < lower.size() && !isSpace(lower[end]) && lower[end] != ';' && lower[end] != '"' &&
         lower[end] != '\'')
    ++end;
  return lower.substr(at, end - at);
}

}  // namespace

std::string htmlCharset(std::string_view page) {
  bool pastHead = false;
  std::size_t i = 0;
  while ((i = page.find('<', i)) != std::string_view::npos) {
    // Past the first kilobyte, a declaration counts only in the head.
    if (pastHead && i >= kCharsetScanBytes) break;
    if (auto next = skipNonTag(page, i)) {
      i = *next;
      continue;
    }
    if (!startsTag(page, i)) {
      ++i;
      continue;
    }
    const Tag t = readTag(page, i);
    if (!t.end && t.name == "meta") {
      if (auto c = t.attributes.find("charset"); c != t.attributes.end())
        return std::string(trim(asciiLower(c->second)));
      auto equiv = t.attributes.find("http-equiv");
      auto content = t.attributes.find("content");
      if (equiv != t.attributes.end() && asciiLower(trim(equiv->second)) == "content-type" &&
          content != t.attributes.end()) {
        std::string charset = charsetOfContentType(content->second);
        if (!charset.empty()) return charset;
      }
    }
    if (!t.end && (t.name == "body" || (isBlock(t.name) && t.name != "html"))) pastHead = true;
    i = !t.end && isRawText(t.name) ? rawTextEnd(page, t.next, t.name) : t.next;
  }
  return {};
}

std::string htmlText(std::string_view page) {
  std::string doc = decodePage(page);
  // The parser sees CR LF and CR as LF, and no NUL.
  std::string clean;
  clean.reserve(doc.size());
  for (std::size_t i = 0; i < doc.size(); ++i) {
    if (doc[i] == '\0') continue;
    if (doc[i] == '\r') {
      clean += '\n';
      if (i + 1 < doc.size() && doc[i + 1] == '\n') ++i;
      continue;
    }
    clean += doc[i];
  }
  return PageText(clean).run();
}

std::string htmlTextCopy(std::string_view page) {
  const std::string utf8 = htmlText(page);
  std::string plain;
  plain.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, 2, "\xC2\xA0") == 0) {
      plain += ' ';
      ++i;
    } else if (utf8[i] == '\n') {
      plain += "\r\n";
    } else {
      plain += utf8[i];
    }
  }
  return utf8ToCp936(plain).bytes;
}

}  // namespace mzws::text
