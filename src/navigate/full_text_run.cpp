#include "navigate/full_text_run.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "content/content_engine.h"
#include "content/text_extractor.h"
#include "navigate/page_script.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "session/session.h"
#include "store/full_text_search.h"
#include "text/keywords.h"

namespace mzws::navigate {

namespace {
// A slice gives the event loop its turn back after about this long.
constexpr int kSliceMs = 40;
// Entries handed to the searcher at once; several per worker so the cores stay busy.
constexpr std::size_t kChunk = 64;
}  // namespace

FullTextRun::FullTextRun(session::Session& session, content::ContentEngine& engine, QObject* parent)
    : QObject(parent), session_(session), engine_(engine), extractor_(&engine.extractor()) {
  connect(&engine_.extractor().searchView(), &platform::WebView::documentComplete, this,
          [this](const QString& address, bool) { pageCompleted(address); });
  // Positions mean nothing in another book or a reshaped catalog.
  connect(&session_, &session::Session::bookAboutToBeReplaced, this, &FullTextRun::cancel);
  connect(&session_, &session::Session::catalogChanged, this, &FullTextRun::cancel);
}

FullTextRun::~FullTextRun() {
  setBusy(false);
  // The engine may be gone already; the run folder's removal takes the page file then.
  if (phase_ == 2 && extractor_) removePageFile();
}

void FullTextRun::start(const std::vector<int>& positions, const QString& keywordText) {
  cancel();
  positions_ = positions;
  archives_.clear();
  next_ = 0;
  keywordText_ = keywordText;
  phase_ = 1;
  setBusy(true);
  slice();
}

void FullTextRun::cancel() {
  ++generation_;
  if (phase_ == 2) {
    removePageFile();
    engine_.extractor().searchView().navigate(QStringLiteral("about:blank"));
  }
  phase_ = 0;
  waitingPage_.clear();
  pageRequested_ = false;
  settling_ = false;
  current_ = -1;
  setBusy(false);
}

void FullTextRun::slice() {
  const store::Book& book = session_.book();
  const store::FullTextSearch searcher(book);
  const text::FullTextQuery query(session::Session::toBook(keywordText_));
  const int generation = generation_;
  QElapsedTimer clock;
  clock.start();
  while (next_ < positions_.size() && clock.elapsed() < kSliceMs) {
    const std::size_t end = std::min(positions_.size(), next_ + kChunk);
    const std::vector<int> chunk(positions_.begin() + static_cast<std::ptrdiff_t>(next_),
                                 positions_.begin() + static_cast<std::ptrdiff_t>(end));
    next_ = end;
    const store::FullTextResult found = searcher.run(chunk, query);
    std::vector<int> hits = found.matches;
    // A damaged item goes through the content engine, which tells the user what failed.
    for (int p : found.unreadable) {
      if (!engine_.gettxtdata(p, content::ContentEngine::kSearchMode)) continue;
      if (generation != generation_) return;
      if (query.matches(session::Session::toBook(engine_.extractor().searchBuffer().toPlainText())))
        hits.push_back(p);
    }
    if (!found.unreadable.empty()) {
      std::vector<int> ordered;
      for (int p : chunk)
        if (std::find(hits.begin(), hits.end(), p) != hits.end()) ordered.push_back(p);
      hits = std::move(ordered);
    }
    archives_.insert(archives_.end(), found.webArchives.begin(), found.webArchives.end());
    for (int p : hits) {
      emit matched(p);
      if (generation != generation_) return;
    }
  }
  if (next_ < positions_.size()) {
    QTimer::singleShot(0, this, [this, generation] {
      if (generation == generation_ && phase_ == 1) slice();
    });
    return;
  }
  endPhase1();
}

void FullTextRun::endPhase1() {
  setBusy(false);
  next_ = 0;
  if (archives_.empty()) {
    phase_ = 0;
    emit finished();
    return;
  }
  phase_ = 2;
  nextPage();
}

void FullTextRun::nextPage() {
  // One load at a time: a load still on its way (the blank page that ended an earlier run)
  // would be merged with this run's and its completion taken for ours.
  if (engine_.extractor().searchView().busy()) {
    settling_ = true;
    return;
  }
  const int size = session_.book().catalog.size();
  while (next_ < archives_.size()) {
    const int p = archives_[next_++];
    if (p < 0 || p >= size) continue;
    // The extractor unpacks the archive, removes the previous page file and sends the search
    // view to its blank page; the page follows from that blank page's completion.
    if (!engine_.gettxtdata(p, content::ContentEngine::kSearchMode)) continue;
    const QString page = engine_.extractor().searchPage();
    if (page.isEmpty()) continue;
    current_ = p;
    waitingPage_ = page;
    return;
  }
  removePageFile();
  engine_.extractor().searchView().navigate(QStringLiteral("about:blank"));
  phase_ = 0;
  current_ = -1;
  emit finished();
}

void FullTextRun::pageCompleted(const QString& address) {
  if (phase_ != 2) return;
  if (settling_) {
    // The blank page asked for before this run has come: the run can use the view now.
    settling_ = false;
    nextPage();
    return;
  }
  if (current_ < 0) return;
  const QString page = engine_.extractor().searchPage();
  if (address == QStringLiteral("about:blank")) {
    if (waitingPage_.isEmpty()) return;
    waitingPage_.clear();
    pageRequested_ = true;
    if (!engine_.extractor().searchView().navigate(page)) {
      pageRequested_ = false;
      nextPage();
    }
    return;
  }
  if (!pageRequested_ || QUrl(address).toLocalFile() != page) return;
  pageRequested_ = false;
  const int generation = generation_;
  QPointer<FullTextRun> self(this);
  pageBodyText(engine_.extractor().searchView(), [self, generation](const QString& body) {
    if (self) self->pageText(body, generation);
  });
}

void FullTextRun::pageText(const QString& body, int generation) {
  if (generation != generation_ || phase_ != 2 || current_ < 0) return;
  // The page's own text: nothing is lower-cased here.
  const text::FullTextQuery query(session::Session::toBook(keywordText_), text::KeywordCase::Exact);
  const int p = current_;
  current_ = -1;
  if (query.matches(session::Session::toBook(body))) {
    emit matched(p);
    if (generation != generation_) return;
  }
  nextPage();
}

void FullTextRun::removePageFile() {
  const QString page = engine_.extractor().searchPage();
  if (!page.isEmpty()) QFile::remove(page);
}

void FullTextRun::setBusy(bool busy) {
  if (busy == busy_ || !qApp) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace mzws::navigate
