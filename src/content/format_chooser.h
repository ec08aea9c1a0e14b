#pragma once

#include <QColor>
#include <optional>

#include "platform/text_attributes.h"

namespace mzws::content {

// What the font dialog hands back.
struct FontChoice {
  platform::CharAttributes attributes;  // face, style, colour and size
  bool colourChosen = false;            // the user picked a colour (or one was preset)
};

// The rows and columns of a table to insert.
struct TableSize {
  static constexpr int kMaxRows = 500;
  static constexpr int kMaxColumns = 60;
  int rows = 3, columns = 3;
};

// The font, colour and table dialogs as the rich-text commands ask them; tests answer in the
// user's place.
class FormatChooser {
 public:
  virtual ~FormatChooser() = default;
  // The font dialog preset with face, style and size, and the colour when presetColour;
  // nothing when cancelled.
  virtual std::optional<FontChoice> chooseFont(const platform::CharAttributes& preset,
                                               bool presetColour) = 0;
  // The colour dialog preset with a colour; nothing when cancelled.
  virtual std::optional<QColor> chooseColour(const QColor& preset) = 0;
  // "插入表格": rows and columns within TableSize's limits; nothing when cancelled.
  virtual std::optional<TableSize> chooseTableSize() = 0;
};

}  // namespace mzws::content
