#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

// Bookmarks: the flag in each entry's record, the bookmark tab's list of titles with its own
// positions (apart from any search results), and for a book read from an executable book the
// side file beside the executable that keeps them between runs.
class Bookmarks : public QObject {
  Q_OBJECT

 public:
  explicit Bookmarks(session::Session& session, QObject* parent = nullptr);

  // "添加到书签(&A)" in the catalog menu: flags the current entry; the list follows when shown.
  void addFromCatalog();
  // "添加到书签(&A)" in the editor menu and "SQ": flags and lists the current entry unless it
  // is bookmarked already.
  void addFromEditor();
  // Showing the tab: the list refilled from the flags, in catalog order.
  void refresh();
  // A click on a listed title: that entry is shown.
  void choose(int row);
  // "删除书签" on a row: the bookmark goes; returns the row selected next (-1 when the list is
  // empty; nothing happens for a row that is not listed).
  int remove(int row);

  const QStringList& titles() const { return titles_; }
  const QList<int>& positions() const { return positions_; }
  // Bookmarks changed since the book was opened (the book's own mark says: since it was saved).
  bool changedSinceOpened() const { return changedSinceOpened_; }

  // The side file of the open book; empty unless it was read from an executable book.
  std::filesystem::path sideFile() const;
  // Leaving a book from an executable book that has no other change: its bookmarks are written
  // to the side file, or the file removed when none are left.
  void keepSideFile();

 signals:
  // The list was refilled or an item added or removed.
  void listChanged();

 private:
  void bookOpened();
  void markChanged();

  session::Session& session_;
  QStringList titles_;
  QList<int> positions_;
  bool changedSinceOpened_ = false;
};

}  // namespace mzws::navigate
