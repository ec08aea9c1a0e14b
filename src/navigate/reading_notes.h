#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>

class QWidget;

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

class NotesPanel;

// Reading notes: the reader's own text about a book, kept outside it in the notes folder in a
// file named by the book's reading-notes name, plain code page 936 text with CR LF lines.
class ReadingNotes : public QObject {
  Q_OBJECT

 public:
  // The panel is laid over host, the main window.
  ReadingNotes(session::Session& session, QWidget* host, QObject* parent = nullptr);
  ~ReadingNotes() override;

  // "读书笔记" ("BJ"): loads the notes file when there is one (the box keeps its text
  // otherwise) and shows the panel.
  void open();
  // "保存": writes the box's text to the notes file, replacing it, and hides the panel. A file
  // that cannot be written is reported, and the panel stays with the text.
  void save();
  // "关闭": hides the panel without saving.
  void close();

  // The open book's notes file: the notes folder followed by its reading-notes name.
  std::filesystem::path notesFile() const;

  NotesPanel& panel() const { return *panel_; }

 private:
  session::Session& session_;
  QPointer<QWidget> host_;
  NotesPanel* panel_;  // owned by the host
};

}  // namespace mzws::navigate
