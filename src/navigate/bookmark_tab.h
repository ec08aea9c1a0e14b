#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace mzws::navigate {

class Bookmarks;

// The side tab "书签": the bookmarked titles and "删除书签". A click on a title shows its entry.
class BookmarkTab : public QWidget {
  Q_OBJECT

 public:
  BookmarkTab(Bookmarks& bookmarks, QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }
  QPushButton* removeButton() const { return remove_; }

 private:
  void fill();
  void removeSelected();

  Bookmarks& bookmarks_;
  QListWidget* list_;
  QPushButton* remove_;
};

}  // namespace mzws::navigate
