#include "text/rtf_font_table.h"

#include <algorithm>

namespace mzws::text::rtf {
namespace {

// Beyond this many fonts new numbers are ignored: real tables have dozens.
constexpr std::size_t kMaxFonts = 16384;

std::string trimSpaces(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

void FontTable::word(ControlWord w, const Token& token) {
  int p = token.hasParam ? token.param : 0;
  if (w == ControlWord::F) {
    finishEntry();
    open_ = true;
    id_ = std::max(p, 0);
    charset_ = -1;
    cpg_ = 0;
    name_.take();
  } else if (w == ControlWord::FCharset) {
    charset_ = std::clamp(p, 0, 255);
  } else if (w == ControlWord::Cpg) {
    cpg_ = std::max(p, 0);
  }
}

void FontTable::text(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t end = bytes.find(';');
    if (open_) name_.addBytes(bytes.substr(0, end), entryCodePage());
    if (end == std::string_view::npos) break;
    finishEntry();
    bytes.remove_prefix(end + 1);
  }
}

void FontTable::byte(char b) {
  if (open_) name_.addByte(b, entryCodePage());
}

void FontTable::unicode(char32_t cp) {
  if (open_) name_.addUnicode(cp);
}

void FontTable::finishEntry() {
  if (!open_) return;
  open_ = false;
  std::string name = trimSpaces(name_.take());
  if (fonts_.size() >= kMaxFonts && fonts_.find(id_) == fonts_.end()) return;
  fonts_[id_] = Font{std::move(name), charset_ < 0 ? 1 : charset_, entryCodePage()};
}

const Font* FontTable::find(int id) const {
  auto it = fonts_.find(id);
  return it != fonts_.end() ? &it->second : nullptr;
}

int FontTable::entryCodePage() const {
  if (cpg_ > 0 && decoder_.supports(cpg_)) return cpg_;
  return codePageForCharset(charset_ < 0 ? 1 : charset_, ansiCodePage_);
}

}  // namespace mzws::text::rtf
