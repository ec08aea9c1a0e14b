#pragma once

#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>

#include "app/command_line.h"

namespace mzws::session {
class Session;
}

namespace mzws::app {

class BookOpener;

// The start-up sequence: the folders of the run, then what to open (a book named on the
// command line, the help book or the book carried by the program, or nothing), and the
// end-of-run clean-up.
class StartUp : public QObject {
  Q_OBJECT

 public:
  // What the sequence decided for the windows.
  struct Outcome {
    bool closeform = false;      // the program ends at once
    bool showMainWindow = true;  // false while the password prompt window waits
    bool showFloatingWindow = true;
  };

  // programPath is the program's own executable, whose slots carry the help book and a book.
  StartUp(session::Session& session, BookOpener& opener, std::filesystem::path programPath,
          QObject* parent = nullptr);

  // Runs the sequence for the arguments after the program's name.
  Outcome run(const QStringList& arguments);

  // The end of the run: removes the run's files (the content engine's clean-up when set).
  void setCleanUp(std::function<void()> cleanUp) { cleanUp_ = std::move(cleanUp); }
  void endOfRun();

  const CommandLine& commandLine() const { return commandLine_; }

 private:
  void makeFolders();
  // Each returns false when the program must end.
  bool openNamedBook();
  bool openHelpBook();
  void openOwnBook();

  session::Session& session_;
  BookOpener& opener_;
  std::filesystem::path programPath_;
  CommandLine commandLine_;
  std::function<void()> cleanUp_;
  bool cleaned_ = false;
};

}  // namespace mzws::app
