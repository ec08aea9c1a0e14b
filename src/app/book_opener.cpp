#include "app/book_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include "app/password_panel.h"
#include "app/password_prompt_window.h"
#include "platform/web_address.h"
#include "publish/cover_screen.h"
#include "session/deferred_notice.h"
#include "session/session.h"
#include "store/error.h"

namespace mzws::app {
namespace {

constexpr int kNoticeWrongAtStartUp = 3;
constexpr int kNoticeTampered = 16;
constexpr int kNoticeBadFormat = 17;
constexpr int kNoticeWrongPassword = 0;  // any unknown code reads "密码错误"

constexpr int kWindowPasswordLength = 30;
constexpr int kPanelPasswordLength = 40;

// The hourglass for the length of a reading stage.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { release(); }
  void release() {
    if (on_) QGuiApplication::restoreOverrideCursor();
    on_ = false;
  }

 private:
  bool on_ = true;
};

QSize screenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

QString fromPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

BookOpener::BookOpener(session::Session& session, QObject* parent)
    : QObject(parent),
      session_(session),
      softwareTitle_(BookLook::productTitle()),
      title_(softwareTitle_) {
  connect(&session_.notices(), &session::DeferredNotice::shown, this, [this](int code) {
    if (code == kNoticeWrongAtStartUp && endAfterNotice_) {
      endAfterNotice_ = false;
      emit endRequested();
    }
  });
}

BookOpener::~BookOpener() = default;

void BookOpener::setPanel(PasswordPanel* panel) {
  if (panel_) panel_->disconnect(this);
  panel_ = panel;
  if (!panel_) return;
  connect(panel_, &PasswordPanel::accepted, this, &BookOpener::panelAnswered);
  connect(panel_, &PasswordPanel::cancelled, this, &BookOpener::closePanel);
  connect(panel_, &PasswordPanel::linkClicked, this, &BookOpener::openNoticeLink);
}

bool BookOpener::promptUp() const { return window_ && window_->isVisible(); }

void BookOpener::openCommand() {
  if (beforeOpening_ && !beforeOpening_()) return;
  const QString path = session_.prompter().openFile(
      QStringLiteral("打开文件"), QStringLiteral("墨舟格式文件(*.mws)|*.mws"), folder_);
  if (path.isEmpty()) return;
  openFile(path.toStdString(), false);
}

BookOpener::Result BookOpener::openFile(const std::filesystem::path& path, bool atStartUp) {
  store::BookSource source;
  try {
    source = store::locateBook(path);
  } catch (const std::exception& e) {
    reportFirstStage(e);
    return Result::Failed;
  }
  return openmwsfile(source, atStartUp);
}

void BookOpener::reportFirstStage(const std::exception& error) {
  const auto* e = dynamic_cast<const Error*>(&error);
  if (e && e->stage() == 0 && e->kind() == ErrorKind::Tampered) {
    session_.notices().raise(kNoticeTampered);
  } else if (e && e->stage() == 0 && e->kind() == ErrorKind::BadFormat) {
    session_.notices().raise(kNoticeBadFormat);
  } else if (e && e->stage() == 0 && e->kind() == ErrorKind::Damaged) {
    // A slot or size that does not fit the file: the file was changed.
    session_.notices().raise(kNoticeTampered);
  } else {
    const std::string message = e && e->stage() != 0 && !e->systemMessage().empty()
                                    ? e->systemMessage()
                                    : stageMessage(1, error.what());
    session_.prompter().message(session::Session::fromBook(message));
  }
}

BookOpener::Result BookOpener::openmwsfile(const store::BookSource& source, bool atStartUp,
                                           const store::OpenOptions& options) {
  atStartUp_ = atStartUp;
  store::CheckedBook checked;
  {
    BusyCursor busy;
    try {
      checked = store::BookReader::openmwsfile(source, options);
    } catch (const std::exception& e) {
      busy.release();
      reportFirstStage(e);
      return Result::Failed;
    }
  }
  if (checked.openPassword.empty()) return open1mwsfile(checked) ? Result::Opened : Result::Failed;
  if (atStartUp)
    askInWindow(checked);
  else
    askInPanel(checked);
  return Result::AwaitingPassword;
}

bool BookOpener::passwordMatches(const QString& typed) const {
  return pending_ && session::Session::toBook(typed) == pending_->openPassword;
}

void BookOpener::askInWindow(const store::CheckedBook& checked) {
  pending_ = checked;
  if (!window_) {
    window_ = std::make_unique<PasswordPromptWindow>();
    connect(&window_->panel(), &PasswordPanel::accepted, this, &BookOpener::windowAnswered);
    connect(&window_->panel(), &PasswordPanel::cancelled, this, [this] {
      window_->hide();
      pending_.reset();
      emit endRequested();
    });
    connect(&window_->panel(), &PasswordPanel::linkClicked, this, &BookOpener::openNoticeLink);
  }
  window_->panel().ask(QStringLiteral("打开-") + title_, checked.notice, kWindowPasswordLength);
  window_->adjustSize();
  window_->centre();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void BookOpener::windowAnswered(const QString& password) {
  if (!pending_) return;
  window_->hide();
  if (!passwordMatches(password)) {
    pending_.reset();
    endAfterNotice_ = true;
    session_.notices().raise(kNoticeWrongAtStartUp);
    return;
  }
  const store::CheckedBook checked = std::move(*pending_);
  pending_.reset();
  open1mwsfile(checked);
  emit startUpBookOpened();
}

void BookOpener::askInPanel(const store::CheckedBook& checked) {
  if (!panel_) return;
  pending_ = checked;
  panel_->ask(QStringLiteral("打开") + title_, checked.notice, kPanelPasswordLength);
  panel_->show();
  emit passwordPanelShown(true);
  panel_->passwordEdit()->setFocus();
}

void BookOpener::closePanel() {
  pending_.reset();
  if (!panel_) return;
  panel_->hide();
  emit passwordPanelShown(false);
}

void BookOpener::panelAnswered(const QString& password) {
  if (!pending_) return;
  if (!passwordMatches(password)) {
    closePanel();
    session_.notices().raise(kNoticeWrongPassword);
    return;
  }
  const store::CheckedBook checked = std::move(*pending_);
  closePanel();
  open1mwsfile(checked);
}

void BookOpener::openNoticeLink(const QString& address) {
  // The notice comes from the book: only web and mail addresses are handed to the desktop.
  const QString url = platform::outsideAddress(address);
  if (!url.isEmpty()) session_.desktop().open(url);
}

bool BookOpener::open1mwsfile(const store::CheckedBook& checked) {
  store::Book& book = session_.book();
  session::DisplayState& display = session_.display();
  emit session_.bookAboutToBeReplaced();
  display.loading = true;
  std::optional<Error> failure;
  {
    BusyCursor busy;
    try {
      store::BookReader::open1mwsfile(book, checked);
    } catch (const Error& e) {
      failure = e;
    } catch (const std::exception& e) {
      book.dataError = true;
      failure = Error(ErrorKind::Damaged, 50, stageMessage(50, e.what()), e.what());
    }
  }
  display.loading = false;

  if (failure) {
    book.fromExecutable = false;
    entryTitle_.clear();
    const bool closed =
        failure->kind() == ErrorKind::Tampered || failure->kind() == ErrorKind::BadFormat;
    emit session_.bookReplaced();
    if (closed) {
      // The store closed the book: what is left is an empty new one.
      title_ = softwareTitle_;
      look_ = BookLook::forNewBook(title_);
      emit lookChanged(look_);
      session_.notices().raise(failure->kind() == ErrorKind::Tampered ? kNoticeTampered
                                                                      : kNoticeBadFormat);
    } else {
      session_.prompter().message(session::Session::fromBook(failure->systemMessage()));
    }
    return false;
  }

  title_ = BookLook::titleFor(book, softwareTitle_);
  selectNamedEntry();
  if (!book.bookPath.empty()) folder_ = QFileInfo(fromPath(book.bookPath)).absolutePath();
  look_ = BookLook::forBook(book, title_, screenSize());
  emit session_.bookReplaced();
  emit lookChanged(look_);
  // A cover shown at start-up comes first: the entry loads when it hands over.
  entryHeld_ = atStartUp_ && publish::CoverScreen::of(book).has_value();
  if (!entryHeld_) showCurrentEntry();
  return true;
}

void BookOpener::showCurrentEntry() {
  entryHeld_ = false;
  const store::Book& book = session_.book();
  if (!book.catalog.empty()) emit session_.showEntryRequested(book.currentEntry);
}

void BookOpener::selectNamedEntry() {
  const QString wanted = entryTitle_;
  entryTitle_.clear();
  if (wanted.isEmpty()) return;
  store::Book& book = session_.book();
  const std::string title = session::Session::toBook(wanted);
  for (int p = 0; p < book.catalog.size(); ++p) {
    if (book.catalog.title(p) == title) {
      book.currentEntry = p;
      return;
    }
  }
}

void BookOpener::showNewBook() {
  title_ = softwareTitle_;
  look_ = BookLook::forNewBook(title_);
  emit lookChanged(look_);
}

}  // namespace mzws::app
