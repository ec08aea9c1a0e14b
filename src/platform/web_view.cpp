#include "platform/web_view.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <memory>

#include "platform/html_encoding.h"
#include "platform/web_address.h"
#include "platform/web_folder_server.h"
#include "platform/web_link_bridge.h"
#include "platform/web_page.h"
#include "platform/web_scripts.h"
#include "platform/web_start.h"
#include "text/page_edits.h"

namespace mzws::platform {
namespace {

constexpr double kZoomFactors[WebView::kTextSizes] = {0.75, 0.9, 1.0, 1.2, 1.5};

QList<WebElement> toElements(const QVariant& result,
                             const std::function<QString(const QUrl&)>& addressText) {
  QList<WebElement> elements;
  const QVariantList items = result.toList();
  elements.reserve(items.size());
  for (const QVariant& item : items) {
    const QVariantMap map = item.toMap();
    WebElement e;
    e.tagName = map.value(QStringLiteral("tag")).toString();
    const QVariantMap attrs = map.value(QStringLiteral("attrs")).toMap();
    for (auto it = attrs.begin(); it != attrs.end(); ++it)
      e.attributes.insert(it.key(), it->toString());
    const QVariantMap urls = map.value(QStringLiteral("urls")).toMap();
    for (auto it = urls.begin(); it != urls.end(); ++it)
      e.urls.insert(it.key(), addressText(QUrl(it->toString())));
    elements.append(std::move(e));
  }
  return elements;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool isHtmlType(const QString& type) {
  return type == u"text/html" || type == u"application/xhtml+xml";
}

}  // namespace

WebView::WebView(QWidget* parent) : QWidget(parent) {
  // Without a storage name the profile is off the record: nothing of the reader's browsing
  // reaches the disk, and clearBrowsingData empties it.
  profile_ = new QWebEngineProfile(this);
  ownsProfile_ = true;
  setUp();
}

WebView::WebView(QWebEngineProfile* profile, QWidget* parent) : QWidget(parent), profile_(profile) {
  setUp();
}

WebView::~WebView() {
  // The page must go before its profile, or the engine warns and may crash. Script answers
  // still pending are dropped (run() sees no page).
  WebPage* page = std::exchange(page_, nullptr);
  delete view_;
  delete page;
  if (ownsProfile_) delete profile_;
}

void WebView::setUp() {
  server_ = WebFolderServer::of(profile_);
  webEngineStarted();
  page_ = new WebPage(
      profile_,
      [this](const QUrl& url, int type, bool mainFrame) {
        return acceptNavigation(url, type, mainFrame);
      },
      this);
  QWebEngineSettings* s = page_->settings();
  s->setAttribute(QWebEngineSettings::PluginsEnabled, true);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
  // Pages come through the content scheme; none may read file: addresses or the network, and
  // no other program is started for a scheme the engine does not know.
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
  s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
  // Dropping a file would load it past the navigation cycle of the program.
  s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
  // Pages that declare no charset were written on systems whose code page is 936.
  s->setDefaultTextEncoding(QStringLiteral("GBK"));

  bridge_ = new WebLinkBridge(this);
  channel_ = new QWebChannel(this);
  channel_->registerObject(QLatin1String(webscripts::kBridgeName), bridge_);
  // In a world of its own, so that the page's scripts can neither call the bridge nor fake a
  // click.
  page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
  connect(bridge_, &WebLinkBridge::clicked, this, &WebView::linkClicked);

  QWebEngineScript catcher;
  catcher.setName(QStringLiteral("mzws-links"));
  catcher.setSourceCode(webscripts::linkCatcher());
  catcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
  catcher.setWorldId(QWebEngineScript::ApplicationWorld);
  catcher.setRunsOnSubFrames(true);
  page_->scripts().insert(catcher);

  connect(page_, &QWebEnginePage::loadingChanged, this, &WebView::loadingChanged);
  connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this] {
    // Saves waiting for the dead page will never hear from it; let navigation go on.
    if (pendingSaves_ == 0) return;
    pendingSaves_ = 1;
    finishSave();
  });
  connect(page_, &QWebEnginePage::newWindowRequested, this,
          [this](QWebEngineNewWindowRequest& request) {
            // Left unhandled, the page's createWindow gives none, so nothing opens.
            emit newWindowRequested(addressText(request.requestedUrl()));
          });
  connect(profile_, &QWebEngineProfile::downloadRequested, this,
          [this](QWebEngineDownloadRequest* download) {
            if (download->page() != page_ || download->isSavePageDownload()) return;
            download->cancel();
            emit downloadRequested(addressText(download->url()));
          });

