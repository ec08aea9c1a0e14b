#pragma once

#include <QFrame>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mzws::navigate {

// The annotation form laid over the main window: the name box "注释名", the text box "内 容",
// the buttons "新增", "确定", "关闭" and "帮助", and below them the book's whole annotation text
// in a box without word wrap. The decisions are the controller's.
class AnnotationPanel : public QFrame {
  Q_OBJECT

 public:
  explicit AnnotationPanel(QWidget* parent = nullptr);

  QLineEdit* nameBox() const { return name_; }
  QPlainTextEdit* textBox() const { return text_; }
  QPlainTextEdit* listBox() const { return list_; }
  QPushButton* newButton() const { return new_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* helpButton() const { return help_; }

 private:
  QLineEdit* name_;
  QPlainTextEdit* text_;
  QPlainTextEdit* list_;
  QPushButton* new_;
  QPushButton* ok_;
  QPushButton* close_;
  QPushButton* help_;
};

}  // namespace mzws::navigate
