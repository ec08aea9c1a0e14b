#pragma once

#include <QPageLayout>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/web_element.h"

class QPrinter;
class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace mzws::platform {

class WebFolderServer;
class WebLinkBridge;
class WebPage;

// The web view: a QWebEngineView that shows the local pages, pictures and PDF files of one served
// folder, edits pages in place and writes them back to their files. What it shows reaches no
// other file and no network; only the reader's click on a link leaves the book
// (outsideLinkClicked). Calls that need the page answer through a continuation, since the engine
// runs scripts asynchronously. Addresses are given as text: "about:blank", "file://" + the local
// path with nothing percent-encoded, or the URL as Qt writes it; the engine's own form of the
// served files never leaves the view. Connect to beforeNavigate directly (its cancel flag is a
// reference).
class WebView : public QWidget {
  Q_OBJECT

 public:
  // The element collections of a page.
  enum class Collection { Images, Objects, Links };
  // Find options, combinable.
  enum FindFlag { FindForward = 0, FindBackward = 1, FindCaseSensitive = 2 };
  // Number of text sizes; 0 is the smallest, 2 the normal size.
  static constexpr int kTextSizes = 5;

  // A view with its own off-the-record profile (history, cache and cookies in memory only).
  explicit WebView(QWidget* parent = nullptr);
  // A view on a profile its owner keeps (and deletes after the view).
  WebView(QWebEngineProfile* profile, QWidget* parent);
  ~WebView() override;

  // The folder whose files the view may show, pages reading each other and their pictures;
  // empty (the start) serves none. Views on one profile share it.
  QString servedFolder() const;
  void setServedFolder(const QString& folder);

  // Opens a local file path inside the served folder or "about:blank"; asynchronous, ends in
  // documentComplete. beforeNavigate is raised first; false when it cancels or the target is
  // neither. A navigation asked for while a save is collecting the page waits for it.
  bool navigate(const QString& target);
  // The current address ("about:blank", "file:///path", ...); empty before the first load.
  QString location() const;
  // True from navigate until the document has completed.
  bool busy() const;

  // Whether the shown page was put into design mode; false again for every new document.
  bool designMode() const;
  // Makes the shown page editable in place (on) or not (off).
  void setDesignMode(bool on);

  // The plain text of the page body (empty when there is none).
  void bodyText(std::function<void(const QString&)> done) const;
  // Number of elements in a collection.
  void collectionCount(Collection collection, std::function<void(int)> done) const;
  // Every element of a collection with the attributes named (names are case-insensitive).
  void readCollection(Collection collection, const QStringList& attributes,
                      std::function<void(const QList<WebElement>&)> done) const;
  // Sets an attribute of the element at index; done(false) when there is no such element.
  void setAttribute(Collection collection, int index, const QString& name, const QString& value,
                    std::function<void(bool)> done = {});

  // Writes the shown page back to the file it came from, in the page's own charset. What its
  // edits did not touch keeps the file's own bytes, and a page without edits is not written.
  // done(false) for anything but a local HTML page, or when writing fails.
  void save(std::function<void(bool)> done = {});
  // Writes the shown page to another file: an HTML file, or a web archive when the name ends
  // in ".mht" or ".mhtml".
  void saveAs(const QString& path, std::function<void(bool)> done = {});

  // Copies the selection to the clipboard.
  void copy();
  // Selects the whole page.
  void selectAll();

  // The text size, 0 (smallest) to 4 (largest).
  int textSize() const;
  // Sets the text size (clamped to 0..4); kept for later pages.
  void setTextSize(int level);
  // The zoom factor of a text size: 0.75, 0.9, 1.0, 1.2, 1.5.
  static double zoomFactor(int level);

  // Finds text from the selection on; done gets the number of matches and the active one
  // (1-based, 0 when none). Empty text clears the highlighting.
  void find(const QString& text, int flags = FindForward,
            std::function<void(int matches, int active)> done = {});
  // Prints the page; the printer must live until done. One print at a time.
  void print(QPrinter* printer, std::function<void(bool)> done = {});
  // Prints the page to a PDF file.
  void printToPdf(const QString& path, std::function<void(bool)> done = {},
                  const QPageLayout& layout = QPageLayout(QPageSize(QPageSize::A4),
                                                          QPageLayout::Portrait, QMarginsF()));

