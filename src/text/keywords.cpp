#include "text/keywords.h"

#include <algorithm>
#include <cstring>

#include "text/bytes.h"
#include "text/pinyin.h"

namespace mzws::text {
namespace {

bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

bool hasAsciiLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Shifts the single-byte characters in [from, to] by delta; trail bytes are skipped.
void shiftLetters(std::string& text, char from, char to, int delta) {
  auto* p = reinterpret_cast<unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (isLead(c)) {
      i += 2;
      continue;
    }
    if (c >= static_cast<unsigned char>(from) && c <= static_cast<unsigned char>(to))
      p[i] = static_cast<unsigned char>(c + delta);
    ++i;
  }
}

bool containsBytesFast(std::string_view text, std::string_view keyword) {
  return memmem(text.data(), text.size(), keyword.data(), keyword.size()) != nullptr;
}

// Bytes a and b share at their start.
std::size_t commonPrefix(std::string_view a, std::string_view b) {
  const auto limit = std::min(a.size(), b.size());
  std::size_t k = 0;
  while (k < limit && a[k] == b[k]) ++k;
  return k;
}

}  // namespace

std::vector<std::string> splitKeywords(std::string_view keywordText) {
  std::vector<std::string> out;
  while (out.size() + 1 < kMaxKeywords) {
    const auto plus = keywordText.find('+');
    if (plus == std::string_view::npos) break;
    out.emplace_back(keywordText.substr(0, plus));
    keywordText.remove_prefix(plus + 1);
  }
  out.emplace_back(keywordText);
  return out;
}

void lowerAsciiLetters(std::string& text) { shiftLetters(text, 'A', 'Z', 'a' - 'A'); }

void upperAsciiLetters(std::string& text) { shiftLetters(text, 'a', 'z', 'A' - 'a'); }

std::string titleKeyword(std::string_view boxText) {
  std::string keyword(trim(boxText));
  upperAsciiLetters(keyword);
  return keyword;
}

bool titleMatches(std::string_view title, std::string_view keyword, bool pinyin) {
  std::string upper(title);
  upperAsciiLetters(upper);
  if (containsBytes(upper, keyword)) return true;
  if (!pinyin) return false;
  std::string initials = cConvert(title);
  upperAsciiLetters(initials);
  return containsBytes(initials, keyword);
}

int indexMatch(std::span<const std::string> titles, std::string_view boxText, bool pinyin) {
  const std::string typed = titleKeyword(boxText);
  if (typed.empty()) return -1;
  // The longest prefix any title shares wins; among equals the first title in the list.
  std::size_t best = 0;
  int found = -1;
  std::string upper;
  for (std::size_t i = 0; i < titles.size() && best < typed.size(); ++i) {
    upper = titles[i];
    upperAsciiLetters(upper);
    std::size_t k = commonPrefix(upper, typed);
    if (pinyin && k < typed.size()) {
      std::string initials = cConvert(titles[i]);
      upperAsciiLetters(initials);
      k = std::max(k, commonPrefix(initials, typed));
    }
    if (k > best) {
      best = k;
      found = static_cast<int>(i);
    }
  }
  return found;
}

FullTextQuery::FullTextQuery(std::string_view keywordText, KeywordCase rule)
    : keywords_(splitKeywords(keywordText)) {
  for (std::string& k : keywords_) {
    if (k.empty()) matchesNothing_ = true;
    if (rule == KeywordCase::IgnoreAscii && hasAsciiLetter(k)) {
      lowerAsciiLetters(k);
      needsLowering_ = true;
    }
  }
  // Keywords without letters are tested before the text is lower-cased: an entry that lacks
  // one of them is rejected without lower-casing it.
  for (std::size_t i = 0; i < keywords_.size(); ++i)
    if (!needsLowering_ || !hasAsciiLetter(keywords_[i])) order_.push_back(i);
  firstLettered_ = order_.size();
  for (std::size_t i = 0; i < keywords_.size(); ++i)
    if (needsLowering_ && hasAsciiLetter(keywords_[i])) order_.push_back(i);
}

bool FullTextQuery::containsFrom(std::string_view text, std::size_t from, std::size_t to) const {
  for (std::size_t i = from; i < to; ++i)
    if (!containsBytesFast(text, keywords_[order_[i]])) return false;
  return true;
}

bool FullTextQuery::matches(std::string_view text) const {
  if (matchesNothing_) return false;
  if (!needsLowering_) return containsFrom(text, 0, order_.size());
  std::string copy(text);
  return matchesInPlace(copy);
}

bool FullTextQuery::matchesInPlace(std::string& text) const {
  if (matchesNothing_ || !containsFrom(text, 0, firstLettered_)) return false;
  if (firstLettered_ == order_.size()) return true;
  lowerAsciiLetters(text);
  return containsFrom(text, firstLettered_, order_.size());
}

}  // namespace mzws::text
