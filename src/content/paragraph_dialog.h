#pragma once

#include <QWidget>
#include <array>

#include "platform/text_attributes.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace mzws::content {

// The six values of the paragraph dialog as its boxes show them, in points.
struct ParagraphValues {
  int firstLine = 0;  // "首行缩进："
  int left = 0;       // "左缩进："
  int right = 0;      // "右缩进："
  int before = 0;     // "段前："
  int after = 0;      // "段后："
  int value = 0;      // "设置值：", the line-spacing value (the characters' raise)

  // From the control's values: first line = -offset, left = start indent + offset.
  static ParagraphValues fromAttributes(const platform::ParagraphAttributes& para,
                                        double raisePoints);
  // Back to the control's: start indent = first line + left, offset = -first line.
  platform::ParagraphAttributes toAttributes() const;
  bool operator==(const ParagraphValues&) const = default;
};

// "间距设置": the paragraph dialog. A modeless window coloured RGB(180,220,160) that closes
// whenever it loses the focus; its boxes take at most two digits.
class ParagraphDialog : public QWidget {
  Q_OBJECT

 public:
  explicit ParagraphDialog(QWidget* parent = nullptr);
  ~ParagraphDialog() override;

  // Fills the boxes and shows the line-spacing list's name for the value.
  void setValues(const ParagraphValues& values);
  // The boxes' values; an empty or non-numeric box counts as 0.
  ParagraphValues values() const;

  // The list's entry for a line-spacing value: 0 "最小值", 1 "单倍行距", 2 "2倍行距", else
  // "自定义行距".
  static int spacingIndex(int value);

  // The boxes in the order of ParagraphValues, the list and the buttons (for tests and wiring).
  QLineEdit& box(int index) { return *boxes_.at(index); }
  QComboBox& spacingList() { return *spacing_; }
  QPushButton& okButton() { return *ok_; }
  QPushButton& cancelButton() { return *cancel_; }
  QPushButton& defaultsButton() { return *defaults_; }

 signals:
  // "确定": apply the values to the selection (the dialog then closes).
  void accepted(const ParagraphValues& values);
  // "设成默认值": the values become the software's and the book's default.
  void defaultsChosen(const ParagraphValues& values);
  // The dialog closed, by a button or by losing the focus.
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void spacingChosen(int index);

  std::array<QLineEdit*, 6> boxes_{};
  QComboBox* spacing_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* defaults_;
};

}  // namespace mzws::content
