#include "text/annotation_text.h"

namespace mzws::text {
namespace {

constexpr std::string_view kNameMark = "..";
constexpr std::string_view kClosing = "....";

// Where the line holding position at ends, its line break included.
std::size_t afterLine(std::string_view s, std::size_t at) {
  const std::size_t lf = s.find('\n', at);
  return lf == std::string_view::npos ? s.size() : lf + 1;
}

// A line without its line break (CR LF, LF or a lone CR at the end).
std::string_view bare(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A record's text from its first line: where the text ends (before the line break that precedes
// the closing line) and where the record ends (after the closing line).
struct Body {
  std::size_t end = 0;
  std::size_t recordEnd = 0;
};

Body bodyFrom(std::string_view s, std::size_t start) {
  std::size_t line = start;
  while (line < s.size() && s.substr(line, kClosing.size()) != kClosing) line = afterLine(s, line);
  Body b;
  b.recordEnd = line < s.size() ? afterLine(s, line) : s.size();
  b.end = start + bare(s.substr(start, line - start)).size();
  return b;
}

// Calls visit(nameLineStart, name, bodyStart, body) for each record in order until it returns
// false.
template <typename Visit>
void eachRecord(std::string_view s, Visit visit) {
  std::size_t line = 0;
  while (line < s.size()) {
    const std::size_t next = afterLine(s, line);
    const std::string_view text = bare(s.substr(line, next - line));
    if (text.substr(0, kNameMark.size()) != kNameMark ||
        text.substr(0, kClosing.size()) == kClosing) {
      line = next;
      continue;
    }
    const Body body = bodyFrom(s, next);
    if (!visit(line, text.substr(kNameMark.size()), next, body)) return;
    line = body.recordEnd;
  }
}

}  // namespace

std::optional<std::string> findAnnotation(std::string_view annotations, std::string_view name) {
  std::string key(kNameMark);
  key += name;
  const std::size_t at = annotations.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = afterLine(annotations, at + key.size());
  const Body body = bodyFrom(annotations, start);
  return std::string(annotations.substr(start, body.end - start));
}

std::vector<Annotation> listAnnotations(std::string_view annotations) {
  std::vector<Annotation> out;
  eachRecord(annotations, [&](std::size_t, std::string_view name, std::size_t start, Body body) {
    out.push_back({std::string(name), std::string(annotations.substr(start, body.end - start))});
    return true;
  });
  return out;
}

bool removeAnnotation(std::string& annotations, std::string_view name) {
  bool removed = false;
  eachRecord(annotations, [&](std::size_t at, std::string_view found, std::size_t, Body body) {
    if (found != name) return true;
    annotations.erase(at, body.recordEnd - at);
    removed = true;
    return false;
  });
  return removed;
}

void appendAnnotation(std::string& annotations, std::string_view name, std::string_view text) {
  if (!annotations.empty() && annotations.back() != '\n') annotations += "\r\n";
  annotations += kNameMark;
  annotations += name;
  annotations += "\r\n";
  annotations += text;
  annotations += "\r\n";
  annotations += kClosing;
  annotations += "\r\n";
}

}  // namespace mzws::text
