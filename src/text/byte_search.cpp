#include "text/byte_search.h"

#include <cstddef>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mzws::text {
namespace {

// Keywords up to this length are screened by their first and last byte; longer ones go to
// memmem, whose time does not grow with the keyword.
constexpr std::size_t kScreenedLength = 64;

bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Whether text[j] is the second byte of a double-byte character. A byte below 0x80 never
// starts a character of two, so the byte after it starts a character: count the bytes of
// 0x80 or above back to the nearest such byte.
bool secondByteAt(const unsigned char* text, std::size_t j) {
  std::size_t run = 0;
  while (j > 0 && text[j - 1] >= 0x80) {
    --j;
    ++run;
  }
  return (run & 1) != 0;
}

// The lower-cased text equals the keyword at position i.
bool foldedEqualAt(const unsigned char* text, std::size_t i, const unsigned char* k,
                   std::size_t m) {
  bool second = secondByteAt(text, i);
  for (std::size_t t = 0; t < m; ++t) {
    const unsigned char c = text[i + t], kc = k[t];
    // A letter that is a character of its own is lowered; a second byte stays as it is.
    const unsigned char lowered =
        (!second && isUpper(c)) ? static_cast<unsigned char>(c + 0x20) : c;
    if (lowered != kc) return false;
    second = !second && c >= 0x80;
  }
  return true;
}

// The positions i where text[i] may be the keyword's first byte, k0, under folding.
bool mayStartWith(unsigned char c, unsigned char k0, bool folded) {
  return c == k0 || (folded && isLower(k0) && c == k0 - 0x20);
}

// Screens positions by the keyword's first and last byte (both cases of a lower-case letter
// when folded) and confirms candidates with confirm(i).
template <typename Confirm>
bool screen(const unsigned char* h, std::size_t n, const unsigned char* k, std::size_t m,
            bool folded, Confirm confirm) {
  const unsigned char k0 = k[0], kl = k[m - 1];
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto other = [folded](unsigned char c) {
    return static_cast<char>(folded && isLower(c) ? c - 0x20 : c);
  };
  const __m128i first = _mm_set1_epi8(static_cast<char>(k0));
  const __m128i firstOther = _mm_set1_epi8(other(k0));
  const __m128i last = _mm_set1_epi8(static_cast<char>(kl));
  const __m128i lastOther = _mm_set1_epi8(other(kl));
  for (; i + m - 1 + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
    const __m128i atFirst = _mm_or_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(a, firstOther));
    const __m128i atLast = _mm_or_si128(_mm_cmpeq_epi8(b, last), _mm_cmpeq_epi8(b, lastOther));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(atFirst, atLast)));
    while (mask != 0) {
      if (confirm(i + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
      mask &= mask - 1;
    }
  }
#endif
  for (; i + m <= n; ++i)
    if (mayStartWith(h[i], k0, folded) && mayStartWith(h[i + m - 1], kl, folded) && confirm(i))
      return true;
  return false;
}

}  // namespace

bool containsKeyword(std::string_view text, std::string_view keyword) {
  const std::size_t n = text.size(), m = keyword.size();
  if (m == 0) return true;
  if (m > n) return false;
  if (m == 1) return std::memchr(text.data(), keyword[0], n) != nullptr;
  if (m > kScreenedLength) return memmem(text.data(), n, keyword.data(), m) != nullptr;
  const auto* h = reinterpret_cast<const unsigned char*>(text.data());
  const auto* k = reinterpret_cast<const unsigned char*>(keyword.data());
  return screen(h, n, k, m, false,
                [&](std::size_t i) { return std::memcmp(h + i + 1, k + 1, m - 1) == 0; });
}

bool containsKeywordIgnoringCase(std::string_view text, std::string_view keyword) {
  const std::size_t n = text.size(), m = keyword.size();
  if (m == 0) return true;
  if (m > n) return false;
  const auto* h = reinterpret_cast<const unsigned char*>(text.data());
  const auto* k = reinterpret_cast<const unsigned char*>(keyword.data());
  if (m > kScreenedLength) {
    // Rare: a keyword this long is found by lowering a copy of the text and memmem.
    std::string lowered(text);
    bool second = false;
    for (char& ch : lowered) {
      const auto c = static_cast<unsigned char>(ch);
      if (!second && isUpper(c)) ch = static_cast<char>(c + 0x20);
      second = !second && c >= 0x80;
    }
    return memmem(lowered.data(), n, k, m) != nullptr;
  }
  return screen(h, n, k, m, true, [&](std::size_t i) { return foldedEqualAt(h, i, k, m); });
}

}  // namespace mzws::text
