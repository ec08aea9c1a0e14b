#include "text/link_rules.h"

#include "text/bytes.h"
#include "text/cp936.h"

namespace mzws::text {
namespace {

bool startsWith(std::string_view s, std::string_view lowerPrefix) {
  return asciiLower(s.substr(0, lowerPrefix.size())) == lowerPrefix;
}

// Older books know only http; secure addresses are treated the same way.
bool holdsScheme(std::string_view address) {
  const std::string lower = asciiLower(address);
  return containsBytes(lower, "http://") || containsBytes(lower, "https://");
}

}  // namespace

PageWord pageWord(std::string_view target) {
  const std::string_view t = trim(target);
  const std::string lower = asciiLower(t);
  if (lower == "--webbot-prev--" || t == cp936("前一页") || t == cp936("上一页"))
    return PageWord::Previous;
  if (lower == "--webbot-next--" || t == cp936("后一页") || t == cp936("下一页"))
    return PageWord::Next;
  if (t == cp936("首页")) return PageWord::Home;
  return PageWord::None;
}

std::string inBookTarget(std::string_view target) {
  if (!containsBytes(target, "//")) return std::string(target);
  // Characters, not bytes: a double-byte character is never cut.
  std::size_t first = 0, last = 0;
  int count = 0;
  for (std::size_t i = 0; i < target.size(); i += cp936CharLen(target, i)) {
    if (++count == 3) first = i;
    last = i;
  }
  if (count < 3) return {};
  return std::string(target.substr(first, last - first));
}

std::string strtohexstr(std::string_view cp936) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(cp936.size() * 3);
  for (const char c : cp936) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80 && c != '+') {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

bool isWebAddress(std::string_view address) {
  return startsWith(address, "http://") || startsWith(address, "https://") ||
         startsWith(address, "www.");
}

AddressWay addressWay(std::string_view address, bool newWindow) {
  if (startsWith(address, "mailto:")) return AddressWay::Desktop;
  if (newWindow || !isWebAddress(address)) return AddressWay::Browser;
  return AddressWay::Desktop;
}

std::string browserAddress(std::string_view address, bool browserFound,
                           std::string_view keywordHost) {
  if (!browserFound)
    return holdsScheme(address) ? std::string(address) : "http://" + std::string(address);
  if (!holdsScheme(address) && !containsBytes(asciiLower(address), "www."))
    return "http://" + std::string(keywordHost) + "/cns.dll?fw=cm2&name=" + strtohexstr(address);
  return std::string(address);
}

}  // namespace mzws::text
