#include "text/rtf_tokenizer.h"

#include <array>
#include <climits>

namespace mzws::text::rtf {
namespace {

constexpr bool isLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes that end a text run: the three RTF specials, and control characters other than
// tab, which RTF readers drop (line ends are only there to keep lines short).
constexpr std::array<bool, 256> makeStops() {
  std::array<bool, 256> stops{};
  for (int c = 0; c < 0x20; ++c) stops[c] = c != '\t';
  stops['\\'] = stops['{'] = stops['}'] = true;
  return stops;
}
constexpr std::array<bool, 256> kStops = makeStops();

}  // namespace

Token Tokenizer::next() {
  while (pos_ < in_.size()) {
    auto c = static_cast<unsigned char>(in_[pos_]);
    if (c == '{') {
      ++pos_;
      return {Token::Kind::GroupOpen, {}, false, 0};
    }
    if (c == '}') {
      ++pos_;
      return {Token::Kind::GroupClose, {}, false, 0};
    }
    if (c == '\\') {
      ++pos_;
      if (pos_ >= in_.size()) break;
      if (isLetter(static_cast<unsigned char>(in_[pos_]))) return controlWord();
      return controlSymbol();
    }
    if (kStops[c]) {
      ++pos_;
      continue;
    }
    std::size_t start = pos_;
    while (pos_ < in_.size() && !kStops[static_cast<unsigned char>(in_[pos_])]) ++pos_;
    return {Token::Kind::Text, in_.substr(start, pos_ - start), false, 0};
  }
  return {};
}

Token Tokenizer::controlWord() {
  std::size_t start = pos_;
  while (pos_ < in_.size() && isLetter(static_cast<unsigned char>(in_[pos_]))) ++pos_;
  Token token{Token::Kind::Word, in_.substr(start, pos_ - start), false, 0};
  bool negative = false;
  if (pos_ + 1 < in_.size() && in_[pos_] == '-' &&
      isDigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
    negative = true;
    ++pos_;
  }
  if (pos_ < in_.size() && isDigit(static_cast<unsigned char>(in_[pos_]))) {
    long long value = 0;
    while (pos_ < in_.size() && isDigit(static_cast<unsigned char>(in_[pos_]))) {
      if (value <= INT_MAX) value = value * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (value > INT_MAX) value = INT_MAX;  // saturate: huge parameters are clamped, not wrapped
    token.hasParam = true;
    token.param = static_cast<int>(negative ? -value : value);
  }
  if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting space belongs to the word
  if (token.bytes == "bin") {
    std::size_t length =
        token.hasParam && token.param > 0 ? static_cast<std::size_t>(token.param) : 0;
    if (length > in_.size() - pos_) length = in_.size() - pos_;
    token = {Token::Kind::Binary, in_.substr(pos_, length), false, 0};
    pos_ += length;
  }
  return token;
}

Token Tokenizer::controlSymbol() {
  auto c = static_cast<unsigned char>(in_[pos_++]);
  if (c == '\'') {
    int value = 0, digits = 0;
    while (digits < 2 && pos_ < in_.size()) {
      int h = hexValue(static_cast<unsigned char>(in_[pos_]));
      if (h < 0) break;
      value = value * 16 + h;
      ++digits;
      ++pos_;
    }
    if (digits < 2) return {Token::Kind::Symbol, {}, false, '\''};  // cut off: no byte
    return {Token::Kind::Hex, {}, false, value};
  }
  if (c == '\r' || c == '\n') return {Token::Kind::Word, "par", false, 0};  // \<newline> is \par
  return {Token::Kind::Symbol, {}, false, c};
}

}  // namespace mzws::text::rtf
