#pragma once

#include "content/format_chooser.h"

class QWidget;

namespace mzws::content {

// The font dialog ("字体"), the colour dialog and the table dialog ("插入表格"), shown modally
// over a parent window.
class DialogFormatChooser : public FormatChooser {
 public:
  explicit DialogFormatChooser(QWidget* parent) : parent_(parent) {}

  std::optional<FontChoice> chooseFont(const platform::CharAttributes& preset,
                                       bool presetColour) override;
  std::optional<QColor> chooseColour(const QColor& preset) override;
  std::optional<TableSize> chooseTableSize() override;

 private:
  QWidget* parent_;
};

}  // namespace mzws::content
