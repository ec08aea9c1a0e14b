#include "cli/safe_names.h"

namespace mzws::cli {
namespace {

// Room left for " (NNNN)" and an extension within the usual 255-byte name limit.
constexpr std::size_t kMaxBaseBytes = 200;

}  // namespace

std::string SafeNames::fromTitle(const std::string& title) {
  std::string name;
  for (const char ch : title) {
    const auto c = static_cast<unsigned char>(ch);
    name += (ch == '/' || c < 0x20 || c == 0x7F) ? '_' : ch;
  }
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() > kMaxBaseBytes) {
    std::size_t end = kMaxBaseBytes;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
  }
  return name.empty() ? "未命名" : name;
}

std::string SafeNames::unique(const std::string& base, const std::string& extension) {
  std::string name = base + extension;
  for (int n = 2; used_.count(name); ++n) name = base + " (" + std::to_string(n) + ")" + extension;
  used_.insert(name);
  return name;
}

}  // namespace mzws::cli