  view_ = new QWebEngineView(this);
  view_->setPage(page_);
  // The engine's menu offers history, saving and the source, all past the program's control.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { emit contextMenuRequested(view_->mapToGlobal(pos)); });
  connect(view_, &QWebEngineView::printFinished, this, [this](bool ok) {
    printing_ = false;
    if (auto done = std::exchange(printDone_, {})) done(ok);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);
}

QString WebView::servedFolder() const { return server_->folder(); }

void WebView::setServedFolder(const QString& folder) { server_->setFolder(folder); }

QUrl WebView::engineUrl(const QString& target) const {
  const QUrl url = webTargetUrl(target);
  if (url.isLocalFile()) return server_->engineUrl(url.toLocalFile());
  return url == QUrl(QStringLiteral("about:blank")) ? url : QUrl();
}

QString WebView::addressText(const QUrl& url) const {
  const QString local = server_->localPath(url);
  return webAddressText(local.isEmpty() ? url : QUrl::fromLocalFile(local));
}

bool WebView::inBook(const QUrl& url) const {
  return !server_->localPath(url).isEmpty() || url.scheme() == u"about";
}

bool WebView::navigate(const QString& target) {
  const QUrl url = engineUrl(target);
  if (!url.isValid()) return false;
  bool cancel = false;
  emit beforeNavigate(addressText(url), cancel);
  if (cancel) return false;
  startLoad(url);
  return true;
}

void WebView::startLoad(const QUrl& url) {
  loadRequested_ = true;
  if (pendingSaves_ > 0) {
    // The page being saved must stay until its source has been taken.
    deferredUrl_ = url;
    return;
  }
  if (inNavigationRequest_) {
    // Loading from inside the engine's navigation question is not safe; do it next turn.
    QTimer::singleShot(0, this, [this, url] { page_->load(url); });
    return;
  }
  page_->load(url);
}

QString WebView::location() const { return addressText(page_->url()); }

bool WebView::busy() const { return loadRequested_ || page_->isLoading(); }

bool WebView::acceptNavigation(const QUrl& url, int type, bool mainFrame) {
  // Our own loads were announced by navigate; frames inside a page are the page's business, and
  // the request guard keeps them inside the book.
  if (!mainFrame || type == QWebEnginePage::NavigationTypeTyped) return true;
  // A script, a form or a refresh can look like a link here: only the link catcher's clicks
  // may leave the book.
  if (!inBook(url)) return false;
  bool cancel = false;
  inNavigationRequest_ = true;
  emit beforeNavigate(addressText(url), cancel);
  inNavigationRequest_ = false;
  return !cancel;
}

void WebView::linkClicked(const QString& raw, const QString& resolved, const QString& target) {
  const bool bookForm = isBookLinkForm(raw);
  const QUrl url(resolved);
  bool cancel = false;
  emit beforeNavigate(bookForm ? raw : addressText(url), cancel);
  if (cancel) return;
  if (!inBook(url)) {
    // The book's own forms name no place outside it.
    if (!bookForm) emit outsideLinkClicked(addressText(url));
    return;
  }
  const QString t = target.toLower();
  if (!t.isEmpty() && t != u"_self" && t != u"_top" && t != u"_parent") {
    emit newWindowRequested(addressText(url));
    return;
  }
  if (url.isValid()) startLoad(url);
}

void WebView::loadingChanged(const QWebEngineLoadingInfo& info) {
  if (!inBook(info.url())) {
    // A navigation refused for leaving the book still starts and stops; the document stays,
    // and if it was still loading, that load ends with the stop unreported.
    if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus && !unfinished_.isEmpty())
      finishLoad(std::exchange(unfinished_, QUrl()), true);
    return;
  }
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      loadRequested_ = false;
      designMode_ = false;
      unfinished_ = info.url();
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
      unfinished_.clear();
      finishLoad(info.url(), info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
      break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
      // Replaced by a newer load, whose completion follows.
      break;
  }
}

