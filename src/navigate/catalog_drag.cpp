#include "navigate/catalog_drag.h"

#include <QIcon>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <cstdlib>

#include "navigate/catalog_model.h"

namespace mzws::navigate {

CatalogDrag::CatalogDrag(QTreeView& tree, CatalogModel& model) : tree_(tree), model_(model) {}

void CatalogDrag::press(const QPoint& pos, int current, bool allowed) {
  armed_ = false;
  if (!allowed || dragging_) return;
  const QModelIndex index = tree_.indexAt(pos);
  if (!index.isValid() || model_.positionOf(index) != current) return;
  if (!labelRect(index).contains(pos)) return;
  armed_ = true;
  pressedAt_ = pos;
  source_ = current;
}

bool CatalogDrag::move(const QPoint& pos, Qt::MouseButtons buttons) {
  if (!armed_) return false;
  if (!(buttons & Qt::LeftButton)) {
    armed_ = false;
    return false;
  }
  if (std::abs(pos.y() - pressedAt_.y()) <= kStartDistance) return false;
  armed_ = false;
  dragging_ = true;
  return true;
}

void CatalogDrag::start(int source) {
  armed_ = false;
  dragging_ = source >= 0;
  source_ = source;
}

int CatalogDrag::finish() {
  const int source = dragging_ ? source_ : -1;
  armed_ = dragging_ = false;
  source_ = -1;
  return source;
}

QModelIndex CatalogDrag::rowAt(const QPoint& pos) const {
  const int right = tree_.columnViewportPosition(0) + tree_.columnWidth(0) - 1;
  return tree_.indexAt(QPoint(right, pos.y()));
}

QRect CatalogDrag::labelRect(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  option.initFrom(&tree_);
  option.widget = &tree_;
  option.index = index;
  option.rect = tree_.visualRect(index);
  option.features = QStyleOptionViewItem::HasDisplay;
  option.text = index.data(Qt::DisplayRole).toString();
  option.icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
  if (!option.icon.isNull()) {
    option.features |= QStyleOptionViewItem::HasDecoration;
    const int side = tree_.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree_);
    option.decorationSize = tree_.iconSize().isValid() ? tree_.iconSize() : QSize(side, side);
  }
  return tree_.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &tree_);
}

DropPlace CatalogDrag::placeAt(const QPoint& pos) const {
  const QModelIndex index = rowAt(pos);
  if (!index.isValid()) {
    // Below all entries: beside the catalog's last entry.
    DropPlace place;
    if (model_.rowCount() > 0) {
      QModelIndex last = model_.index(model_.rowCount() - 1, 0);
      while (model_.rowCount(last) > 0) last = model_.index(model_.rowCount(last) - 1, 0, last);
      place.target = model_.positionOf(last);
    }
    return place;
  }
  const int target = model_.positionOf(index);
  if (pos.x() >= labelRect(index).left()) return {target, store::AttachMode::AddChild};
  return {target, store::AttachMode::InsertBefore};
}

}  // namespace mzws::navigate
