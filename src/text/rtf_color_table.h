#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "text/rtf_control_words.h"
#include "text/rtf_events.h"
#include "text/rtf_tokenizer.h"

namespace mzws::text::rtf {

// Collects the colour table as its destination is read: \redN \greenN \blueN, each entry
// ended by ';'; an entry without components is the automatic colour.
class ColorTable {
 public:
  // Empties the table (a document gives one table; a second one replaces it).
  void clear();
  // \red \green \blue; other words are ignored.
  void word(ControlWord w, const Token& token);
  // Text of the table: each ';' ends an entry.
  void text(std::string_view bytes);

  // Colour number index; none for the automatic colour and for numbers past the table.
  std::optional<Rgb> at(int index) const;

 private:
  std::vector<std::optional<Rgb>> colors_;
  Rgb color_;
  bool set_ = false;
};

}  // namespace mzws::text::rtf
