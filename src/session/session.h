#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <filesystem>
#include <memory>

#include "platform/desktop.h"
#include "platform/prompter.h"
#include "session/software_options.h"
#include "store/book.h"
#include "store/work_folder.h"

namespace mzws::session {

class DeferredNotice;

// Which face of the content area is in front.
enum class View { Text, Web };

// State the whole display shares (current page file, view in front, catalog clicks, the web
// view's phase); the controllers read and write it.
struct DisplayState {
  View view = View::Text;
  QString currentPageFile;
  QString previousPageFile;
  bool catalogClicksEnabled = true;
  int browserPhase = 0;  // 0 showing, 1 open the page after blank, 3 new blank, 10 conversion
  int afterLoad = 0;     // action performed when the next document completes
  bool firstLoad = true;
  bool textChanged = false;  // the editor's text-changed mark
  bool loading = false;      // a book is being read: selection changes are ignored
  bool startingUp = false;   // the start-up flag
};

// The state one run shares: the open book, the work folder and its stores, the display state
// and the services. Features ask each other for work through its signals.
class Session : public QObject {
  Q_OBJECT

 public:
  Session(std::filesystem::path workRoot, platform::Prompter& prompter, platform::Desktop& desktop,
          QObject* parent = nullptr);
  ~Session() override;

  store::WorkFolder& work() { return *work_; }
  store::Book& book() { return *book_; }
  const store::Book& book() const { return *book_; }
  DisplayState& display() { return display_; }
  platform::Prompter& prompter() { return prompter_; }
  platform::Desktop& desktop() { return desktop_; }
  DeferredNotice& notices() { return *notices_; }
  // The software settings' options in force for this run.
  SoftwareOptions& options() { return options_; }

  // The program's own executable (the source of executable books and the help book).
  std::filesystem::path programPath() const;
  // The folder of the program's settings and files: $MZWS_HOME, else $XDG_DATA_HOME/mzws.
  static std::filesystem::path programFolder();
  // The reading-notes folder: $MZWS_HOME/读书笔记, else ~/读书笔记.
  static std::filesystem::path notesFolder();

  // Code page 936 to display text and back.
  static QString fromBook(const std::string& cp936);
  static std::string toBook(const QString& text);

 signals:
  // The book is about to be replaced: views drop what they hold of the old catalog.
  void bookAboutToBeReplaced();
  // The book was replaced (opened or reset); the catalog and every view must follow.
  void bookReplaced();
  // The catalog's structure or titles changed.
  void catalogChanged();
  // The entry at position became current.
  void currentEntryChanged(int position);
  // A feature asks the content area to show the entry at position.
  void showEntryRequested(int position);
  // A reader went to the entry at position from a list (bookmarks, search results, the index);
  // once it is current it joins the visited entries, as a catalog click does.
  void entryChosen(int position);
  // The book's changed state moved (captions follow it).
  void bookStateChanged();
  // Catalog clicks were blocked (a page is loading) or allowed again.
  void catalogClicksChanged(bool enabled);
  // The software default text format changed; the settings file must be written at once.
  void softwareDefaultsChanged();
  // The book was locked or unlocked: the editor, the editing panels and commands follow.
  void lockChanged();
  // "输入修改密码(&I)" from a menu of a locked book: the modify-password prompt opens.
  void modifyPasswordRequested();
  // "添加到书签(&A)": the current entry is bookmarked, and listed at once when fromEditor.
  void bookmarkRequested(bool fromEditor);
  // "属性(&S)" or "目录属性": the entry properties dialog opens for the current entry.
  void entryPropertiesRequested();
  // A reader clicked a link of a shown page that stays in the book: "http:ml-" + a title or
  // "http:zs-" + an annotation name, raw as the page wrote it. The hyperlinks follow it.
  void pageLinkClicked(const QString& raw);
  // An annotation link was clicked: the annotation of that name pops up near globalPos.
  void annotationRequested(const QString& name, const QPoint& globalPos);

 private:
  std::unique_ptr<store::WorkFolder> work_;
  std::unique_ptr<store::Book> book_;
  DisplayState display_;
  SoftwareOptions options_;
  platform::Prompter& prompter_;
  platform::Desktop& desktop_;
  std::unique_ptr<DeferredNotice> notices_;
};

}  // namespace mzws::session
