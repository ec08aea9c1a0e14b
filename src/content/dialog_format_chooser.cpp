#include "content/dialog_format_chooser.h"

#include <QColorDialog>

#include "content/font_dialog.h"
#include "content/table_dialog.h"

namespace mzws::content {

std::optional<FontChoice> DialogFormatChooser::chooseFont(const platform::CharAttributes& preset,
                                                          bool presetColour) {
  FontDialog dialog(parent_);
  dialog.setChoice(preset, presetColour);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

std::optional<QColor> DialogFormatChooser::chooseColour(const QColor& preset) {
  const QColor chosen = QColorDialog::getColor(preset, parent_, QStringLiteral("颜色"));
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

std::optional<TableSize> DialogFormatChooser::chooseTableSize() {
  TableDialog dialog(parent_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.size();
}

}  // namespace mzws::content
