#include "content/content_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QToolButton>

#include "content/book_format.h"
#include "content/content_area.h"
#include "content/launch_table.h"
#include "content/navigation_cycle.h"
#include "content/page_texts.h"
#include "content/temp_names.h"
#include "content/text_extractor.h"
#include "content/unpack.h"
#include "content/web_background.h"
#include "platform/rich_text_edit.h"
#include "session/deferred_notice.h"
#include "session/session.h"
#include "store/entry_data.h"
#include "store/error.h"

namespace mzws::content {
namespace {

using store::ContentKind;

// The hourglass while an entry is being read.
struct BusyCursor {
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

bool isKind(std::uint8_t kind, ContentKind k) { return kind == static_cast<std::uint8_t>(k); }

}  // namespace

ContentEngine::ContentEngine(session::Session& session, ContentArea& area, QObject* parent)
    : QObject(parent),
      session_(session),
      area_(area),
      names_(std::make_unique<TempNames>(session.work())),
      launches_(std::make_unique<LaunchTable>(session.desktop())),
      cycle_(new NavigationCycle(session, area, *names_, this)),
      extractor_(new TextExtractor(session, area, *names_, this)),
      linkBuffer_(std::make_unique<platform::RichTextEdit>()) {
  linkBuffer_->setAccessibleName(QStringLiteral("链接缓冲"));
  connect(&session_, &session::Session::showEntryRequested, this, &ContentEngine::getdata);
  connect(&area_.viewToggle(), &QToolButton::clicked, this, &ContentEngine::toggleView);
  // The reader's answer about running files belongs to the book it was given for.
  connect(&session_, &session::Session::bookAboutToBeReplaced, this,
          [this] { runAnswer_.reset(); });
  // The book's web background picture is shown from the run folder.
  connect(&session_, &session::Session::bookReplaced, this,
          [this] { WebBackground::unpack(session_.book(), *names_); });
}

ContentEngine::~ContentEngine() = default;

void ContentEngine::getdata(int position) {
  store::Book& book = session_.book();
  if (book.catalog.empty() || position < 0 || position >= book.catalog.size()) return;
  BusyCursor busy;
  platform::RichTextEdit& editor = area_.textPane();
  // The reader scripts and copy protection depend on a locked book's editor being read-only.
  if (book.locked()) editor.setReadOnly(true);
  gettxtdata(position, kShowMode);
  if (isKind(book.catalog.entry(position).kind(), ContentKind::RichText)) loadLinkTable(position);
  if (!book.locked() && catalogTabActive_) editor.setReadOnly(false);
  QFile::remove(names_->workFolder() + QStringLiteral("rtf.tmp"));
  session_.display().textChanged = false;
}

void ContentEngine::loadLinkTable(int position) {
  linkBuffer_->clear();
  const store::Book& book = session_.book();
  const store::CatalogEntry& entry = book.catalog.entry(position);
  if (entry.linkSize() <= 0) return;
  try {
    if (book.linkPlace(entry).missing()) {
      session_.notices().raise(22);
      return;
    }
    linkBuffer_->setTextCp936(store::EntryData(book, position).linkTable());
  } catch (const std::exception&) {
    // A damaged link table only loses the entry's links.
  }
}

bool ContentEngine::gettxtdata(int position, int mode) {
  if (mode != kShowMode) return extractor_->extract(position, mode);
  if (position < 0 || position >= session_.book().catalog.size()) return false;
  int stage = 70;
  try {
    showEntry(position, stage);
    return true;
  } catch (const std::exception&) {
    session_.prompter().message(session::Session::fromBook(stageMessage(stage)));
    return false;
  }
}

void ContentEngine::showEntry(int position, int& stage) {
  store::Book& book = session_.book();
  area_.hideZoomButtons();
  const store::CatalogEntry entry = book.catalog.entry(position);
  const std::uint8_t kind = entry.kind();
  const bool picture =
      isKind(kind, ContentKind::JpegPicture) || isKind(kind, ContentKind::GifPicture);
  // A picture marked for a window of its own shows here too until that window exists.
  book.currentEntry = position;
  emit session_.currentEntryChanged(position);
  if (entry.contentSize() <= 0) {
    // A reason shown for the previous entry does not belong over the new blank page.
    area_.clearMessage();
    area_.textPane().clear();
    cycle_->naviblank(3);
    return;
  }
  const int current = book.currentEntry;
  const std::uint8_t currentKind =
      current >= 0 && current < book.catalog.size() ? book.catalog.entry(current).kind() : 0;
  if (!isKind(currentKind, ContentKind::HelpFile) && !isKind(currentKind, ContentKind::ProgramFile))
    cycle_->unenableclick();
  area_.clearMessage();

  ++stage;
  const store::EntryData data(book, position);
  if (book.contentPlace(entry).missing()) {
    session_.notices().raise(22);
    cycle_->enableclick();
    return;
  }

  ++stage;
  QString file;
  switch (static_cast<ContentKind>(kind)) {
    case ContentKind::RichText:
      break;
    case ContentKind::WebArchive:
      file = names_->nextWebArchive();
      break;
    case ContentKind::WordDocument:
      return giveUp(QStringLiteral("本机未安装Word软件,不能显示Word文档!"));
    case ContentKind::ExcelWorkbook:
      return giveUp(QStringLiteral("本机未安装Excel软件,不能显示Excel文档!"));
    case ContentKind::Slideshow:
      return giveUp(QStringLiteral("本机未安装powerpoint软件,不能显示幻灯片文档!"));
    case ContentKind::FlashMovie:
      // The web engine has no player for these films.
      return giveUp(QStringLiteral("本程序不能播放Flash动画"));
    case ContentKind::PdfDocument:
      file = names_->pdf(TempNames::nameStem(data.kindData()));
      if (QFile::exists(file)) return showInWeb(position, file);
      break;
    case ContentKind::HelpFile:
    case ContentKind::ProgramFile:
      file = names_->launchFile(TempNames::nameStem(data.kindData()),
                                isKind(kind, ContentKind::ProgramFile));
      copyPath_ = file;
      if (QFile::exists(file)) return launch(file, true, position);
      break;
    case ContentKind::WebPage:
      file = QString::fromStdString(data.extractWebPage(book.work().runFolder()).string());
      if (file.isEmpty()) throw Error(ErrorKind::Damaged, 0, {}, "web page without a start file");
      WebBackground::apply(
          file, names_->webBackground(book.settings.u8(store::SettingsBlock::kWebBackType)),
          names_->runFolder());
      break;
    case ContentKind::JpegPicture:
    case ContentKind::GifPicture:
      file = names_->picture(position, isKind(kind, ContentKind::GifPicture));
      break;
    default:
      cycle_->enableclick();
      session_.prompter().message(QStringLiteral("该文书是用更高版本的软件制作!请用大等于") +
                                  session::Session::fromBook(book.versionString()) +
                                  QStringLiteral("版本的墨舟文书打开!"));
      return;
  }

  ++stage;
  const std::string text = unpackForShowing(data, file);

  ++stage;
  if (isKind(kind, ContentKind::RichText)) return showText(entry, text);
  if (isKind(kind, ContentKind::HelpFile) || isKind(kind, ContentKind::ProgramFile))
    return launch(file, false, position);
  if (picture) {
    file = names_->nextPicturePage();
    if (!writeBytes(file, pagetexts::picturePage(position, isKind(kind, ContentKind::GifPicture))))
      throw Error(ErrorKind::Io, 0, {}, "cannot write the picture page");
  }
  addReaderScripts(file, entry);
  ++stage;
  showInWeb(position, file);
}

void ContentEngine::giveUp(const QString& message) {
  session::DisplayState& d = session_.display();
  area_.bringWebForward();
  d.view = session::View::Web;
  d.currentPageFile.clear();
  cycle_->naviblank(0);
  area_.showMessage(message);
}

void ContentEngine::showText(const store::CatalogEntry& entry, const std::string& text) {
  session::DisplayState& d = session_.display();
  platform::RichTextEdit& editor = area_.textPane();
  editor.loadFromMemory(text);
  if (entry.plainTextMarker()) BookFormat::rich1ini1(editor, session_.book().textFormat);
  area_.bringTextForward();
  d.view = session::View::Text;
  editor.setWordWrap(entry.musicStoreWrap() < 10);
  cycle_->enableclick();
  editor.setFocus(Qt::OtherFocusReason);
  editor.setSelection(0, 0);
  if (catalogTabActive_) emit catalogFocusRequested();
  d.textChanged = false;
}

void ContentEngine::showInWeb(int position, const QString& file) {
  session::DisplayState& d = session_.display();
  if (lastPicture_ != position) {
    removeFile(names_->picture(lastPicture_, true));
    removeFile(names_->picture(lastPicture_, false));
    removeFile(names_->flash(lastPicture_));
    lastPicture_ = position;
  }
  area_.bringWebForward();
  d.view = session::View::Web;
  d.currentPageFile = file;
  cycle_->naviblank(1);
  d.textChanged = false;
}

void ContentEngine::addReaderScripts(const QString& file, const store::CatalogEntry& entry) {
  if (!file.contains(QLatin1String(".htm")) || !area_.textPane().isReadOnly()) return;
  const store::Book& book = session_.book();
  const bool copyProtected = book.noCopy == 2 || entry.noCopy();
  const int speed = pagetexts::scrollSpeed(book.settings.u8(store::SettingsBlock::kScrollSpeed));
  std::string script;
  if (book.settings.u8(store::SettingsBlock::kNoAutoScroll) == 0)
    script = pagetexts::scrollScript(speed, copyProtected);
  else if (copyProtected)
    script = pagetexts::copyScript();
  if (script.empty()) return;
  QFile f(file);
  if (f.open(QIODevice::Append)) f.write(script.data(), static_cast<qint64>(script.size()));
}

bool ContentEngine::mayRun(const QString& name, int position, bool program) {
  if (!runAnswer_) {
    const store::Book& book = session_.book();
    runAnswer_ =
        session_.prompter().question(
            QStringLiteral("目录“%1”要运行这本文书带来的%2“%3”。\n"
                           "只有信任这本文书时才选“是”。是否运行？")
                .arg(session::Session::fromBook(book.catalog.title(position)),
                     program ? QStringLiteral("程序") : QStringLiteral("帮助文件"), name),
            platform::Prompter::Buttons::YesNoDefaultNo) == platform::Prompter::Answer::Yes;
  }
  return *runAnswer_;
}

void ContentEngine::launch(const QString& file, bool reuse, int position) {
  const QString folder = names_->workFolder();
  const QString name = QFileInfo(file).fileName();
  // What a book carries runs only after the reader's yes, asked once for the open book.
  const bool program =
      isKind(session_.book().catalog.entry(position).kind(), ContentKind::ProgramFile);
  if (!mayRun(name, position, program)) {
    // Kept for "chm、exe文件另存为" until the run ends.
    if (!notRun_.contains(name)) notRun_ << name;
    return giveUp(QStringLiteral("没有运行文书带来的文件“%1”。").arg(name));
  }
  const LaunchTable::Result result =
      reuse ? launches_->reuse(name, folder) : launches_->launchFresh(name, folder);
  if (result == LaunchTable::Result::Failed)
    session_.prompter().message(QStringLiteral("可执行文件出现错误，不能打开!"));
}

void ContentEngine::toggleView() {
  platform::RichTextEdit& editor = area_.textPane();
  if (editor.isReadOnly()) return;
  session::DisplayState& d = session_.display();
  area_.hideCover();
  if (!area_.textInFront()) {
    area_.bringTextForward();
    d.view = session::View::Text;
    return;
  }
  area_.bringWebForward();
  d.view = session::View::Web;
  d.currentPageFile.clear();
  const store::Book& book = session_.book();
  const int current = book.currentEntry;
  const bool webPage = !book.catalog.empty() && current >= 0 && current < book.catalog.size() &&
                       isKind(book.catalog.entry(current).kind(), ContentKind::WebPage);
  if (!webPage) cycle_->naviblank(0);
}

void ContentEngine::saveLaunchFileAs() {
  const store::Book& book = session_.book();
  if (book.catalog.empty() || copyPath_.isEmpty()) return;
  const bool program = copyPath_.endsWith(QLatin1String(".exe"));
  const QString target = session_.prompter().saveFile(
      QStringLiteral("文件另存为"),
      program ? QStringLiteral("exe文件(*.exe)|*.EXE") : QStringLiteral("chm文件(*.chm)|*.CHM"),
      QString(), QFileInfo(copyPath_).fileName());
  if (target.isEmpty() ||
      QFileInfo(target).absoluteFilePath() == QFileInfo(copyPath_).absoluteFilePath())
    return;
  // The chosen file is replaced only by a whole copy, so a failure leaves it as it was.
  const QString reason = copyOver(copyPath_, target);
  if (!reason.isEmpty()) session_.prompter().message(reason);
}

void ContentEngine::deleteallfile() {
  store::WorkFolder& work = session_.work();
  const QString run = names_->runFolder();
  removeFile(run + QStringLiteral("/tmpqd.txt"));
  names_->deleteNumbered(session_.book().catalog.size());
  removeFile(names_->workFolder() + QStringLiteral("rtf.tmp"));
  removeFile(names_->workFolder() + QStringLiteral("htmtmp.mht"));
  removeFile(extractor_->searchPage());
  launches_->deleteFiles(names_->workFolder());
  for (const QString& name : notRun_)
    if (!launches_->holds(name)) removeFile(names_->workFolder() + name);
  // The stores, the fixed names, "bf" + stem + ".tmp" and the run folder with all in it.
  work.deleteallfile();
}

}  // namespace mzws::content
