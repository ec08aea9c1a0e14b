#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::text {

// Full-text keyword text never yields more keywords than this.
inline constexpr std::size_t kMaxKeywords = 10;

// Splits keyword text (untrimmed) at "+": the text before the first "+" is the first keyword
// and so on; after nine splits the rest, "+" signs included, is the tenth. Empty keywords are
// kept: "a+" gives "a" and "".
std::vector<std::string> splitKeywords(std::string_view keywordText);

// Lower-cases the ASCII letters that are characters of their own; the second byte of a
// double-byte character (the byte after one of 0x80 or above) is never touched, even when it
// falls in 'A' to 'Z'.
void lowerAsciiLetters(std::string& text);
// Upper-cases the ASCII letters that are characters of their own.
void upperAsciiLetters(std::string& text);

// The title-search keyword made from the keyword box: trimmed and upper-cased. Empty means
// the caller shows "查找的关键词不能为空!".
std::string titleKeyword(std::string_view boxText);

// Whether a title matches an upper-cased keyword: its upper-cased text contains the keyword,
// or, with pinyin on, its upper-cased pinyin-initials form does (byte-substring tests).
bool titleMatches(std::string_view title, std::string_view keyword, bool pinyin);

// The index tab's best match for the typed text (trimmed, upper-cased): for a prefix length
// from the text's whole length down to 1, the first title whose first bytes, upper-cased, or
// (with pinyin on) whose pinyin form's first bytes equal the text's. -1 when none does or the
// text is blank.
int indexMatch(std::span<const std::string> titles, std::string_view boxText, bool pinyin);

// How full-text keywords compare with text.
enum class KeywordCase {
  IgnoreAscii,  // keywords and text lower-cased (ASCII letters only), as for loaded text
  Exact,        // bytes as they are, as for the text of a page read from the web view
};

// A parsed full-text query: an entry matches when every keyword occurs in its text, in any
// order, overlaps allowed. An empty keyword occurs nowhere.
class FullTextQuery {
 public:
  explicit FullTextQuery(std::string_view keywordText, KeywordCase rule = KeywordCase::IgnoreAscii);

  // The keywords as compared (lower-cased under IgnoreAscii).
  const std::vector<std::string>& keywords() const { return keywords_; }
  // True when some keyword is empty, so that no text can match.
  bool matchesNothing() const { return matchesNothing_; }

  // Whether text holds every keyword. Keywords with ASCII letters are compared without case
  // as if the text were lower-cased, without copying it.
  bool matches(std::string_view text) const;

 private:
  std::vector<std::string> keywords_;
  std::vector<bool> folded_;  // compared without case (IgnoreAscii and an ASCII letter in it)
  bool matchesNothing_ = false;
};

}  // namespace mzws::text