void WebView::finishLoad(const QUrl& url, bool ok) {
  loadRequested_ = false;
  baseline_.reset();
  if (ok) takeBaseline(url);
  // The engine keeps zoom per site; the text size belongs to the view.
  if (!qFuzzyCompare(page_->zoomFactor(), kZoomFactors[textSize_]))
    page_->setZoomFactor(kZoomFactors[textSize_]);
  emit documentComplete(addressText(url), ok);
}

bool WebView::designMode() const { return designMode_; }

void WebView::setDesignMode(bool on) {
  designMode_ = on;
  run(webscripts::setDesignMode(on), {});
}

void WebView::bodyText(std::function<void(const QString&)> done) const {
  run(webscripts::bodyText(), [done = std::move(done)](const QVariant& v) {
    if (done) done(v.toString());
  });
}

void WebView::collectionCount(Collection collection, std::function<void(int)> done) const {
  run(webscripts::collectionCount(static_cast<int>(collection)),
      [done = std::move(done)](const QVariant& v) {
        if (done) done(v.toInt());
      });
}

void WebView::readCollection(Collection collection, const QStringList& attributes,
                             std::function<void(const QList<WebElement>&)> done) const {
  run(webscripts::readCollection(static_cast<int>(collection), attributes),
      [this, done = std::move(done)](const QVariant& v) {
        if (done) done(toElements(v, [this](const QUrl& url) { return addressText(url); }));
      });
}

void WebView::setAttribute(Collection collection, int index, const QString& name,
                           const QString& value, std::function<void(bool)> done) {
  run(webscripts::setAttribute(static_cast<int>(collection), index, name, value),
      [done = std::move(done)](const QVariant& v) {
        if (done) done(v.toBool());
      });
}

void WebView::collectPage(std::function<void(const QString&, const QString&)> done) {
  ++pendingSaves_;
  const QUrl from = page_->url();
  run(webscripts::pageSource(), [this, from, done = std::move(done)](const QVariant& v) {
    const QVariantMap map = v.toMap();
    const bool html =
        page_->url() == from && isHtmlType(map.value(QStringLiteral("type")).toString());
    if (html) {
      done(map.value(QStringLiteral("html")).toString(),
           map.value(QStringLiteral("charset")).toString());
    } else {
      done({}, {});
    }
    finishSave();
  });
}

void WebView::takeBaseline(const QUrl& url) {
  const QString path = server_->localPath(url);
  if (path.isEmpty()) return;
  // Script answers come in the order asked, so a save asked later finds the baseline taken.
  run(webscripts::pageSource(), [this, url, path](const QVariant& v) {
    const QVariantMap map = v.toMap();
    if (page_->url() != url || !isHtmlType(map.value(QStringLiteral("type")).toString())) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    baseline_ = Baseline{url, file.readAll(), map.value(QStringLiteral("html")).toString(),
                         map.value(QStringLiteral("charset")).toString()};
  });
}

QByteArray WebView::pageBytes(const QUrl& url, const QString& html, const QString& charset) const {
  const QByteArray edited = encodeHtml(html, charset);
  if (!baseline_ || baseline_->url != url || baseline_->charset != charset) return edited;
  const QByteArray loaded = encodeHtml(baseline_->html, charset);
  const std::optional<std::string> merged =
      text::carryEdits(std::string_view(baseline_->bytes.constData(), baseline_->bytes.size()),
                       std::string_view(loaded.constData(), loaded.size()),
                       std::string_view(edited.constData(), edited.size()));
  return merged ? QByteArray::fromStdString(*merged) : edited;
}

void WebView::finishSave() {
  pendingSaves_ = std::max(0, pendingSaves_ - 1);
  if (pendingSaves_ > 0 || deferredUrl_.isEmpty()) return;
  const QUrl url = std::exchange(deferredUrl_, QUrl());
  page_->load(url);
}

