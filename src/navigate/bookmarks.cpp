#include "navigate/bookmarks.h"

#include "navigate/bookmark_file.h"
#include "session/session.h"

namespace mzws::navigate {

Bookmarks::Bookmarks(session::Session& session, QObject* parent)
    : QObject(parent), session_(session) {
  connect(&session_, &session::Session::bookReplaced, this, &Bookmarks::bookOpened);
  // Positions follow the entries when the catalog is reshaped.
  connect(&session_, &session::Session::catalogChanged, this, &Bookmarks::refresh);
  connect(&session_, &session::Session::bookmarkRequested, this,
          [this](bool fromEditor) { fromEditor ? addFromEditor() : addFromCatalog(); });
}

void Bookmarks::bookOpened() {
  changedSinceOpened_ = false;
  const std::filesystem::path file = sideFile();
  if (!file.empty()) BookmarkFile::load(file, session_.book());
  refresh();
}

void Bookmarks::markChanged() {
  session_.book().bookmarksChanged = true;
  changedSinceOpened_ = true;
}

void Bookmarks::addFromCatalog() {
  store::Book& book = session_.book();
  const int p = book.currentEntry;
  if (book.catalog.empty() || p < 0 || p >= book.catalog.size()) return;
  book.catalog.entry(p).setBookmarked(true);
  markChanged();
}

void Bookmarks::addFromEditor() {
  store::Book& book = session_.book();
  const int p = book.currentEntry;
  if (book.catalog.empty() || p < 0 || p >= book.catalog.size()) return;
  if (book.catalog.entry(p).bookmarked()) return;
  book.catalog.entry(p).setBookmarked(true);
  titles_ << session::Session::fromBook(book.catalog.title(p));
  positions_ << p;
  markChanged();
  emit listChanged();
}

void Bookmarks::refresh() {
  const store::Book& book = session_.book();
  titles_.clear();
  positions_.clear();
  for (int p : BookmarkFile::flagged(book)) {
    titles_ << session::Session::fromBook(book.catalog.title(p));
    positions_ << p;
  }
  emit listChanged();
}

void Bookmarks::choose(int row) {
  if (row < 0 || row >= positions_.size()) return;
  const int p = positions_.at(row);
  if (p < 0 || p >= session_.book().catalog.size()) return;
  emit session_.showEntryRequested(p);
  emit session_.entryChosen(p);
}

int Bookmarks::remove(int row) {
  if (row < 0 || row >= positions_.size()) return -1;
  store::Book& book = session_.book();
  const int p = positions_.at(row);
  titles_.removeAt(row);
  positions_.removeAt(row);
  if (p >= 0 && p < book.catalog.size()) book.catalog.entry(p).setBookmarked(false);
  markChanged();
  emit listChanged();
  if (positions_.isEmpty()) return -1;
  return row < positions_.size() ? row : row - 1;
}

std::filesystem::path Bookmarks::sideFile() const {
  const store::Book& book = session_.book();
  if (!book.fromExecutable || !book.source) return {};
  return BookmarkFile::pathFor(book.sourcePath());
}

void Bookmarks::keepSideFile() {
  const store::Book& book = session_.book();
  // Other unsaved changes go through the save question; a saved copy carries its own flags.
  if (book.state != 3) return;
  const std::filesystem::path file = sideFile();
  if (file.empty()) return;
  BookmarkFile::keep(file, book, changedSinceOpened_);
  changedSinceOpened_ = false;
}

}  // namespace mzws::navigate
