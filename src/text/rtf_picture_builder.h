#pragma once

#include <string_view>

#include "text/rtf_control_words.h"
#include "text/rtf_events.h"
#include "text/rtf_tokenizer.h"

namespace mzws::text::rtf {

// Assembles a \pict destination: its kind and size words, its data as hex digits or \bin
// bytes. Sizes are clamped; characters that are not hex digits are passed over, and an odd
// last digit is dropped.
class PictureBuilder {
 public:
  // Starts a new, empty picture.
  void start();
  // A word of the picture's group; others than the picture words are ignored.
  void word(ControlWord w, const Token& token);
  // Text of the group: hex digits of the data.
  void hex(std::string_view text);
  // Raw data from \binN.
  void binary(std::string_view bytes);
  // The picture so far; the builder is empty afterwards.
  Picture take();

 private:
  Picture picture_;
  int nibble_ = -1;  // a first hex digit waiting for its second
};

}  // namespace mzws::text::rtf
