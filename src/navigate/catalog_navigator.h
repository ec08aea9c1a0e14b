#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "navigate/visited_history.h"

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

class CatalogPane;

// Moves the current entry for a reader: the tree's settled selection (`TreeChange`), previous
// and next page, back and forward through the visited entries, and the path line above the
// document.
class CatalogNavigator : public QObject {
  Q_OBJECT

 public:
  CatalogNavigator(session::Session& session, CatalogPane& pane, QObject* parent = nullptr);

  // Asked before the current entry is left (from, to); false keeps it. Authoring installs the
  // question about unsaved edits here; reading needs none.
  using LeaveCheck = std::function<bool(int from, int to)>;
  void setLeaveCheck(LeaveCheck check) { leaveCheck_ = std::move(check); }
  // While it answers true, a settled selection moves only the selection: the current entry
  // and what is shown stay (an author's Ctrl selection).
  using SelectionHold = std::function<bool()>;
  void setSelectionHold(SelectionHold hold) { hold_ = std::move(hold); }

  // Switches the current entry to the tree's selection.
  void TreeChange();
  // Rebuilds the path line from the selected entry.
  void gettreeml();
  // "  当前目录：" and the titles from the top down to the selected entry, joined by " ->".
  const QString& pathLine() const { return pathLine_; }

  // "上一页" and "下一页": the entry one position before or after the current one.
  void previousPage();
  void nextPage();
  // "后退" and "前进" through the visited entries.
  void back();
  void forward();

  // A link's jump to the entry at position: asked about as leaving the entry is, then the
  // entry left and the entry reached are both recorded in the visited entries.
  void jump(int position);

  VisitedHistory& history() { return history_; }

  // The text of the path line for a catalog position.
  QString pathLineFor(int position) const;

 signals:
  // The path line has a new text.
  void pathLineChanged(const QString& text);

 private:
  // Selection moves are ignored while a book is read, and put back while clicks are blocked.
  bool selectionAllowed();
  // Asks for position to be shown (which makes it current); records it when asked.
  void switchTo(int position, bool record);
  void followBook();
  void followCurrent(int position);

  session::Session& session_;
  CatalogPane& pane_;
  VisitedHistory history_;
  LeaveCheck leaveCheck_;
  SelectionHold hold_;
  QString pathLine_;
};

}  // namespace mzws::navigate
