#pragma once

#include <QAbstractItemModel>

#include "navigate/catalog_icons.h"
#include "store/catalog.h"

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

// The open book's catalog tree as an item model: a view of the core tree, not a copy. Each
// index carries its catalog node. Edits made through it are announced row by row; any other
// change of the catalog (Session::catalogChanged) resets it.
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
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A title typed in place: converted to code page 936 ("□" for what it lacks), then
  // titleEdited.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Whether titles may be edited in place.
  void setEditable(bool editable) { editable_ = editable; }
  bool editable() const { return editable_; }

  // Edits of the core tree, announced to the views (Catalog's operations of the same names).
  int insert(int parentPosition, int childIndex, std::string title,
             const store::CatalogEntry& entry);
  void removeBranch(int position);
  int moveBranch(int position, int target, store::AttachMode mode);
  void setTitle(int position, std::string title);
  // The record of the entry changed (its icon): the views repaint it.
  void entryChanged(int position);

  // The index of the entry at a catalog position; invalid when out of range.
  QModelIndex indexOf(int position) const;
  // The catalog position of an index; -1 when invalid.
  int positionOf(const QModelIndex& index) const;
  // The icon number the node at the index shows.
  int shownIcon(const QModelIndex& index) const;

 signals:
  // A title was typed in place; replaced counts the characters outside the code page.
  void titleEdited(int position, int replaced);
  // The same book's catalog changed unannounced and the views are about to be reset; its
  // nodes may still be asked about (which are expanded).
  void aboutToReset();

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
  // The edit was shown to the views: the catalogChanged that reports it needs no reset.
  void announce();
  // The parent index and row a new child at childIndex of parentPosition takes.
  std::pair<QModelIndex, int> placeFor(int parentPosition, int childIndex) const;

  CatalogIcons icons_;
  bool resetting_ = false;
  bool editable_ = false;
  bool announced_ = false;  // the change now reported by catalogChanged was announced already
};

}  // namespace mzws::navigate
