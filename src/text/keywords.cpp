#include "text/keywords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/byte_search.h"
#include "text/bytes.h"
#include "text/pinyin.h"

namespace mzws::text {
namespace {

// A byte of 0x80 or above starts a double-byte character; the byte after it is its second.
bool isLead(unsigned char c) { return c >= 0x80; }

bool hasAsciiLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// Adds delta to the bytes of w (all below 0x80) that lie in [from, to].
std::uint64_t shiftWord(std::uint64_t w, unsigned char from, unsigned char to, bool up) {
  // Per byte: the top bit of (b + 0x80 - from) is set when b >= from, of (b + 0x7F - to) when
  // b > to; no carry leaves a byte because every b is below 0x80.
  const std::uint64_t geFrom = w + kOnes * (0x80 - from);
  const std::uint64_t gtTo = w + kOnes * (0x7F - to);
  const std::uint64_t in = geFrom & ~gtTo & kHigh;
  const std::uint64_t bit = in >> 2;  // 0x20 in each byte that changes
  return up ? w - bit : w + bit;
}

// Shifts the single-byte characters in [from, to] by 0x20 (up: subtracts it), leaving second
// bytes of double-byte characters alone. Eight bytes at a time where they are all of one
// sort: all at 0x80 or above (Chinese text) keeps the position inside a character as it was,
// all ASCII at a character boundary changes as plain ASCII.
void shiftLetters(std::string& text, unsigned char from, unsigned char to, bool up) {
  auto* p = reinterpret_cast<unsigned char*>(text.data());
  const std::size_t n = text.size();
  bool second = false;  // p[i] is the second byte of a character
  std::size_t i = 0;
  while (i + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    const std::uint64_t high = w & kHigh;
    if (high == kHigh) {
      i += 8;
      continue;
    }
    if (high == 0 && !second) {
      w = shiftWord(w, from, to, up);
      std::memcpy(p + i, &w, 8);
      i += 8;
      continue;
    }
    for (const std::size_t end = i + 8; i < end; ++i) {
      const unsigned char c = p[i];
      if (second) {
        second = false;
      } else if (isLead(c)) {
        second = true;
      } else if (c >= from && c <= to) {
        p[i] = static_cast<unsigned char>(up ? c - 0x20 : c + 0x20);
      }
    }
  }
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if (second) {
      second = false;
    } else if (isLead(c)) {
      second = true;
    } else if (c >= from && c <= to) {
      p[i] = static_cast<unsigned char>(up ? c - 0x20 : c + 0x20);
    }
  }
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

void lowerAsciiLetters(std::string& text) { shiftLetters(text, 'A', 'Z', false); }

void upperAsciiLetters(std::string& text) { shiftLetters(text, 'a', 'z', true); }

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
    const bool folded = rule == KeywordCase::IgnoreAscii && hasAsciiLetter(k);
    if (folded) lowerAsciiLetters(k);
    folded_.push_back(folded);
  }
}

bool FullTextQuery::matches(std::string_view text) const {
  if (matchesNothing_) return false;
  for (std::size_t i = 0; i < keywords_.size(); ++i) {
    const bool found = folded_[i] ? containsKeywordIgnoringCase(text, keywords_[i])
                                  : containsKeyword(text, keywords_[i]);
    if (!found) return false;
  }
  return true;
}

}  // namespace mzws::text
