#include "text/text_cleanup.h"

namespace mzws::text {
namespace {

enum class Unit { Double, LineBreak, Space, Other };

// Sentence ends after which line breaks and spaces stay: 。？；： and the ASCII "!".
bool endsSentence(std::string_view u) {
  return u == "\xA1\xA3" || u == "\xA3\xBF" || u == "\xA3\xBB" || u == "\xA3\xBA" || u == "!";
}

// The unit starting at text[i]: a byte of 0x80 or above takes the byte after it, so does a CR
// (the line break CR LF); any other byte stands alone.
std::string_view unitAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  const bool pair = (c >= 0x80 || c == '\r') && i + 1 < text.size();
  return text.substr(i, pair ? 2 : 1);
}

Unit classify(std::string_view u) {
  if (u[0] == '\r') return Unit::LineBreak;
  if (u == " " || u == "\xA1\xA1") return Unit::Space;  // ASCII and full-width space
  if (static_cast<unsigned char>(u[0]) >= 0x80) return Unit::Double;
  return Unit::Other;
}

}  // namespace

std::string datazl(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool joining = false;
  bool heading = true;
  bool doubleCopied = false;  // heading phase: a double-byte unit has been copied
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view u = unitAt(text, i);
    i += u.size();
    const Unit kind = classify(u);
    // The full-width space counts as a double-byte unit too.
    const bool isDouble = static_cast<unsigned char>(u[0]) >= 0x80;
    bool copy;
    if (heading) {
      if (kind == Unit::LineBreak && doubleCopied) {
        copy = true;
        heading = false;
      } else {
        copy = !(joining && (kind == Unit::Space || kind == Unit::LineBreak));
      }
    } else {
      copy = !(joining && (kind == Unit::LineBreak || kind == Unit::Space));
    }
    if (!copy) continue;
    out.append(u);
    if (isDouble) doubleCopied = true;
    joining = kind != Unit::Other && !endsSentence(u);
  }
  return out;
}

}  // namespace mzws::text
