#include "cli/console.h"

#include "store/error.h"
#include "text/cp936.h"

namespace mzws::cli {

std::string toTerminal(std::string_view cp936) {
  std::string utf8 = text::cp936ToUtf8(cp936);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out += utf8[i];
  }
  return out;
}

namespace {

// Control characters (C0 and DEL) as "\xNN", everything else as it is.
std::string escapeControls(std::string_view utf8) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size());
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

std::string Console::outText(std::string_view utf8) const {
  return terminals_.out ? escapeControls(utf8) : std::string(utf8);
}

std::string Console::errText(std::string_view utf8) const {
  return terminals_.err ? escapeControls(utf8) : std::string(utf8);
}

void Console::warn(std::string_view utf8) { err_ << "mws: " << utf8 << '\n'; }

void Console::report(const Error& error, std::string_view where) {
  const std::string& system = error.systemMessage();
  const std::string shown = toTerminal(system);
  if (!system.empty()) err_ << shown << '\n';
  const std::string detail =
      error.detail().empty() && system.empty() ? error.what() : error.detail();
  const bool showDetail = !detail.empty() && system.find(detail) == std::string::npos &&
                          shown.find(detail) == std::string::npos;
  if (!showDetail && where.empty()) return;
  err_ << "mws: " << where;
  if (showDetail) err_ << (where.empty() ? "" : ": ") << detail;
  err_ << '\n';
}

}  // namespace mzws::cli
