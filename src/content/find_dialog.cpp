#include "content/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mzws::content {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("findDialog"));
  setWindowTitle(QStringLiteral("查找"));
  setModal(false);

  auto* label = new QLabel(QStringLiteral("查找内容(&N)："), this);
  text_ = new QLineEdit(this);
  text_->setAccessibleName(QStringLiteral("查找内容"));
  label->setBuddy(text_);
  auto* wholeWord = new QCheckBox(QStringLiteral("全字匹配(&W)"), this);
  auto* matchCase = new QCheckBox(QStringLiteral("区分大小写(&C)"), this);
  auto* direction = new QGroupBox(QStringLiteral("方向"), this);
  auto* up = new QRadioButton(QStringLiteral("向上(&U)"), direction);
  auto* down = new QRadioButton(QStringLiteral("向下(&D)"), direction);
  down->setChecked(true);
  auto* directionRow = new QHBoxLayout(direction);
  directionRow->addWidget(up);
  directionRow->addWidget(down);
  for (QWidget* w : {static_cast<QWidget*>(wholeWord), static_cast<QWidget*>(matchCase),
                     static_cast<QWidget*>(direction)})
    w->setEnabled(false);

  next_ = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
  next_->setDefault(true);
  next_->setEnabled(false);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  connect(text_, &QLineEdit::textChanged, this,
          [this](const QString& t) { next_->setEnabled(!t.isEmpty()); });
  connect(next_, &QPushButton::clicked, this, [this] { emit findNext(text_->text()); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(text_, 0, 1, 1, 2);
  grid->addWidget(next_, 0, 3);
  grid->addWidget(wholeWord, 1, 0, 1, 2);
  grid->addWidget(direction, 1, 2, 2, 1);
  grid->addWidget(cancel, 1, 3);
  grid->addWidget(matchCase, 2, 0, 1, 2);
  setFixedSize(sizeHint());
}

FindDialog::~FindDialog() = default;

QString FindDialog::findText() const { return text_->text(); }

void FindDialog::setFindText(const QString& text) {
  text_->setText(text);
  text_->selectAll();
}

}  // namespace mzws::content
