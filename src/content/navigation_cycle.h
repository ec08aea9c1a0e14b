#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace mzws::session {
class Session;
}

namespace mzws::content {

class ContentArea;
class TempNames;

// The main web view's cycle: every document is left through "about:blank", so that the view can
// write an edited page back first; when the blank page completes the current page file is
// opened; when a real document completes, a 200 ms timer finishes the work. Catalog clicks are
// blocked while a page loads, for at most 3 seconds. Also removes the page files of entries no
// longer shown. Phases, after-load actions and page files live in the session's display state.
class NavigationCycle : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPageLoadedMs = 200;
  static constexpr int kClickBlockMs = 3000;

  NavigationCycle(session::Session& session, ContentArea& area, TempNames& names,
                  QObject* parent = nullptr);

  // Leaves the current document through a blank page. Type 0 clears the view, 1 shows the
  // current page file, 3 makes a new blank page the current page file and shows it, 10 keeps
  // the cover up for an office conversion.
  void naviblank(int type);
  // Allows catalog clicks and removes page files no longer shown.
  void enableclick();
  // Blocks catalog clicks until enableclick, at the latest kClickBlockMs later.
  void unenableclick();

  // A new office document waits for the blank page before its entry is added.
  void setOfficeEntryWaiting(bool waiting) { officeEntryWaiting_ = waiting; }
  bool officeEntryWaiting() const { return officeEntryWaiting_; }

 signals:
  // A document completed while an after-load action (11 close, 12, 13, 15 Word conversions,
  // 16 store the office document) was set; its owner performs it.
  void afterLoadAction(int action);
  // The blank page completed while a new office document waited: add its entry now.
  void officeEntryReady();
  // The page-loaded timer ran: a real document is showing (search highlight, batch import
  // and upgrades continue from here).
  void pageLoaded();
  // The blank page has completed and the current page file is about to open.
  void pageOpening(const QString& page);

 private:
  void documentComplete(const QString& address);
  void finishPageLoad();
  bool officeFileValid(const QString& path);
  void removeStalePage();
  void removeShownPage();
  void saveEditedPage();
  bool multiLinkPackage() const;

  session::Session& session_;
  ContentArea& area_;
  TempNames& names_;
  QTimer clickTimer_;
  QTimer loadedTimer_;
  QString loadedPage_;  // the local file of the last real document that completed
  bool officeEntryWaiting_ = false;
};

}  // namespace mzws::content