  // Gives the page the keyboard focus.
  void activate();
  // Runs a script in the page; done gets its result.
  void runScript(const QString& script, std::function<void(const QVariant&)> done = {});
  // Clears history, cache, cookies and visited links.
  void clearBrowsingData();
  // The profile the view loads with.
  QWebEngineProfile* profile() const { return profile_; }

 signals:
  // A document (page, picture, PDF or "about:blank") finished loading; ok is false when it
  // failed and an error page shows.
  void documentComplete(const QString& address, bool ok);
  // A navigation is about to start: raised inside navigate (for "about:blank" too), for the top
  // document's own navigations inside the book (links, forms, redirects, history) and for
  // clicked links that leave it; loads inside frames pass unasked, and the top document's other
  // ways out are refused unasked. For a clicked link in one of the book's own forms ("http:ml-"
  // + title and the like), in any frame, the address is the href exactly as written; let go,
  // nothing happens.
  void beforeNavigate(const QString& address, bool& cancel);
  // The reader clicked a link that leaves the book and beforeNavigate let it go; it is not
  // loaded. The address may be any scheme: the receiver decides what goes to the desktop.
  void outsideLinkClicked(const QString& address);
  // The page asked for a new window (target "_blank", window.open); none is opened.
  void newWindowRequested(const QString& address);
  // The page asked to download a file; the download is refused.
  void downloadRequested(const QString& address);
  // The reader asked for a context menu (right button or menu key) at a point of the screen.
  // The engine's own menu never shows, so a view whose request nobody takes shows none.
  void contextMenuRequested(const QPoint& globalPos);

 private:
  void setUp();
  // The one place where addresses change form: the engine's URL of a navigation target (invalid
  // when the view may not show it), and the text of an engine URL.
  QUrl engineUrl(const QString& target) const;
  QString addressText(const QUrl& url) const;
  bool inBook(const QUrl& url) const;
  void run(const QString& script, std::function<void(const QVariant&)> done) const;
  void startLoad(const QUrl& url);
  bool acceptNavigation(const QUrl& url, int type, bool mainFrame);
  void linkClicked(const QString& raw, const QString& resolved, const QString& target);
  void loadingChanged(const QWebEngineLoadingInfo& info);
  void finishLoad(const QUrl& url, bool ok);
  void collectPage(std::function<void(const QString& html, const QString& charset)> done);
  void takeBaseline(const QUrl& url);
  QByteArray pageBytes(const QUrl& url, const QString& html, const QString& charset) const;
  void finishSave();
  void saveArchive(const QString& path, std::function<void(bool)> done);

  QWebEngineProfile* profile_ = nullptr;
  bool ownsProfile_ = false;
  WebFolderServer* server_ = nullptr;
  QWebEngineView* view_ = nullptr;
  WebPage* page_ = nullptr;
  QWebChannel* channel_ = nullptr;
  WebLinkBridge* bridge_ = nullptr;
  int textSize_ = 2;
  bool designMode_ = false;
  bool loadRequested_ = false;  // load() called, the engine has not started it yet
  QUrl unfinished_;             // the book's document whose load started and has not ended
  int pendingSaves_ = 0;        // saves still collecting the page
  QUrl deferredUrl_;            // a navigation waiting for those saves
  bool inNavigationRequest_ = false;
  // The shown page's file and the engine's text of it as loaded (or last saved), against which
  // a save tells the edits from the engine's own way of writing the page.
  struct Baseline {
    QUrl url;
    QByteArray bytes;
    QString html;
    QString charset;
  };
  std::optional<Baseline> baseline_;
  QString findText_;  // the last search, to tell a new one from "find next"
  bool findCaseSensitive_ = false;
  bool printing_ = false;
  std::function<void(bool)> printDone_;
};

}  // namespace mzws::platform
