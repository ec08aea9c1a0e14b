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
