#include "text/number_sum.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace mzws::text {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSignOnly(const std::string& token) { return token == "+" || token == "-"; }

// Removes trailing zeros of a fraction, and the point when nothing is left after it.
void dropTrailingZeros(std::string& digits) {
  if (digits.find('.') == std::string::npos) return;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
}

}  // namespace

std::vector<std::string> numberTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  auto finish = [&] {
    if (!token.empty() && !isSignOnly(token)) tokens.push_back(token);
    token.clear();
  };
  const std::size_t n = std::min(text.size(), kNumberSumScanLimit);
  for (std::size_t i = 0; i < n && text[i] != '\0'; ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      token.push_back(c);
    } else if (c == '.' && !token.empty() && token.find('.') == std::string::npos) {
      token.push_back(c);
    } else if ((c == '+' || c == '-') && token.empty()) {
      token.push_back(c);
    } else {
      finish();
    }
  }
  finish();
  return tokens;
}

double numberTokenValue(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (!token.empty() && token.back() == '.') token.remove_suffix(1);
  double value = 0;
  if (!token.empty()) {
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec == std::errc::result_out_of_range) {
      // Only digits and a point reach here: too many integer digits overflow; a fraction
      // alone cannot.
      const auto point = token.find('.');
      const bool whole = token.substr(0, point).find_first_not_of('0') != std::string_view::npos;
      value = whole ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != token.data() + token.size()) {
      value = 0;
    }
  }
  return negative ? -value : value;
}

double numberSum(std::string_view text) {
  double sum = 0;
  for (const std::string& t : numberTokens(text)) sum += numberTokenValue(t);
  return sum;
}

std::string formatNumberSum(double sum) {
  if (std::isnan(sum)) return "NAN";
  if (std::isinf(sum)) return sum < 0 ? "-INF" : "INF";
  if (sum == 0) return "0";
  // to_chars, unlike printf, ignores the locale's decimal point. Round to 15 significant
  // digits first; the exponent of the rounded value decides the form.
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, sum, std::chars_format::scientific, 14);
  const std::string sci(buffer, r.ptr);
  const auto e = sci.find('e');
  const int exponent = std::stoi(sci.substr(e + 1));
  if (exponent >= -5 && exponent < 15) {
    r = std::to_chars(buffer, buffer + sizeof buffer, sum, std::chars_format::fixed, 14 - exponent);
    std::string fixed(buffer, r.ptr);
    dropTrailingZeros(fixed);
    return fixed;
  }
  std::string mantissa = sci.substr(0, e);
  dropTrailingZeros(mantissa);
  return mantissa + "E" + std::to_string(exponent);
}

}  // namespace mzws::text
