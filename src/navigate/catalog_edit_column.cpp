#include "navigate/catalog_edit_column.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace mzws::navigate {

CatalogEditColumn::CatalogEditColumn(QWidget* parent)
    : QWidget(parent), layout_(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("catalogEditColumn"));
  setAccessibleName(QStringLiteral("目录编辑"));
  layout_->setContentsMargins(2, 2, 2, 2);
  layout_->setSpacing(1);
  make(Button::AddSibling, QStringLiteral("N"), QStringLiteral("添加新目录"));
  make(Button::AddChild, QStringLiteral("C"), QStringLiteral("添加子目录"));
  make(Button::InsertBefore, QStringLiteral("I"), QStringLiteral("插入目录"));
  make(Button::Rename, QStringLiteral("R"), QStringLiteral("重命名目录"));
  make(Button::Delete, QStringLiteral("D"), QStringLiteral("删除目录"));
  make(Button::Properties, QStringLiteral("S"), QStringLiteral("目录属性"));
  layout_->addSpacing(6);
  make(Button::MoveUp, QStringLiteral("↑"), QStringLiteral("前移"));
  make(Button::MoveDown, QStringLiteral("↓"), QStringLiteral("后移"));
  make(Button::MoveRight, QStringLiteral("→"), QStringLiteral("右移"));
  make(Button::MoveLeft, QStringLiteral("←"), QStringLiteral("左移"));
  layout_->addStretch(1);
}

QToolButton* CatalogEditColumn::make(Button which, const QString& caption, const QString& hint) {
  auto* b = new QToolButton(this);
  b->setText(caption);
  b->setToolTip(hint);
  b->setAccessibleName(hint);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);  // the tree keeps the keyboard
  b->setFixedSize(22, 22);
  layout_->addWidget(b);
  buttons_[static_cast<std::size_t>(which)] = b;
  return b;
}

void CatalogEditColumn::addInFront(QToolButton* button) {
  button->setParent(this);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  layout_->insertWidget(0, button);
}

}  // namespace mzws::navigate
