#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

#include "store/book_writer.h"
#include "store/window_state.h"

namespace mzws::session {
class Session;
}
namespace mzws::content {
class ContentArea;
class ContentEngine;
class RichTextContent;
}  // namespace mzws::content

namespace mzws::app {

class BookOpener;

// Saving in the window: "新建(&N)", "保存(&S)" and "另存为(&A)" with their dialogs, backups and
// messages, and the questions asked before the book is left (closing, opening another, new).
// Nothing the user typed is dropped unless they answered No to storing it.
class BookSaver : public QObject {
  Q_OBJECT

 public:
  // The content area, engine and opener must outlive the saver.
  BookSaver(session::Session& session, content::RichTextContent& content,
            content::ContentArea& area, content::ContentEngine& engine, BookOpener& opener,
            QObject* parent = nullptr);
  ~BookSaver() override;

  // Writes the bookmark side file of a book carried by an executable (kept when it is left).
  using BookmarkKeeper = std::function<void()>;
  void setBookmarkKeeper(BookmarkKeeper keeper) { bookmarkKeeper_ = std::move(keeper); }
  // What the window shows, saved with the book (its records are kept as they are without).
  using WindowSource = std::function<store::WindowState()>;
  void setWindowSource(WindowSource source) { windowSource_ = std::move(source); }

  // "新建(&N)": settles the current book, then starts an empty one.
  void newCommand();
  // "保存(&S)": true when the book is on disk afterwards (written, or nothing to write).
  bool saveCommand();
  // "另存为(&A)": true when the book was written to a chosen file.
  bool saveAsCommand();

  // Before the main window closes: the edit and save questions; false keeps the window open.
  bool settleBeforeClosing();
  // Before "打开(&O)" leaves the book; false stops the command.
  bool settleBeforeOpening();
  // Before a recent book replaces this one (a Yes/No question naming the book).
  bool settleBeforeOpeningRecent();
  // The system ends the run: the bookmarks of an otherwise unchanged book are kept as on a
  // close; nothing is asked or shown, and other unsaved changes are not saved.
  void settleWithoutAsking();

  // Empties the book and the display: an empty new book, captioned title + "-无标题".
  void resetToNewBook();

  // "<path less a four-character extension>#.bak".
  static std::filesystem::path backupPath(const std::filesystem::path& book);

 signals:
  // The window's caption follows a save or a reset.
  void captionChanged(const QString& caption);
  // The book was written to path and now belongs to it.
  void bookSaved(const QString& path);

 private:
  enum class Leaving { Close, Open, OpenRecent, New };
  bool settle(Leaving leaving);
  // Asks about the current entry's unsaved edits; false when the user declined to store them.
  bool offerPendingEdits();
  // Keeps changed bookmarks of an otherwise unchanged book when it is left; a failure is shown
  // unless quiet.
  void keepBookmarks(Leaving leaving, bool quiet = false);
  bool save(bool storeEdits);
  bool saveAs(bool storeEdits);
  QString askTarget(const QString& title);
  bool makeBackup();
  // Writes the book to target (asking for another file when it is read-only).
  bool write(std::filesystem::path target, store::SaveMode mode);
  bool refusedAfterDataError(const std::filesystem::path& target) const;
  // Rewrites the entry records in place; a failure is shown unless quiet.
  void quickRewrite(bool quiet);
  void silentSave();
  // Puts what the window shows into the book's records before they are written.
  void takeWindow();
  void showError(const std::exception& error);
  QString bookName() const;
  QString dialogFolder() const;

  session::Session& session_;
  content::RichTextContent& content_;
  content::ContentArea& area_;
  content::ContentEngine& engine_;
  BookOpener& opener_;
  BookmarkKeeper bookmarkKeeper_;
  WindowSource windowSource_;
};

}  // namespace mzws::app
