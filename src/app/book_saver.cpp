#include "app/book_saver.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "app/book_look.h"
#include "app/book_opener.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/navigation_cycle.h"
#include "content/rich_text_content.h"
#include "platform/rich_text_edit.h"
#include "session/session.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/replacing_file.h"

namespace mzws::app {
namespace fs = std::filesystem;

namespace {

using Answer = platform::Prompter::Answer;
using Buttons = platform::Prompter::Buttons;

const QString kFilter = QStringLiteral("墨舟格式文件(*.mws)|*.mws");
// The writer's counter starts here; a backup that fails stops the save at its first step.
constexpr int kFirstWriterStage = 20;

// The hourglass while a book is written.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

QString fromPath(const fs::path& path) { return QString::fromStdString(path.string()); }

bool sameFile(const fs::path& a, const fs::path& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

BookSaver::BookSaver(session::Session& session, content::RichTextContent& content,
                     content::ContentArea& area, content::ContentEngine& engine, BookOpener& opener,
                     QObject* parent)
    : QObject(parent),
      session_(session),
      content_(content),
      area_(area),
      engine_(engine),
      opener_(opener) {}

BookSaver::~BookSaver() = default;

fs::path BookSaver::backupPath(const fs::path& book) {
  const std::string name = book.filename().string();
  std::string path = book.string();
  // Only an extension is cut, never a part of the folder or a name without one.
  if (name.size() > 4 && name[name.size() - 4] == '.') path.resize(path.size() - 4);
  return path + "#.bak";
}

QString BookSaver::bookName() const {
  const fs::path& path = session_.book().bookPath;
  return path.empty() ? QStringLiteral("无标题") : fromPath(path);
}

QString BookSaver::dialogFolder() const {
  const fs::path& path = session_.book().bookPath;
  if (!path.empty()) return QFileInfo(fromPath(path)).absolutePath();
  return opener_.folder();
}

void BookSaver::showError(const std::exception& error) {
  const auto* e = dynamic_cast<const Error*>(&error);
  const std::string message = e && !e->systemMessage().empty()
                                  ? e->systemMessage()
                                  : stageMessage(kFirstWriterStage, error.what());
  session_.prompter().message(session::Session::fromBook(message));
}

// ---- the three commands ----

void BookSaver::newCommand() {
  if (settle(Leaving::New)) resetToNewBook();
}

bool BookSaver::saveCommand() { return save(true); }

bool BookSaver::saveAsCommand() { return saveAs(true); }

bool BookSaver::save(bool storeEdits) {
  store::Book& book = session_.book();
  if (book.dataError) {
    session_.prompter().message(QStringLiteral("数据出错不能进保存，请另存为!"));
    return false;
  }
  if (book.catalog.empty()) {
    session_.prompter().message(QStringLiteral("没数据可保存!"));
    return false;
  }
  if (storeEdits) content_.storePendingEdits();
  if (book.state == 1 || book.state == 3) return true;
  if (book.state == 0 || book.bookPath.empty()) {
    if (book.catalog.empty()) {
      session_.prompter().message(QStringLiteral("没数据可保存，请先导入数据!"));
      return false;
    }
    const QString target = askTarget(QStringLiteral("保存文件"));
    if (target.isEmpty()) return false;
    return write(target.toStdString(), store::SaveMode::Save);
  }
  if (session_.options().backupOnSave && !makeBackup()) return false;
  return write(book.bookPath, store::SaveMode::Save);
}

bool BookSaver::saveAs(bool storeEdits) {
  if (session_.book().catalog.empty()) {
    session_.prompter().message(QStringLiteral("没数据可保存!"));
    return false;
  }
  if (storeEdits) content_.storePendingEdits();
  const QString target = askTarget(QStringLiteral("文件另存为"));
  if (target.isEmpty()) return false;
  return write(target.toStdString(), store::SaveMode::SaveAs);
}

QString BookSaver::askTarget(const QString& title) {
  const fs::path& path = session_.book().bookPath;
  const QString name = path.empty() ? QString() : fromPath(path.filename());
  return platform::saveFileWithExtension(session_.prompter(), title, kFilter, dialogFolder(), name,
                                         QStringLiteral(".mws"));
}

bool BookSaver::makeBackup() {
  const fs::path& book = session_.book().bookPath;
  std::error_code ec;
  if (!fs::is_regular_file(book, ec)) return true;
  const fs::path backup = backupPath(book);
  try {
    // A link planted at the backup's name is replaced, never followed.
    store::ReplacingFile copy(backup, store::ReplacingFile::Links::Replace);
    copy.takeModeOf(book);
    const store::InFile from(book);
    copy.out().copyFrom(from, 0, from.size());
    copy.commit();
    return true;
  } catch (const std::exception& e) {
    session_.prompter().message(session::Session::fromBook(
        stageMessage(kFirstWriterStage, "cannot back up to " + backup.string() + ": " + e.what())));
    return false;
  }
}

bool BookSaver::refusedAfterDataError(const fs::path& target) const {
  const store::Book& book = session_.book();
  return book.dataError && (sameFile(target, book.bookPath) || sameFile(target, book.sourcePath()));
}

bool BookSaver::write(fs::path target, store::SaveMode mode) {
  store::Book& book = session_.book();
  for (;;) {
    // What was read of a damaged book must not replace the file it came from.
    if (refusedAfterDataError(target)) {
      session_.prompter().message(QStringLiteral("数据出错不能进保存，请另存为!"));
      return false;
    }
    try {
      bool written = false;
      {
        BusyCursor busy;
        takeWindow();
        written = store::BookWriter(book).savefile1(target, mode);
      }
      // A locked book is never written; there is nothing more to do for it.
      if (!written) return true;
    } catch (const Error& e) {
      showError(e);
      if (e.kind() != ErrorKind::Refused || !store::isReadOnlyFile(target)) return false;
      const QString other = askTarget(QStringLiteral("文件另存为"));
      if (other.isEmpty()) return false;
      target = other.toStdString();
      mode = store::SaveMode::SaveAs;
      continue;
    } catch (const std::exception& e) {
      showError(e);
      return false;
    }
    // The book now is exactly what the new file holds.
    book.dataError = false;
    emit session_.bookStateChanged();
    const QString path = fromPath(book.bookPath);
    const BookLook look = BookLook::forBook(book, opener_.title(), {});
    if (look.noticeLine.isEmpty())
      emit captionChanged(opener_.title() + QStringLiteral("-") + path);
    emit bookSaved(path);
    return true;
  }
}

// ---- leaving the book ----

bool BookSaver::settleBeforeClosing() { return settle(Leaving::Close); }

bool BookSaver::settleBeforeOpening() { return settle(Leaving::Open); }

bool BookSaver::settleBeforeOpeningRecent() { return settle(Leaving::OpenRecent); }

void BookSaver::settleWithoutAsking() {
  const store::Book& book = session_.book();
  if (!book.catalog.empty() && (book.state == 1 || book.state == 3))
    keepBookmarks(Leaving::Close, true);
}

bool BookSaver::offerPendingEdits() {
  if (!content_.hasUnsavedEdits()) return true;
  const store::Book& book = session_.book();
  bool store = session_.options().saveEditsWithoutAsking;
  if (!store) {
    const int p = book.currentEntry;
    const QString title = p >= 0 && p < book.catalog.size()
                              ? session::Session::fromBook(book.catalog.title(p))
                              : QString();
    store = session_.prompter().question(
                QStringLiteral("目录:\"") + title + QStringLiteral("\"的内容已修改，是否保存?"),
                Buttons::YesNo) == Answer::Yes;
  }
  if (store) content_.storePendingEdits();
  return store;
}

bool BookSaver::settle(Leaving leaving) {
  store::Book& book = session_.book();
  if (book.catalog.empty()) return true;
  // Edits the user declined stay in the editor (a Cancel below keeps them) but are not saved.
  const bool storeEdits = offerPendingEdits();
  if (book.state == 1 || book.state == 3) {
    keepBookmarks(leaving);
    return true;
  }
  QString question;
  Buttons buttons = Buttons::YesNoCancel;
  switch (leaving) {
    case Leaving::Close:
      question = QStringLiteral("文件\"") + bookName() + QStringLiteral("\"已修改，是否保存?");
      break;
    case Leaving::Open:
      question = QStringLiteral("文件已修改，是否保存?");
      break;
    case Leaving::OpenRecent:
      buttons = Buttons::YesNo;
      [[fallthrough]];
    case Leaving::New:
      question = QStringLiteral("文件“") + bookName() + QStringLiteral("”已修改，是否保存?");
      break;
  }
  switch (session_.prompter().question(question, buttons)) {
    case Answer::Yes:
      // A save that did not happen (dialog cancelled, refused, failed) leaves the book open.
      return save(storeEdits);
    case Answer::No:
      return true;
    default:
      return false;
  }
}

void BookSaver::keepBookmarks(Leaving leaving, bool quiet) {
  store::Book& book = session_.book();
  if (book.state == 3) {
    if (bookmarkKeeper_) bookmarkKeeper_();
    return;
  }
  if (!book.bookmarksChanged) return;
  if (leaving == Leaving::Open || leaving == Leaving::OpenRecent)
    silentSave();
  else
    quickRewrite(quiet);
}

void BookSaver::quickRewrite(bool quiet) {
  try {
    BusyCursor busy;
    store::BookWriter(session_.book()).Savefile3();
  } catch (const std::exception& e) {
    // A run the system ends has no one left to answer a message.
    if (!quiet) showError(e);
  }
}

void BookSaver::silentSave() {
  store::Book& book = session_.book();
  if (book.bookPath.empty() || book.locked()) return;
  try {
    BusyCursor busy;
    takeWindow();
    store::BookWriter(book).Savefile(book.bookPath, store::SaveMode::Save);
    book.bookmarksChanged = false;
  } catch (const std::exception& e) {
    showError(e);
  }
}

void BookSaver::takeWindow() {
  store::Book& book = session_.book();
  if (windowSource_) windowSource_().writeTo(book.header, book.settings);
}

// ---- a new book ----

void BookSaver::resetToNewBook() {
  store::Book& book = session_.book();
  session::DisplayState& display = session_.display();
  emit session_.bookAboutToBeReplaced();
  book.reset();
  area_.clearMessage();
  area_.textPane().clear();
  engine_.linkBuffer().clear();
  // A page in the web pane is left through the blank page, which clears the view.
  if (!area_.textInFront()) engine_.cycle().naviblank(0);
  display.textChanged = false;
  emit session_.bookReplaced();
  emit session_.bookStateChanged();
  opener_.showNewBook();
  emit captionChanged(opener_.title() + QStringLiteral("-无标题"));
}

}  // namespace mzws::app
