#include "text/link_table.h"

#include "text/bytes.h"

namespace mzws::text {
namespace {

constexpr std::size_t kDigits = 3;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t LinkTable::recordEnd(std::size_t at, std::size_t digits, std::string* target) const {
  const std::string_view all = bytes_;
  if (digits > all.size() || all.size() - digits < kDigits) return 0;
  std::size_t length = 0;
  for (std::size_t i = 0; i < kDigits; ++i) {
    if (!isDigit(all[digits + i])) return 0;
    length = length * 10 + static_cast<std::size_t>(all[digits + i] - '0');
  }
  const std::size_t targetAt = digits + kDigits;
  if (all.size() - targetAt < length || all.size() - targetAt - length < kClose.size()) return 0;
  if (all.substr(targetAt + length, kClose.size()) != kClose) return 0;
  if (target) target->assign(all.substr(targetAt, length));
  return targetAt + length + kClose.size() - at;
}

std::optional<LinkTable::Found> LinkTable::find(std::string_view linkText) const {
  std::string key(kOpen);
  key += trim(linkText);
  key += kSeparator;
  for (std::size_t at = bytes_.find(key); at != std::string::npos; at = bytes_.find(key, at + 1)) {
    Found f;
    f.at = at;
    f.length = recordEnd(at, at + key.size(), &f.target);
    if (f.length > 0) return f;
  }
  return std::nullopt;
}

std::string LinkTable::targetOf(std::string_view linkText) const {
  if (std::optional<Found> f = find(linkText)) return f->target;
  return std::string(trim(linkText));
}

bool LinkTable::fits(std::string_view target) { return trim(target).size() <= kMaxTarget; }

std::string LinkTable::record(std::string_view linkText, std::string_view target) {
  const std::string_view t = trim(target);
  const std::string digits = std::to_string(t.size());
  std::string r(kOpen);
  r += trim(linkText);
  r += kSeparator;
  r.append(kDigits - digits.size(), '0');
  r += digits;
  r += t;
  r += kClose;
  return r;
}

bool LinkTable::replace(std::string_view linkText, std::string_view target) {
  if (!fits(target)) return false;
  const std::optional<Found> f = find(linkText);
  if (!f) return false;
  bytes_.replace(f->at, f->length, record(linkText, target));
  return true;
}

bool LinkTable::remove(std::string_view linkText) {
  const std::optional<Found> f = find(linkText);
  if (!f) return false;
  bytes_.erase(f->at, f->length);
  return true;
}

bool LinkTable::append(std::string_view linkText, std::string_view target) {
  if (!fits(target)) return false;
  bytes_ += record(linkText, target);
  return true;
}

void LinkTable::markIfEmpty(std::string_view marker) {
  if (bytes_.empty()) bytes_ = marker;
}

std::vector<LinkRecord> LinkTable::records() const {
  std::vector<LinkRecord> out;
  const std::string_view all = bytes_;
  std::size_t at = 0;
  if (asciiLower(all.substr(0, kInsertMarker.size())) == kInsertMarker) at = kInsertMarker.size();
  while (at < all.size() && all.substr(at, kOpen.size()) == kOpen) {
    // The text may hold the separator itself: the first one that a record follows ends it.
    // A text never runs into the next record.
    const std::size_t textAt = at + kOpen.size();
    const std::size_t next = all.find(kOpen, textAt);
    std::size_t length = 0;
    LinkRecord r;
    std::size_t sep = all.find(kSeparator, textAt);
    for (; sep < next; sep = all.find(kSeparator, sep + 1)) {
      length = recordEnd(at, sep + kSeparator.size(), &r.target);
      if (length > 0) break;
    }
    if (length == 0) break;
    r.text.assign(all.substr(textAt, sep - textAt));
    out.push_back(std::move(r));
    at += length;
  }
  return out;
}

}  // namespace mzws::text
