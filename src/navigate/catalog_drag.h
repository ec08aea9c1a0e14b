#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QRect>

#include "store/catalog.h"

class QTreeView;

namespace mzws::navigate {

class CatalogModel;

// Where a dropped branch goes: the entry it is placed against and how.
struct DropPlace {
  int target = -1;  // -1 in an empty catalog
  store::AttachMode mode = store::AttachMode::AddLast;
};

// Dragging an entry within the catalog tree. A press on the current entry's label arms the
// drag; moving more than kStartDistance pixels vertically with the button down starts it;
// the release drops it where the pointer is. The tree is the only source a drop accepts, so
// the drag never leaves it.
class CatalogDrag {
 public:
  // Pixels the pointer must move vertically before a drag starts.
  static constexpr int kStartDistance = 5;

  CatalogDrag(QTreeView& tree, CatalogModel& model);

  // A left press at pos (viewport coordinates); arms when allowed and pos is on the label of
  // the entry at current.
  void press(const QPoint& pos, int current, bool allowed);
  // A move with buttons held; true when this move starts the drag.
  bool move(const QPoint& pos, Qt::MouseButtons buttons);
  // Starts a drag of the entry at source at once ("移动目录(&M)"); the next release drops it.
  void start(int source);
  // Ends the drag without a drop; gives the source position of a drag that was running.
  int finish();

  bool armed() const { return armed_; }
  bool dragging() const { return dragging_; }

  // The drop rules at a viewport point: on the label or right of it, the entry's last child;
  // on its icon, indent or expand button, just before it; below all entries, the last
  // sibling of the catalog's last entry.
  DropPlace placeAt(const QPoint& pos) const;
  // The entry's row under a viewport point, whatever the x (invalid below all entries).
  QModelIndex rowAt(const QPoint& pos) const;
  // Where the entry's title is drawn.
  QRect labelRect(const QModelIndex& index) const;

 private:
  QTreeView& tree_;
  CatalogModel& model_;
  QPoint pressedAt_;
  int source_ = -1;
  bool armed_ = false;
  bool dragging_ = false;
};

}  // namespace mzws::navigate
