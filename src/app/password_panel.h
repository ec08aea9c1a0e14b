#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mzws::platform {
class RichTextEdit;
}

namespace mzws::app {

// The open-password form: title line, "输入密码", a masked edit, the book's notice as read-only
// rich text and "确定"/"取消". Shown inside the main window, or carried by the prompt window.
class PasswordPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PasswordPanel(QWidget* parent = nullptr);

  // Prepares the form: title line, notice (RTF or code page 936 text), at most maxLength
  // characters; the edit is emptied and takes the focus when shown.
  void ask(const QString& title, std::string_view notice, int maxLength);

  QString title() const;
  QString password() const;
  QLineEdit* passwordEdit() const { return edit_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  platform::RichTextEdit* noticeBox() const { return notice_; }

 signals:
  // "确定" or Enter in the edit, with the typed text.
  void accepted(const QString& password);
  // "取消".
  void cancelled();
  // A link in the notice was clicked.
  void linkClicked(const QString& address);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* title_;
  QLineEdit* edit_;
  platform::RichTextEdit* notice_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace mzws::app
