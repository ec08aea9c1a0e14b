#pragma once

#include <QColor>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QTreeView;

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

class CatalogModel;

// The catalog tab: the tree of entries with its images and its reader menu. A changed
// selection is reported 30 ms after it happens, so that a run of key presses settles first.
class CatalogPane : public QWidget {
  Q_OBJECT

 public:
  explicit CatalogPane(session::Session& session, QWidget* parent = nullptr);
  ~CatalogPane() override;

  // Milliseconds between a selection change and its report.
  static constexpr int kSelectionDelayMs = 30;

  QTreeView* tree() const { return tree_; }
  CatalogModel& model() const { return *model_; }

  // The selected catalog position, -1 when nothing is selected.
  int selectedPosition() const;
  // Selects the entry at position without reporting it (the program moving the selection).
  void select(int position);

  // "展开全部目录(&O)": every top-level entry with all its descendants.
  void expandAll();
  // "关闭全部目录(&C)".
  void collapseAll();

  // The background of the tree (the book's or the settings' catalog colour); invalid = default.
  void setBackground(const QColor& colour);

  QAction* expandAllAction() const { return expandAll_; }
  QAction* collapseAllAction() const { return collapseAll_; }
  // The menu of a locked book; other features add their items to it.
  QMenu& readerMenu() const { return *readerMenu_; }

  // Asked first on a right-click, with the screen point; true when it handled the click (the
  // editing menu of an editable book), false to show the reader menu.
  using MenuHandler = std::function<bool(const QPoint& global)>;
  void setMenuHandler(MenuHandler handler) { menuHandler_ = std::move(handler); }
  // Puts a widget above the tree (the editing column).
  void addAbove(QWidget* widget);

 signals:
  // The selection settled on position (the user moved it).
  void selectionSettled(int position);
  // Entries were expanded or collapsed, one at a time or all at once.
  void expansionChanged();

 private:
  void selectionMoved();
  void showMenu(const QPoint& at);
  // A reset of the same book's catalog keeps the entries that were expanded.
  void keepExpanded();
  void restoreExpanded();

  session::Session& session_;
  CatalogModel* model_;
  QTreeView* tree_;
  QMenu* readerMenu_;
  QAction* expandAll_;
  QAction* collapseAll_;
  MenuHandler menuHandler_;
  QSet<const void*> expanded_;
  QTimer delay_;
  bool quiet_ = false;
};

}  // namespace mzws::navigate
