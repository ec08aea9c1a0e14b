#include "app/password_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/rich_text_edit.h"

namespace mzws::app {

PasswordPanel::PasswordPanel(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      edit_(new QLineEdit(this)),
      notice_(new platform::RichTextEdit(this)),
      ok_(new QPushButton(QStringLiteral("确定"), this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)) {
  setAccessibleName(QStringLiteral("输入密码"));
  title_->setObjectName(QStringLiteral("passwordTitle"));
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);

  auto* label = new QLabel(QStringLiteral("输入密码"), this);
  label->setBuddy(edit_);
  edit_->setObjectName(QStringLiteral("passwordEdit"));
  edit_->setAccessibleName(QStringLiteral("输入密码"));
  edit_->setEchoMode(QLineEdit::Password);
  edit_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

  notice_->setObjectName(QStringLiteral("passwordNotice"));
  notice_->setAccessibleName(QStringLiteral("提示"));
  notice_->setReadOnly(true);
  notice_->setMinimumHeight(80);
  QPalette palette = notice_->palette();
  palette.setColor(QPalette::Base, QColor(160, 210, 160));
  notice_->setPalette(palette);

  ok_->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(edit_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addLayout(row);
  layout->addWidget(notice_, 1);
  layout->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, [this] { emit accepted(edit_->text()); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] { emit accepted(edit_->text()); });
  connect(cancel_, &QPushButton::clicked, this, &PasswordPanel::cancelled);
  connect(notice_, &platform::RichTextEdit::linkClicked, this, &PasswordPanel::linkClicked);
}

void PasswordPanel::ask(const QString& title, std::string_view notice, int maxLength) {
  title_->setText(title);
  edit_->setMaxLength(maxLength);
  edit_->clear();
  notice_->clear();
  if (!notice.empty()) notice_->loadFromMemory(notice);
  notice_->setVisible(!notice.empty());
  if (isVisible()) edit_->setFocus();
}

QString PasswordPanel::title() const { return title_->text(); }

QString PasswordPanel::password() const { return edit_->text(); }

void PasswordPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  edit_->setFocus();
}

}  // namespace mzws::app
