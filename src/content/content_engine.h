#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace mzws::platform {
class RichTextEdit;
}

namespace mzws::session {
class Session;
}

namespace mzws::store {
class CatalogEntry;
class EntryData;
}  // namespace mzws::store

namespace mzws::content {

class ContentArea;
class LaunchTable;
class NavigationCycle;
class TempNames;
class TextExtractor;

// The display dispatch: unpacks the entry that becomes current and shows it in the text pane
// or the web pane of the content area, launches help files and programs through the desktop,
// and hands entries' text to the hidden buffers. Shows every entry the session asks for
// (Session::showEntryRequested).
class ContentEngine : public QObject {
  Q_OBJECT

 public:
  // gettxtdata modes: show the entry, its text into the export buffer, into the search buffer.
  static constexpr int kShowMode = 0;
  static constexpr int kExportMode = 1;
  static constexpr int kSearchMode = 5;

  // The session and the area must outlive the engine.
  ContentEngine(session::Session& session, ContentArea& area, QObject* parent = nullptr);
  ~ContentEngine() override;

  // Makes the entry at position current and shows it, with its link table in the link buffer;
  // nothing when the catalog is empty.
  void getdata(int position);
  // The dispatcher. Mode 0 shows the entry; mode 1 loads a kind-0 entry's text into the export
  // buffer; mode 5 loads searchable text into the search buffer, or unpacks a web archive
  // without text copy and sends the hidden search view to "about:blank". False when the entry
  // could not be read (its message was shown or is on its way).
  bool gettxtdata(int position, int mode);

  // The view toggle's click: swaps the text pane and the web pane while the editor is writable.
  void toggleView();
  // "chm、exe文件另存为": copies the help file or program last unpacked to a chosen file.
  void saveLaunchFileAs();
  // End of the run: removes the run's temporary files, the stores and the run folder.
  void deleteallfile();

  // Whether the catalog tab is the active side tab (the editor becomes writable only then).
  void setCatalogTabActive(bool active) { catalogTabActive_ = active; }

  NavigationCycle& cycle() { return *cycle_; }
  TextExtractor& extractor() { return *extractor_; }
  TempNames& names() { return *names_; }
  LaunchTable& launches() { return *launches_; }
  // The hidden buffer holding the current entry's link table as plain text.
  platform::RichTextEdit& linkBuffer() { return *linkBuffer_; }
  // Whether the open book may run a file (name) for the entry at position: the reader is
  // asked once per book, and the answer holds for its help files, programs and the programs
  // its links start. program names the file a program rather than a help file.
  bool mayRun(const QString& name, int position, bool program);
  // Full path of the help file or program last unpacked.
  const QString& copyPath() const { return copyPath_; }

 signals:
  // A text entry was shown while the catalog tab is active: the catalog takes the focus back.
  void catalogFocusRequested();

 private:
  void showEntry(int position, int& stage);
  void giveUp(const QString& message);
  void showText(const store::CatalogEntry& entry, const std::string& text);
  void showInWeb(int position, const QString& file);
  void addReaderScripts(const QString& file, const store::CatalogEntry& entry);
  // Starts the help file or program of the entry at position, when the reader lets the book
  // run its files.
  void launch(const QString& file, bool reuse, int position);
  void loadLinkTable(int position);

  session::Session& session_;
  ContentArea& area_;
  std::unique_ptr<TempNames> names_;
  std::unique_ptr<LaunchTable> launches_;
  NavigationCycle* cycle_;
  TextExtractor* extractor_;
  std::unique_ptr<platform::RichTextEdit> linkBuffer_;
  QString copyPath_;
  std::optional<bool> runAnswer_;  // whether the open book's files may run, once asked
  QStringList notRun_;             // files unpacked but not run, removed at the end of the run
  int lastPicture_ = -1;
  bool catalogTabActive_ = true;
};

}  // namespace mzws::content
