#pragma once

#include "store/settings_block.h"

namespace mzws::platform {
class RichTextEdit;
}

namespace mzws::content {

// The default text format of a book record, as the rich-text control applies it.
struct BookFormat {
  // Applies face, style, colour, size, the five paragraph values and the line-spacing value
  // (as the characters' raise) to the selection, or to what typing will use (rich1ini).
  static void rich1ini(platform::RichTextEdit& editor, const store::TextFormatRecord& record);
  // Selects everything, applies face, style, colour, size, the five paragraph values and the
  // line-spacing value (as the characters' raise) and collapses the selection (rich1ini1).
  static void rich1ini1(platform::RichTextEdit& editor, const store::TextFormatRecord& record);
};

}  // namespace mzws::content
