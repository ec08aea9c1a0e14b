#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::text {

// The number sum looks at no more than this many bytes of the selection.
inline constexpr std::size_t kNumberSumScanLimit = 100000;

// The number tokens of text, in order: digits, one "." once a digit or sign has started the
// token, a "+" or "-" only at its start; any other byte (and a sign or point that cannot be
// appended) ends the token and is lost. Tokens that are just a sign are left out. The scan
// stops at a NUL byte or after kNumberSumScanLimit bytes.
std::vector<std::string> numberTokens(std::string_view text);

// A token's value: decimal with "." as point, a trailing point allowed ("12." is 12), a sign
// with only a point ("-.") 0.
double numberTokenValue(std::string_view token);

// The sum of the values of all tokens.
double numberSum(std::string_view text);

// The sum as shown: general format with at most 15 significant digits, no point when integral,
// exponent form ("1.5E20", "2E-7") only below 1E-5 or from 1E15 on.
std::string formatNumberSum(double sum);

}  // namespace mzws::text
