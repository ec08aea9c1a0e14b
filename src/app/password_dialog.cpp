#include "app/password_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace mzws::app {

PasswordDialog::PasswordDialog(QWidget* parent)
    : QDialog(parent),
      old_(addEdit(QStringLiteral("oldPassword"), kOldLength)),
      new_(addEdit(QStringLiteral("newPassword"), kNewLength)),
      confirm_(addEdit(QStringLiteral("confirmPassword"), kNewLength)),
      ok_(new QPushButton(QStringLiteral("确定"), this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)) {
  setObjectName(QStringLiteral("passwordDialog"));
  setModal(false);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(180, 220, 160));
  setPalette(palette);

  auto* grid = new QGridLayout;
  const QString labels[] = {QStringLiteral("输入旧密码："), QStringLiteral("输入新密码："),
                            QStringLiteral("确认新密码：")};
  QLineEdit* edits[] = {old_, new_, confirm_};
  for (int row = 0; row < 3; ++row) {
    auto* label = new QLabel(labels[row], this);
    label->setBuddy(edits[row]);
    edits[row]->setAccessibleName(labels[row].chopped(1));
    grid->addWidget(label, row, 0);
    grid->addWidget(edits[row], row, 1);
  }
  // Enter belongs to the third edit alone; in the others it moves on.
  for (QPushButton* b : {ok_, cancel_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setMinimumWidth(300);

  connect(old_, &QLineEdit::returnPressed, new_, qOverload<>(&QWidget::setFocus));
  connect(new_, &QLineEdit::returnPressed, confirm_, qOverload<>(&QWidget::setFocus));
  connect(confirm_, &QLineEdit::returnPressed, this, &PasswordDialog::submit);
  connect(ok_, &QPushButton::clicked, this, &PasswordDialog::submit);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* PasswordDialog::addEdit(const QString& name, int maxLength) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  edit->setMaxLength(maxLength);
  return edit;
}

void PasswordDialog::ask(const QString& caption) {
  setWindowTitle(caption);
  for (QLineEdit* e : {old_, new_, confirm_}) e->clear();
  held_ = false;
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
  show();
  raise();
  activateWindow();
  old_->setFocus();
}

void PasswordDialog::submit() { emit submitted(old_->text(), new_->text(), confirm_->text()); }

bool PasswordDialog::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && isVisible() && !held_) reject();
  return QDialog::event(event);
}

}  // namespace mzws::app
