#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

#include "store/window_state.h"

namespace mzws::session {
class Session;
}
namespace mzws::content {
class RichTextContent;
}

namespace mzws::publish {

// "生成可执行文件(&M)" and the tool-bar button "Exe": publishes the open book as a copy of the
// program with the book appended, with the questions and messages of the command.
class ExecutableCommand : public QObject {
  Q_OBJECT

 public:
  // How one build ended.
  enum class Result { Built, ReadOnly, Failed };

  // The editor's unsaved text is stored through content before a build.
  ExecutableCommand(session::Session& session, content::RichTextContent& content,
                    QObject* parent = nullptr);

  // The running program (the session's program until set; tests use their own).
  void setProgramPath(std::filesystem::path path) { program_ = std::move(path); }
  const std::filesystem::path& programPath() const { return program_; }
  // Where the book title of captions comes from.
  void setTitleSource(std::function<QString()> title) { title_ = std::move(title); }
  // What the window shows, written into the book's records before it is published or saved.
  void setWindowSource(std::function<store::WindowState()> source) {
    windowSource_ = std::move(source);
  }

  // The command: asks for the destination and builds, or saves a ".mws" copy when the
  // destination is the running program.
  void makeExecutable();
  // Builds the executable book at destination from source; a missing source is replaced by
  // the running program. ReadOnly when the destination may not be written (already told).
  Result saveexefile(std::filesystem::path source, const std::filesystem::path& destination,
                     std::int64_t slot = 940);
  // The program the open book is built from: the reader build "mwsexe.exs" beside the program
  // (or in the program folder) for a browse-mode book when it exists, else the program, or the
  // distributed program beside it when the program itself carries no help book.
  std::filesystem::path sourceProgram() const;
  // The ".mws" copy offered for the running program's own path.
  static std::filesystem::path copyPathFor(const std::filesystem::path& program);

 signals:
  // The ".mws" copy was saved and the book now belongs to it.
  void captionChanged(const QString& caption);
  void bookSaved(const QString& path);
  // The executable book was built at destination from program.
  void built(const QString& destination, const QString& program);

 private:
  bool isProgram(const QString& chosen) const;
  void saveCopy(const std::filesystem::path& copy);
  QString title() const;
  void takeWindow();

  session::Session& session_;
  content::RichTextContent& content_;
  std::filesystem::path program_;
  std::function<QString()> title_;
  std::function<store::WindowState()> windowSource_;
};

}  // namespace mzws::publish
