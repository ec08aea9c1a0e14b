#pragma once

#include "text/rtf_color_table.h"
#include "text/rtf_control_words.h"
#include "text/rtf_events.h"
#include "text/rtf_tokenizer.h"

namespace mzws::text::rtf {

// Collects the definition of a table row as its words arrive: \trowd starts one, each \cellx
// ends the definition of a cell, the \brdr words describe the border named last. As the
// writers that make them expect, the definition holds across groups and rows until the next
// \trowd.
class RowDefinition {
 public:
  // Takes a word of a row definition and returns true; false for every other word.
  bool word(ControlWord w, const Token& token, const ColorTable& colors);
  // A paragraph's own borders come next: the \brdr words are no longer a cell's.
  void endBorder() { border_ = nullptr; }

  const RowFormat& row() const { return row_; }

 private:
  RowFormat row_;
  CellFormat cell_;           // the cell whose \cellx is still to come
  Border* border_ = nullptr;  // the border the \brdr words describe, in cell_
};

}  // namespace mzws::text::rtf
