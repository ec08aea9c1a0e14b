#include "navigate/bookmark_tab.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "navigate/bookmarks.h"

namespace mzws::navigate {

BookmarkTab::BookmarkTab(Bookmarks& bookmarks, QWidget* parent)
    : QWidget(parent),
      bookmarks_(bookmarks),
      list_(new QListWidget(this)),
      remove_(new QPushButton(QStringLiteral("删除书签"), this)) {
  setObjectName(QStringLiteral("bookmarkTab"));
  setAccessibleName(QStringLiteral("书签"));
  list_->setObjectName(QStringLiteral("bookmarkList"));
  list_->setAccessibleName(QStringLiteral("书签列表"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  remove_->setObjectName(QStringLiteral("removeBookmark"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_, 1);
  layout->addWidget(remove_);

  connect(&bookmarks_, &Bookmarks::listChanged, this, &BookmarkTab::fill);
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { bookmarks_.choose(list_->row(item)); });
  connect(remove_, &QPushButton::clicked, this, &BookmarkTab::removeSelected);
  fill();
}

void BookmarkTab::fill() {
  const int row = list_->currentRow();
  list_->clear();
  list_->addItems(bookmarks_.titles());
  if (row >= 0 && row < list_->count()) list_->setCurrentRow(row);
}

void BookmarkTab::removeSelected() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  const int next = bookmarks_.remove(list_->row(selected.first()));
  if (next >= 0) list_->setCurrentRow(next);
}

}  // namespace mzws::navigate
