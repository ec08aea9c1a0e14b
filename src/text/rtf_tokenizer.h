#pragma once

#include <cstddef>
#include <string_view>

namespace mzws::text::rtf {

// One lexical unit of RTF.
struct Token {
  enum class Kind {
    End,         // no more input
    GroupOpen,   // {
    GroupClose,  // }
    Word,        // \name with an optional parameter
    Symbol,      // \ followed by one non-letter (param holds the character)
    Hex,         // \'xx (param holds the byte)
    Text,        // a run of literal bytes (bytes), line ends and control characters removed
    Binary,      // the bytes after \binN, cut at the end of the input
  };
  Kind kind = Kind::End;
  std::string_view bytes;  // Word: its name; Text and Binary: the bytes
  bool hasParam = false;   // Word: whether a parameter followed the name
  int param = 0;           // Word: the parameter, clamped to the int range
};

// Splits RTF into tokens in one forward pass; never fails, whatever the input.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view input) : in_(input) {}

  // The next token; Kind::End at the end of the input, and on every call after that.
  Token next();

  // Bytes consumed so far.
  std::size_t position() const { return pos_; }

 private:
  Token controlWord();
  Token controlSymbol();

  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace mzws::text::rtf
