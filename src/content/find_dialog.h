#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mzws::content {

// The find dialog: a find text and "查找下一个"; it searches forward only, so its case,
// whole-word and direction options are shown disabled. Modeless.
class FindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent = nullptr);
  ~FindDialog() override;

  // The find text.
  QString findText() const;
  void setFindText(const QString& text);
  QLineEdit& textBox() { return *text_; }
  QPushButton& nextButton() { return *next_; }

 signals:
  // "查找下一个" with the find text.
  void findNext(const QString& text);

 private:
  QLineEdit* text_;
  QPushButton* next_;
};

}  // namespace mzws::content
