#include "content/navigation_cycle.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "content/content_area.h"
#include "content/page_texts.h"
#include "content/temp_names.h"
#include "content/unpack.h"
#include "platform/desktop.h"
#include "platform/rich_text_edit.h"
#include "platform/web_address.h"
#include "platform/web_view.h"
#include "session/session.h"
#include "store/error.h"
#include "store/file_set.h"
#include "store/work_folder.h"

namespace mzws::content {
namespace {

const QString kBlank = QStringLiteral("about:blank");
constexpr int kBlankPageStage = 70;  // the display's first stage: a new entry's page

// The view writes local addresses as "file://" + the path, nothing encoded.
QString localFile(const QString& address) {
  return address.startsWith(QLatin1String("file://")) ? address.mid(7) : QString();
}

void removeCompanionFolder(const QString& page) {
  store::MYRemoveDir(store::companionFolder(std::filesystem::path(page.toStdString())));
}

}  // namespace

NavigationCycle::NavigationCycle(session::Session& session, ContentArea& area, TempNames& names,
                                 QObject* parent)
    : QObject(parent), session_(session), area_(area), names_(names) {
  clickTimer_.setSingleShot(true);
  clickTimer_.setInterval(kClickBlockMs);
  connect(&clickTimer_, &QTimer::timeout, this, &NavigationCycle::enableclick);
  loadedTimer_.setSingleShot(true);
  loadedTimer_.setInterval(kPageLoadedMs);
  connect(&loadedTimer_, &QTimer::timeout, this, &NavigationCycle::finishPageLoad);
  platform::WebView& view = area_.webView();
  // Shown documents are unpacked into the run folder, and pages reach nothing else.
  view.setServedFolder(names_.runFolder());
  connect(&view, &platform::WebView::documentComplete, this,
          [this](const QString& address, bool) { documentComplete(address); });
  connect(&view, &platform::WebView::outsideLinkClicked, this, [this](const QString& address) {
    const QString url = platform::outsideAddress(address);
    if (!url.isEmpty()) session_.desktop().open(url);
  });
}

bool NavigationCycle::multiLinkPackage() const {
  return session_.book().settings.u8(store::SettingsBlock::kPackedSite) == 1;
}

void NavigationCycle::saveEditedPage() {
  // Only a page put into design mode can hold edits; saving any other page would rewrite
  // its file from the engine's copy of it.
  platform::WebView& view = area_.webView();
  if (view.designMode()) view.save();
}

void NavigationCycle::naviblank(int type) {
  session::DisplayState& d = session_.display();
  d.browserPhase = type;
  area_.showCover();
  const QString location = area_.webView().location();
  if (location.contains(QLatin1String(".doc")) || location.contains(QLatin1String(".htm")))
    saveEditedPage();
  area_.hideWebPane();
  if (type == 3) {
    d.browserPhase = 1;
    const QString templ = names_.blankTemplate();
    QString failure;
    if (!QFile::exists(templ)) {
      const QString background =
          names_.webBackground(session_.book().settings.u8(store::SettingsBlock::kWebBackType));
      const std::string extension =
          background.isEmpty() ? std::string() : "." + QFileInfo(background).suffix().toStdString();
      if (!writeBytes(templ, pagetexts::blankTemplate(extension)))
        failure = QStringLiteral("cannot write ") + templ;
    }
    const QString copy = names_.blankCopy();
    if (failure.isEmpty()) failure = copyPrivately(templ, copy);
    // Without its file there is no new page: the view is left empty rather than on a stale copy.
    d.currentPageFile = failure.isEmpty() ? copy : QString();
    if (!failure.isEmpty())
      session_.prompter().message(
          session::Session::fromBook(stageMessage(kBlankPageStage, failure.toStdString())));
  }
  area_.webView().navigate(kBlank);
}

void NavigationCycle::documentComplete(const QString& address) {
  session::DisplayState& d = session_.display();
  platform::WebView& view = area_.webView();
  const bool blank = address == kBlank;
  d.firstLoad = false;
  if (d.afterLoad >= 11) emit afterLoadAction(d.afterLoad);
  if (d.browserPhase == 0 && blank) {
    if (!d.catalogClicksEnabled) enableclick();
    view.setDesignMode(false);
  }
  if (blank) d.afterLoad = 0;
  if (d.browserPhase == 0 || d.browserPhase == 1) {
    area_.showWebPane();
    area_.hideCover();
  }
  if (d.browserPhase == 1 && (address.isEmpty() || blank)) {
    if (officeEntryWaiting_) {
      officeEntryWaiting_ = false;
      emit officeEntryReady();
    }
    d.browserPhase = 0;
    const QString page = d.currentPageFile;
    if (page.isEmpty()) return;
    if ((page.contains(QLatin1String(".doc")) || page.contains(QLatin1String(".xls"))) &&
        !officeFileValid(page)) {
      enableclick();
      session_.prompter().message(
          QStringLiteral("该文档不是有效的Word格式或EXCEL格式文档!\n"
                         "如果双击能打开该文档！请把该错误、windows版本、office版本告诉给作者"));
      officeEntryWaiting_ = false;
      return;
    }
    emit pageOpening(page);
    view.navigate(page);
    return;
  }
  if (!blank && !view.busy()) {
    d.afterLoad = 1;
    loadedPage_ = localFile(address);
    loadedTimer_.start();
  }
}

bool NavigationCycle::officeFileValid(const QString& path) {
  QFile f(path);
  QByteArray head;
  if (f.open(QIODevice::ReadOnly)) head = f.read(16);
  int sum = 0;
  for (char c : head) sum += static_cast<unsigned char>(c);
  // The compound-document signature D0 CF 11 E0 A1 B1 1A E1 and eight zero bytes add up to 1245.
  return sum == 1245 || head.startsWith("{\\rtf");
}

void NavigationCycle::finishPageLoad() {
  session::DisplayState& d = session_.display();
  enableclick();
  if (session_.book().locked() && multiLinkPackage()) removeFile(d.currentPageFile);
  if (!area_.textPane().isReadOnly()) {
    const QString extension = QLatin1Char('.') + QFileInfo(d.currentPageFile).suffix().toLower();
    if (extension.contains(QLatin1String(".doc")) || extension.contains(QLatin1String(".xls")) ||
        extension.contains(QLatin1String(".htm")))
      saveEditedPage();
  }
  emit pageLoaded();
}

void NavigationCycle::unenableclick() {
  session::DisplayState& d = session_.display();
  const bool changed = d.catalogClicksEnabled;
  d.catalogClicksEnabled = false;
  clickTimer_.start();
  if (changed) emit session_.catalogClicksChanged(false);
}

void NavigationCycle::enableclick() {
  session::DisplayState& d = session_.display();
  clickTimer_.stop();
  const bool changed = !d.catalogClicksEnabled;
  d.catalogClicksEnabled = true;
  if (changed) emit session_.catalogClicksChanged(true);
  if (multiLinkPackage()) {
    d.previousPageFile = d.currentPageFile;
    return;
  }
  removeStalePage();
  d.previousPageFile = d.currentPageFile;
  if (session_.book().locked()) removeShownPage();
}

void NavigationCycle::removeStalePage() {
  session::DisplayState& d = session_.display();
  const QString previous = d.previousPageFile;
  if (previous.isEmpty() || previous == d.currentPageFile) return;
  const bool importCopy = previous.contains(QLatin1String("_mtmpf.htm"));
  const bool inWork = liesIn(previous, names_.workFolder()) &&
                      !previous.contains(QLatin1String(".chm")) &&
                      !previous.contains(QLatin1String(".pdf"));
  if (importCopy || inWork) {
    removeFile(previous);
    if (!importCopy && previous.contains(QLatin1String(".htm"))) removeCompanionFolder(previous);
  }
  d.previousPageFile.clear();
}

void NavigationCycle::removeShownPage() {
  // Only once the view has the page: a page still loading would never show.
  const QString page = session_.display().currentPageFile;
  if (!page.contains(QLatin1String(".htm")) || !liesIn(page, names_.workFolder())) return;
  if (QFileInfo(page).absoluteFilePath() != QFileInfo(loadedPage_).absoluteFilePath()) return;
  removeFile(page);
  const int entry = session_.book().currentEntry;
  removeFile(names_.picture(entry, true));
  removeFile(names_.picture(entry, false));
  removeCompanionFolder(page);
}

}  // namespace mzws::content
