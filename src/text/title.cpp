#include "text/title.h"

#include "text/bytes.h"
#include "text/cp936_encoder.h"

namespace mzws::text {

const std::string kUntitled = "\xCE\xB4\xC3\xFC\xC3\xFB";  // 未命名
const std::string kMissingInTitle = "\xA1\xF5";            // □

namespace {

// Double-byte sentence ends: 。；！？
constexpr const char* kWideEnds[] = {"\xA1\xA3", "\xA3\xBB", "\xA3\xA1", "\xA3\xBF"};

bool isLead(char c) { return static_cast<unsigned char>(c) > 0x80; }

}  // namespace

Cp936Result titleBytes(std::string_view utf8) {
  Cp936Result result{{}, 0};
  result.replaced = Cp936Encoder::instance().append(utf8, result.bytes, kMissingInTitle);
  return result;
}

bool holdsMissingMark(std::string_view title) {
  for (std::size_t i = 0; i < title.size(); i += cp936CharLen(title, i))
    if (title.substr(i, 2) == kMissingInTitle) return true;
  return false;
}

std::string normalizeTitle(std::string_view title) {
  std::string_view t = trim(title);
  if (t.size() > kTitleMaxBytes) t = t.substr(0, kTitleMaxBytes);
  std::size_t end = t.size();
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '\r' || c == '\n' || c == '.' || c == ';' || c == '?' || c == '!') {
      end = i;
      break;
    }
    if (isLead(c)) {
      if (i + 1 < t.size()) {
        const std::string_view pair = t.substr(i, 2);
        bool stop = false;
        for (const char* mark : kWideEnds) stop = stop || pair == mark;
        if (stop) {
          end = i;
          break;
        }
      }
      i += 2;
    } else {
      ++i;
    }
  }
  t = t.substr(0, end);
  // A cut inside a double-byte character leaves its lead byte dangling.
  std::size_t i = 0, lastStart = 0;
  while (i < t.size()) {
    lastStart = i;
    i += isLead(t[i]) ? 2 : 1;
  }
  if (i > t.size()) t = t.substr(0, lastStart);
  if (t.empty()) return kUntitled;
  return std::string(t);
}

std::string normalizeTitleForSave(std::string_view title) {
  const std::string_view t = trim(title);
  return t.empty() ? kUntitled : std::string(t);
}

std::string_view firstNonBlankLine(std::string_view text) {
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!trim(line).empty()) return line;
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return {};
}

}  // namespace mzws::text
