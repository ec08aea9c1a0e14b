#pragma once

#include <QAbstractItemModel>

#include "navigate/catalog_icons.h"
#include "store/catalog.h"

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

// The open book's catalog tree as an item model: a view of the core tree, not a copy. Each
// index carries its catalog node; it is reset whenever the book or the catalog changes.
class CatalogModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit CatalogModel(session::Session& session, QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The index of the entry at a catalog position; invalid when out of range.
  QModelIndex indexOf(int position) const;
  // The catalog position of an index; -1 when invalid.
  int positionOf(const QModelIndex& index) const;
  // The icon number the node at the index shows.
  int shownIcon(const QModelIndex& index) const;

 private:
  using Node = store::Catalog::Node;

  const store::Catalog& catalog() const;
  // The invisible root: the parent of the top-level entries, null for an empty catalog.
  const Node* root() const;
  const Node* nodeOf(const QModelIndex& index) const;
  const std::vector<std::unique_ptr<Node>>* childrenOf(const QModelIndex& parent) const;
  // Row of a node among its siblings.
  static int rowOf(const Node* node);

  void beginReplace();
  void endReplace();

  session::Session& session_;
  CatalogIcons icons_;
  bool resetting_ = false;
};

}  // namespace mzws::navigate
