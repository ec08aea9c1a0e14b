#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace mzws::app {

// The change-password dialog for either password: "输入旧密码：", "输入新密码：" and
// "确认新密码：" with masked edits, "确定" and "取消". Modeless, in the centre of the screen,
// coloured RGB(180,220,160); it closes when it loses the focus. Enter in the third edit means
// "确定". The checks are the controller's.
class PasswordDialog : public QDialog {
  Q_OBJECT

 public:
  // Characters the new and confirmed edits take.
  static constexpr int kNewLength = 10;
  // Characters the old edit takes: a slot's whole password, so that one of 12 single-byte
  // characters written by other tools can still be changed.
  static constexpr int kOldLength = 12;

  explicit PasswordDialog(QWidget* parent = nullptr);

  // Empties the edits, captions the dialog, shows it in the centre of the screen and focuses
  // the first edit.
  void ask(const QString& caption);
  // While held (a message of the dialog's own is up), losing the focus does not close it.
  void setHeld(bool held) { held_ = held; }

  QLineEdit* oldEdit() const { return old_; }
  QLineEdit* newEdit() const { return new_; }
  QLineEdit* confirmEdit() const { return confirm_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  // "确定" or Enter in the third edit, with the three texts.
  void submitted(const QString& oldPassword, const QString& newPassword, const QString& confirmed);

 protected:
  bool event(QEvent* event) override;

 private:
  QLineEdit* addEdit(const QString& name, int maxLength);
  void submit();

  QLineEdit* old_;
  QLineEdit* new_;
  QLineEdit* confirm_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool held_ = false;
};

}  // namespace mzws::app