void WebView::save(std::function<void(bool)> done) {
  const QString path = server_->localPath(page_->url());
  if (path.isEmpty()) {
    if (done) done(false);
    return;
  }
  const QUrl url = page_->url();
  collectPage(
      [this, url, path, done = std::move(done)](const QString& html, const QString& charset) {
        if (html.isEmpty()) {
          if (done) done(false);
          return;
        }
        if (baseline_ && baseline_->url == url && baseline_->html == html) {
          if (done) done(true);
          return;
        }
        const QByteArray bytes = pageBytes(url, html, charset);
        const bool ok = writeFile(path, bytes);
        if (ok) baseline_ = Baseline{url, bytes, html, charset};
        if (done) done(ok);
      });
}

void WebView::saveAs(const QString& path, std::function<void(bool)> done) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"mht" || suffix == u"mhtml") {
    saveArchive(path, std::move(done));
    return;
  }
  const QUrl url = page_->url();
  collectPage(
      [this, url, path, done = std::move(done)](const QString& html, const QString& charset) {
        const bool ok = !html.isEmpty() && writeFile(path, pageBytes(url, html, charset));
        if (done) done(ok);
      });
}

void WebView::saveArchive(const QString& path, std::function<void(bool)> done) {
  // The engine writes archives as a download of its own, which only this request may take.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(
      profile_, &QWebEngineProfile::downloadRequested, this,
      [this, path, connection, done = std::move(done)](QWebEngineDownloadRequest* download) {
        if (download->page() != page_ || !download->isSavePageDownload()) return;
        disconnect(*connection);
        const QFileInfo target(path);
        download->setDownloadDirectory(target.absolutePath());
        download->setDownloadFileName(target.fileName());
        download->accept();
        connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [download, done] {
          if (!download->isFinished()) return;
          if (done) done(download->state() == QWebEngineDownloadRequest::DownloadCompleted);
        });
      });
  page_->save(path, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
}

void WebView::copy() { page_->triggerAction(QWebEnginePage::Copy); }

void WebView::selectAll() { page_->triggerAction(QWebEnginePage::SelectAll); }

int WebView::textSize() const { return textSize_; }

void WebView::setTextSize(int level) {
  textSize_ = std::clamp(level, 0, kTextSizes - 1);
  page_->setZoomFactor(kZoomFactors[textSize_]);
}

double WebView::zoomFactor(int level) { return kZoomFactors[std::clamp(level, 0, kTextSizes - 1)]; }

void WebView::find(const QString& text, int flags, std::function<void(int, int)> done) {
  QWebEnginePage::FindFlags f;
  if (flags & FindBackward) f |= QWebEnginePage::FindBackward;
  if (flags & FindCaseSensitive) f |= QWebEnginePage::FindCaseSensitively;
  // The engine takes the same text again as "find next" and would keep the old case rule.
  const bool caseSensitive = flags & FindCaseSensitive;
  if (text == findText_ && caseSensitive != findCaseSensitive_) page_->findText(QString());
  findText_ = text;
  findCaseSensitive_ = caseSensitive;
  page_->findText(text, f, [this, done = std::move(done)](const QWebEngineFindTextResult& r) {
    if (page_ && done) done(r.numberOfMatches(), r.activeMatch());
  });
}

void WebView::print(QPrinter* printer, std::function<void(bool)> done) {
  if (printing_ || !printer) {
    if (done) done(false);
    return;
  }
  printing_ = true;
  printDone_ = std::move(done);
  view_->print(printer);
}

void WebView::printToPdf(const QString& path, std::function<void(bool)> done,
                         const QPageLayout& layout) {
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(page_, &QWebEnginePage::pdfPrintingFinished, this,
                        [path, connection, done = std::move(done)](const QString& file, bool ok) {
                          if (file != path) return;
                          QObject::disconnect(*connection);
                          if (done) done(ok);
                        });
  page_->printToPdf(path, layout);
}

void WebView::activate() { view_->setFocus(Qt::OtherFocusReason); }

void WebView::runScript(const QString& script, std::function<void(const QVariant&)> done) {
  run(script, std::move(done));
}

void WebView::run(const QString& script, std::function<void(const QVariant&)> done) const {
  page_->runJavaScript(script, QWebEngineScript::MainWorld,
                       [this, done = std::move(done)](const QVariant& v) {
                         if (page_ && done) done(v);
                       });
}

void WebView::clearBrowsingData() {
  page_->history()->clear();
  profile_->clearHttpCache();
  profile_->clearAllVisitedLinks();
  profile_->cookieStore()->deleteAllCookies();
}

}  // namespace mzws::platform
