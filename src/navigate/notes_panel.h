#pragma once

#include <QFrame>

class QPlainTextEdit;
class QPushButton;

namespace mzws::navigate {

// The reading-notes form laid over the main window: the notes text box under "读书笔记", and
// "保存" and "关闭". The decisions are the controller's.
class NotesPanel : public QFrame {
  Q_OBJECT

 public:
  explicit NotesPanel(QWidget* parent = nullptr);

  QPlainTextEdit* textBox() const { return text_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* closeButton() const { return close_; }

 private:
  QPlainTextEdit* text_;
  QPushButton* save_;
  QPushButton* close_;
};

}  // namespace mzws::navigate
