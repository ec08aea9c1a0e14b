#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mzws::session {
class Session;
}

namespace mzws::publish {

class IconChanger;

// The dialog "更换图标": the target executable and its icon, the new icon, and the copy
// written with it. Modeless; closes itself when it loses the focus.
class IconDialog : public QDialog {
  Q_OBJECT

 public:
  explicit IconDialog(session::Session& session, QWidget* parent = nullptr);
  ~IconDialog() override;

  // The controller behind the buttons.
  IconChanger& changer() const { return *changer_; }
  // The target's path and the result's path, as shown.
  QLineEdit& targetField() const { return *target_; }
  QLineEdit& resultField() const { return *result_; }
  // "确定".
  QPushButton& okButton() const { return *ok_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  IconChanger* changer_ = nullptr;
  QLineEdit* target_ = nullptr;
  QLineEdit* result_ = nullptr;
  QLabel* targetIcon_ = nullptr;
  QLabel* newIcon_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace mzws::publish
