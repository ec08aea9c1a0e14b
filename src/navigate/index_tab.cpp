#include "navigate/index_tab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "navigate/title_index.h"
#include "session/session.h"

namespace mzws::navigate {

IndexTab::IndexTab(session::Session& session, TitleIndex& index, QWidget* parent)
    : QWidget(parent), session_(session), index_(index) {
  setObjectName(QStringLiteral("indexTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  box_ = new QLineEdit(this);
  box_->setObjectName(QStringLiteral("indexKeyword"));
  box_->setAccessibleName(QStringLiteral("索引关键词"));
  show_ = new QPushButton(QStringLiteral("显示主题"), this);
  row->addWidget(box_, 1);
  row->addWidget(show_);
  column->addLayout(row);
  pinyin_ = new QCheckBox(QStringLiteral("启用汉字拼音首字母索引"), this);
  pinyin_->setChecked(index_.pinyin());
  column->addWidget(pinyin_);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("indexList"));
  list_->setAccessibleName(QStringLiteral("索引"));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  column->addWidget(list_, 1);

  menu_ = new QMenu(this);
  duplicate_ = menu_->addAction(QStringLiteral("搜索重复目录(&C)"), this, &IndexTab::findDuplicate);

  connect(box_, &QLineEdit::textChanged, this, &IndexTab::typed);
  connect(box_, &QLineEdit::returnPressed, this, &IndexTab::showSelected);
  connect(show_, &QPushButton::clicked, this, &IndexTab::showSelected);
  connect(list_, &QListWidget::itemClicked, this, [this] { showSelected(); });
  connect(pinyin_, &QCheckBox::clicked, this, [this](bool on) {
    index_.setPinyin(on);
    box_->setFocus();
  });
  connect(list_, &QListWidget::customContextMenuRequested, this, &IndexTab::showMenu);
}

void IndexTab::shown() {
  index_.refresh();
  list_->clear();
  list_->addItems(index_.titles());
  list_->setToolTip(QString());
  // Setting the text again runs the matching for the new list.
  const QString text = box_->text();
  box_->setText(text);
  typed(text);
  box_->setFocus();
}

void IndexTab::typed(const QString& text) {
  const int row = index_.match(text);
  if (row >= 0) list_->setCurrentRow(row);
}

void IndexTab::showSelected() {
  if (list_->count() == 0) return;
  int row = list_->currentRow();
  if (row < 0) row = 0;
  const int position = index_.showTitle(row);
  if (position < 0) return;
  box_->setText(session::Session::fromBook(session_.book().catalog.title(position)));
  list_->setCurrentRow(row);
  list_->setToolTip(session_.book().locked() ? QString() : QString::number(position));
}

void IndexTab::findDuplicate() {
  if (list_->count() == 0) return;
  if (list_->currentRow() < 0) list_->setCurrentRow(0);
  const int row = index_.nextDuplicate(list_->currentRow());
  if (row >= 0) list_->setCurrentRow(row);
}

void IndexTab::showMenu(const QPoint& at) {
  if (session_.book().locked()) return;
  menu_->popup(list_->viewport()->mapToGlobal(at));
}

}  // namespace mzws::navigate
