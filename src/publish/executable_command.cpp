#include "publish/executable_command.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "content/rich_text_content.h"
#include "session/session.h"
#include "store/book_writer.h"
#include "store/error.h"
#include "store/executable_builder.h"
#include "store/program_blocks.h"

namespace mzws::publish {
namespace fs = std::filesystem;

namespace {

using Answer = platform::Prompter::Answer;
using Buttons = platform::Prompter::Buttons;

QString fromPath(const fs::path& path) { return QString::fromStdString(path.string()); }

// The "drive" the messages name: Linux paths have none, so the root they start from.
QString driveOf(const fs::path& path) {
  const fs::path root = fs::absolute(path).root_path();
  return fromPath(root);
}

class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

ExecutableCommand::ExecutableCommand(session::Session& session, content::RichTextContent& content,
                                     QObject* parent)
    : QObject(parent), session_(session), content_(content), program_(session.programPath()) {}

void ExecutableCommand::takeWindow() {
  store::Book& book = session_.book();
  if (windowSource_) windowSource_().writeTo(book.header, book.settings);
}

QString ExecutableCommand::title() const { return title_ ? title_() : QStringLiteral("墨舟文书"); }

fs::path ExecutableCommand::copyPathFor(const fs::path& program) {
  std::string path = program.string();
  // Our program has no ".exe"; the copy then gets the extension added.
  if (path.size() >= 4 && QString::fromStdString(path.substr(path.size() - 4))
                                  .compare(QStringLiteral(".exe"), Qt::CaseInsensitive) == 0)
    path.resize(path.size() - 4);
  return path + ".mws";
}

fs::path ExecutableCommand::sourceProgram() const {
  if (session_.book().openMode == store::OpenMode::Browse) {
    std::error_code ec;
    for (const fs::path& reader :
         {program_.parent_path() / "mwsexe.exs", session::Session::programFolder() / "mwsexe.exs"})
      if (fs::is_regular_file(reader, ec)) return reader;
  }
  return store::publishingProgram(program_);
}

bool ExecutableCommand::isProgram(const QString& chosen) const {
  const QString own = QFileInfo(fromPath(program_)).absoluteFilePath();
  if (QFileInfo(chosen).absoluteFilePath().compare(own, Qt::CaseInsensitive) == 0) return true;
  std::error_code ec;
  return fs::equivalent(chosen.toStdString(), program_, ec);
}

void ExecutableCommand::makeExecutable() {
  platform::Prompter& prompter = session_.prompter();
  if (session_.book().catalog.empty()) {
    prompter.message(QStringLiteral("没有数据可保存!"));
    return;
  }
  // The dialog starts beside the book, where an author looks for what is made of it.
  const fs::path& book = session_.book().bookPath;
  const QString folder = book.empty() ? QString() : fromPath(book.parent_path());
  for (;;) {
    const QString chosen = platform::saveFileWithExtension(
        prompter, QStringLiteral("保存成可执行文件"), QStringLiteral("可执行文件(*.exe)|*.exe"),
        folder, QString(), QStringLiteral(".exe"));
    if (chosen.isEmpty()) return;
    if (isProgram(chosen)) {
      if (prompter.question(QStringLiteral("不能生成应用程序本身，是否保存成该文件副本(.mws)?"),
                            Buttons::YesNo) == Answer::Yes)
        saveCopy(copyPathFor(chosen.toStdString()));
      return;
    }
    if (saveexefile(sourceProgram(), chosen.toStdString()) != Result::ReadOnly) return;
  }
}

void ExecutableCommand::saveCopy(const fs::path& copy) {
  platform::Prompter& prompter = session_.prompter();
  if (!platform::mayReplace(prompter, fromPath(copy))) return;
  content_.storePendingEdits();
  store::Book& book = session_.book();
  try {
    BusyCursor busy;
    takeWindow();
    if (!store::BookWriter(book).savefile1(copy, store::SaveMode::SaveAs)) return;
  } catch (const Error& e) {
    prompter.message(session::Session::fromBook(
        e.systemMessage().empty() ? stageMessage(20, e.what()) : e.systemMessage()));
    return;
  } catch (const std::exception& e) {
    prompter.message(session::Session::fromBook(stageMessage(20, e.what())));
    return;
  }
  book.dataError = false;
  emit session_.bookStateChanged();
  emit captionChanged(title() + QStringLiteral("-") + fromPath(copy));
  emit bookSaved(fromPath(copy));
}

ExecutableCommand::Result ExecutableCommand::saveexefile(fs::path source,
                                                         const fs::path& destination,
                                                         std::int64_t slot) {
  platform::Prompter& prompter = session_.prompter();
  if (store::isReadOnlyFile(destination)) {
    prompter.message(QStringLiteral("该文件的属性是只读或不可写！请另存一文件!"));
    return Result::ReadOnly;
  }
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) source = store::publishingProgram(program_);
  content_.storePendingEdits();
  store::Book& book = session_.book();
  store::ExecutableBuilder builder(book);
  try {
    BusyCursor busy;
    takeWindow();
    builder.saveexefile(source, destination, slot);
  } catch (const Error& e) {
    if (e.kind() == ErrorKind::Refused && store::isReadOnlyFile(destination)) {
      prompter.message(QStringLiteral("该文件的属性是只读或不可写！请另存一文件!"));
      return Result::ReadOnly;
    }
    using Step = store::ExecutableBuilder::Step;
    if (e.kind() == ErrorKind::Io && builder.step() != Step::Book) {
      prompter.message(builder.step() == Step::Destination
                           ? driveOf(destination) + QStringLiteral("盘空间不足!!!或文件已打开")
                           : driveOf(source) + QStringLiteral("盘空间不足!或文件已打开!"));
    } else {
      prompter.message(session::Session::fromBook(
          e.systemMessage().empty() ? stageMessage(20, e.what()) : e.systemMessage()));
    }
    return Result::Failed;
  } catch (const std::exception& e) {
    prompter.message(session::Session::fromBook(stageMessage(20, e.what())));
    return Result::Failed;
  }
  emit built(fromPath(destination), fromPath(source));
  return Result::Built;
}

}  // namespace mzws::publish
