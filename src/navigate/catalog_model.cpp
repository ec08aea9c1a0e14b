#include "navigate/catalog_model.h"

#include <utility>

#include "session/session.h"
#include "text/cp936.h"
#include "text/title.h"

namespace mzws::navigate {

CatalogModel::CatalogModel(session::Session& session, QObject* parent)
    : QAbstractItemModel(parent), session_(session) {
  connect(&session_, &session::Session::bookAboutToBeReplaced, this, &CatalogModel::beginReplace);
  connect(&session_, &session::Session::bookReplaced, this, &CatalogModel::endReplace);
  connect(&session_, &session::Session::catalogChanged, this, [this] {
    if (std::exchange(announced_, false)) return;
    emit aboutToReset();
    beginReplace();
    endReplace();
  });
}

void CatalogModel::beginReplace() {
  if (resetting_) return;
  resetting_ = true;
  beginResetModel();
}

void CatalogModel::endReplace() {
  // A replacement announced only afterwards still resets the views as a whole.
  beginReplace();
  resetting_ = false;
  endResetModel();
}

const store::Catalog& CatalogModel::catalog() const { return session_.book().catalog; }

const CatalogModel::Node* CatalogModel::root() const {
  if (resetting_ || catalog().empty()) return nullptr;
  return catalog().node(0).parent;
}

const CatalogModel::Node* CatalogModel::nodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<const Node*>(index.internalPointer()) : nullptr;
}

const std::vector<std::unique_ptr<CatalogModel::Node>>* CatalogModel::childrenOf(
    const QModelIndex& parent) const {
  if (parent.isValid()) return &nodeOf(parent)->children;
  const Node* r = root();
  return r ? &r->children : nullptr;
}

int CatalogModel::rowOf(const Node* node) {
  const auto& siblings = node->parent->children;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == node) return static_cast<int>(i);
  return -1;
}

QModelIndex CatalogModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const auto* children = childrenOf(parent);
  if (!children || row >= static_cast<int>(children->size())) return {};
  return createIndex(row, 0, (*children)[static_cast<std::size_t>(row)].get());
}

QModelIndex CatalogModel::parent(const QModelIndex& child) const {
  const Node* n = nodeOf(child);
  if (!n || !n->parent || n->parent == root()) return {};
  return createIndex(rowOf(n->parent), 0, n->parent);
}

int CatalogModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const auto* children = childrenOf(parent);
  return children ? static_cast<int>(children->size()) : 0;
}

int CatalogModel::columnCount(const QModelIndex&) const { return 1; }

bool CatalogModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant CatalogModel::data(const QModelIndex& index, int role) const {
  const Node* n = nodeOf(index);
  if (!n) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      return session::Session::fromBook(n->title);
    case Qt::DecorationRole:
      return icons_.icon(shownIcon(index));
    default:
      return {};
  }
}

Qt::ItemFlags CatalogModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable_) f |= Qt::ItemIsEditable;
  return f;
}

bool CatalogModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int position = positionOf(index);
  if (role != Qt::EditRole || position < 0 || !editable_) return false;
  text::Cp936Result title = text::titleBytes(value.toString().toStdString());
  setTitle(position, std::move(title.bytes));
  emit titleEdited(position, static_cast<int>(title.replaced));
  return true;
}

std::pair<QModelIndex, int> CatalogModel::placeFor(int parentPosition, int childIndex) const {
  const QModelIndex parent = indexOf(parentPosition);
  const int count = rowCount(parent);
  return {parent, childIndex < 0 || childIndex > count ? count : childIndex};
}

int CatalogModel::insert(int parentPosition, int childIndex, std::string title,
                         const store::CatalogEntry& entry) {
  const auto [parent, row] = placeFor(parentPosition, childIndex);
  beginInsertRows(parent, row, row);
  const int position = session_.book().catalog.insert(parentPosition, row, std::move(title), entry);
  endInsertRows();
  announce();
  return position;
}

void CatalogModel::removeBranch(int position) {
  const QModelIndex index = indexOf(position);
  if (!index.isValid()) return;
  beginRemoveRows(index.parent(), index.row(), index.row());
  session_.book().catalog.removeBranch(position);
  endRemoveRows();
  announce();
}

int CatalogModel::moveBranch(int position, int target, store::AttachMode mode) {
  store::Catalog& c = session_.book().catalog;
  if (target >= position && target <= c.branchEnd(position)) return position;
  const QModelIndex from = indexOf(position);
  const QModelIndex to = indexOf(target);
  QModelIndex parent;
  int row = 0;
  switch (mode) {
    case store::AttachMode::AddChild:
      parent = to;
      row = rowCount(to);
      break;
    case store::AttachMode::AddLast:
      parent = to.parent();
      row = rowCount(parent);
      break;
    case store::AttachMode::InsertBefore:
      parent = to.parent();
      row = to.row();
      break;
  }
  // A move to where the branch already is needs no announcement (the views refuse one).
  const bool shown = beginMoveRows(from.parent(), from.row(), from.row(), parent, row);
  const int moved = c.moveBranch(position, target, mode);
  if (shown) endMoveRows();
  announce();
  return moved;
}

void CatalogModel::setTitle(int position, std::string title) {
  session_.book().catalog.setTitle(position, std::move(title));
  entryChanged(position);
  announce();
}

void CatalogModel::announce() {
  // Only the catalogChanged that follows the edit in the same turn may skip the reset.
  if (std::exchange(announced_, true)) return;
  QMetaObject::invokeMethod(
      this, [this] { announced_ = false; }, Qt::QueuedConnection);
}

void CatalogModel::entryChanged(int position) {
  const QModelIndex index = indexOf(position);
  if (index.isValid()) emit dataChanged(index, index);
}

QModelIndex CatalogModel::indexOf(int position) const {
  if (position < 0 || position >= catalog().size() || resetting_) return {};
  const Node* n = &catalog().node(position);
  return createIndex(rowOf(n), 0, const_cast<Node*>(n));
}

int CatalogModel::positionOf(const QModelIndex& index) const {
  const Node* n = nodeOf(index);
  return n && !resetting_ ? catalog().positionOf(n) : -1;
}

int CatalogModel::shownIcon(const QModelIndex& index) const {
  const Node* n = nodeOf(index);
  if (!n) return 0;
  return CatalogIcons::shownNumber(n->entry.icon(), !n->children.empty());
}

}  // namespace mzws::navigate
