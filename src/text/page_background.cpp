#include "text/page_background.h"

#include <algorithm>

#include "text/bytes.h"

namespace mzws::text {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}

// The start of the body tag ("<body" followed by no more of a name) in the lower-cased text.
std::size_t bodyTag(const std::string& lower) {
  for (std::size_t at = lower.find("<body"); at != std::string::npos;
       at = lower.find("<body", at + 1)) {
    if (at + 5 >= lower.size() || !isNameChar(lower[at + 5])) return at;
  }
  return std::string::npos;
}

// Where an attribute's value lies in a tag.
struct Attribute {
  std::size_t nameStart, valueStart, valueEnd, end;
};

// The "background" attribute of the tag that starts at from and ends before end.
std::optional<Attribute> backgroundAttribute(const std::string& lower, std::size_t from,
                                             std::size_t end) {
  constexpr std::string_view kName = "background";
  for (std::size_t at = lower.find(kName, from); at != std::string::npos && at < end;
       at = lower.find(kName, at + 1)) {
    if (!isSpace(lower[at - 1])) continue;
    std::size_t p = at + kName.size();
    while (p < end && isSpace(lower[p])) ++p;
    if (p >= end || lower[p] != '=') {
      if (p < end && isNameChar(lower[p])) continue;
      return Attribute{at, p, p, p};
    }
    ++p;
    while (p < end && isSpace(lower[p])) ++p;
    if (p < end && (lower[p] == '"' || lower[p] == '\'')) {
      const std::size_t close = lower.find(lower[p], p + 1);
      const std::size_t valueEnd = close == std::string::npos || close > end ? end : close;
      return Attribute{at, p + 1, valueEnd, std::min(end, valueEnd + 1)};
    }
    std::size_t q = p;
    while (q < end && !isSpace(lower[q]) && lower[q] != '>') ++q;
    return Attribute{at, p, q, q};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> withBookBackground(
    std::string_view page, std::string_view extension,
    const std::function<bool(const std::string& name)>& exists) {
  const std::string lower = asciiLower(page);
  const std::size_t body = bodyTag(lower);
  if (body == std::string::npos) return std::nullopt;
  const std::size_t close = lower.find('>', body);
  const std::size_t end = close == std::string::npos ? lower.size() : close;
  const std::string ours = "background=mzbkimage" + std::string(extension);
  std::string out(page);
  if (const auto attr = backgroundAttribute(lower, body + 5, end)) {
    std::string name(trim(page.substr(attr->valueStart, attr->valueEnd - attr->valueStart)));
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && exists(name)) return std::nullopt;
    out.replace(attr->nameStart, attr->end - attr->nameStart, ours);
    return out;
  }
  out.insert(body + 5, " " + ours);
  return out;
}

}  // namespace mzws::text
