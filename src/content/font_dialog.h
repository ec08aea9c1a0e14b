#pragma once

#include <QColor>
#include <QDialog>

#include "content/format_chooser.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QToolButton;

namespace mzws::content {

// "字体": face, style, size, strike-out, underline and colour, with a sample line.
class FontDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FontDialog(QWidget* parent = nullptr);
  ~FontDialog() override;

  // Presets the fields; the colour only when presetColour (else the swatch shows black and
  // counts as chosen only once the user picks one).
  void setChoice(const platform::CharAttributes& attributes, bool presetColour);
  // The fields as chosen.
  FontChoice choice() const;

  // Sets the colour as if the user had picked it.
  void setColour(const QColor& colour);

  // The style list's entries: "常规", "斜体", "粗体", "粗斜体".
  QComboBox& styleList() { return *style_; }
  QComboBox& sizeList() { return *size_; }
  QFontComboBox& faceList() { return *face_; }

 private:
  void pickColour();
  void updateSample();

  QFontComboBox* face_;
  QComboBox* style_;
  QComboBox* size_;
  QCheckBox* strikeOut_;
  QCheckBox* underline_;
  QToolButton* colourButton_;
  QLabel* sample_;
  QColor colour_{0, 0, 0};
  bool colourChosen_ = false;
};

}  // namespace mzws::content
