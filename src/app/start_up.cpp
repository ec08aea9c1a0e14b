#include "app/start_up.h"

#include <QFileInfo>
#include <optional>

#include "app/book_opener.h"
#include "session/session.h"
#include "store/error.h"
#include "store/exe_slots.h"

namespace mzws::app {
namespace {

namespace fs = std::filesystem;

// Whether the program's own executable carries a book in the slot (then span says where), or
// carries one that cannot be found in it.
enum class Carried { None, Found, Damaged };

Carried carriedIn(const fs::path& program, std::int64_t slot, std::optional<store::Span>& span) {
  try {
    span = store::readBookSlot(store::InFile(program), slot);
    return span ? Carried::Found : Carried::None;
  } catch (const std::exception&) {
    span.reset();
    return Carried::Damaged;
  }
}

// The slot of the program's own executable; nothing when it is empty or cannot be read.
std::optional<store::Span> ownSlot(const fs::path& program, std::int64_t slot) {
  std::optional<store::Span> span;
  carriedIn(program, slot, span);
  return span;
}

void removeQuietly(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

}  // namespace

StartUp::StartUp(session::Session& session, BookOpener& opener, fs::path programPath,
                 QObject* parent)
    : QObject(parent), session_(session), opener_(opener), programPath_(std::move(programPath)) {}

void StartUp::makeFolders() {
  // The work folder exists with the session; the notes and program folders are made here.
  std::error_code ec;
  fs::create_directories(session::Session::notesFolder(), ec);
  fs::create_directories(session::Session::programFolder(), ec);
}

StartUp::Outcome StartUp::run(const QStringList& arguments) {
  session::DisplayState& display = session_.display();
  display.startingUp = true;
  Outcome outcome;
  makeFolders();

  commandLine_ = CommandLine::parse(arguments);
  bool keepGoing = true;
  switch (commandLine_.meaning()) {
    case CommandLine::Meaning::Book:
      keepGoing = openNamedBook();
      break;
    case CommandLine::Meaning::HelpBook:
      keepGoing = openHelpBook();
      break;
    case CommandLine::Meaning::OwnBook:
    case CommandLine::Meaning::Nothing:
      openOwnBook();
      break;
  }
  removeQuietly(session_.work().file("墨舟文书帮助.mws"));

  if (!keepGoing) {
    outcome.closeform = true;
    outcome.showMainWindow = false;
    outcome.showFloatingWindow = false;
  } else {
    const bool prompt = opener_.promptUp();
    outcome.showMainWindow = !prompt;
    outcome.showFloatingWindow = !prompt && session_.book().openMode == store::OpenMode::Normal &&
                                 opener_.look().floatingWindowShown;
  }
  display.startingUp = false;
  return outcome;
}

bool StartUp::openNamedBook() {
  const QString path = commandLine_.bookPath();
  if (!QFileInfo(path).isFile()) {
    session_.prompter().message(QStringLiteral("打开的文件不存在") + path);
    return false;
  }
  // The caption and the dialogs show where the book is, whatever folder the program started in.
  const QFileInfo file(path);
  opener_.setFolder(file.absolutePath());
  opener_.setEntryTitle(commandLine_.entryTitle());
  opener_.openFile(file.absoluteFilePath().toStdString(), true);
  return true;
}

bool StartUp::openHelpBook() {
  std::optional<store::Span> slot;
  switch (carriedIn(programPath_, store::kHelpSlot, slot)) {
    case Carried::None:
      // A program built without its help book (a plain build) has nothing damaged.
      session_.prompter().message(QStringLiteral("没有找到帮助文件!"));
      return false;
    case Carried::Damaged:
      session_.prompter().message(QStringLiteral("帮助文件已损坏!"));
      return false;
    case Carried::Found:
      break;
  }
  store::OpenOptions options;
  options.skipChecks = true;
  opener_.setEntryTitle(commandLine_.entryTitle());
  opener_.openmwsfile({programPath_, slot->offset, true}, true, options);
  return true;
}

void StartUp::openOwnBook() {
  const std::optional<store::Span> slot = ownSlot(programPath_, store::kBookSlot);
  if (slot) {
    opener_.setEntryTitle(commandLine_.entryTitle());
    opener_.openmwsfile({programPath_, slot->offset, true}, true);
  } else {
    opener_.showNewBook();
  }
  removeQuietly(session_.work().file("openinif.mws"));
}

void StartUp::endOfRun() {
  if (cleaned_) return;
  cleaned_ = true;
  if (cleanUp_)
    cleanUp_();
  else
    session_.work().deleteallfile();
}

}  // namespace mzws::app
