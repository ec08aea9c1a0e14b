#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

namespace mzws::session {
class Session;
}
namespace mzws::content {
class ContentEngine;
class TextExtractor;
}  // namespace mzws::content

namespace mzws::navigate {

// One full-text search over a list of catalog positions. Phase 1 reads the text the book holds
// for each entry, in slices between event-loop turns so the window stays responsive, with the
// busy cursor up; phase 2 then reads each web archive without text copy through the content
// engine's hidden search view, one page at a time. Matches are reported in scan order.
class FullTextRun : public QObject {
  Q_OBJECT

 public:
  FullTextRun(session::Session& session, content::ContentEngine& engine, QObject* parent = nullptr);
  ~FullTextRun() override;

  // Starts searching positions for keyword text (untrimmed, split at "+"); a run under way is
  // dropped first. The caller has refused blank keyword text.
  void start(const std::vector<int>& positions, const QString& keywordText);
  // Drops the run under way: no more matches are reported and the page file is removed.
  void cancel();
  // A run is under way (either phase).
  bool running() const { return phase_ != 0; }
  // Which phase runs: 0 none, 1 reading stored text, 2 reading pages in the search view.
  int phase() const { return phase_; }

 signals:
  // The entry at position holds every keyword.
  void matched(int position);
  // The run ended by itself (not by cancel()).
  void finished();

 private:
  void slice();
  void endPhase1();
  void nextPage();
  void pageCompleted(const QString& address);
  void pageText(const QString& body, int generation);
  void removePageFile();
  void setBusy(bool busy);

  session::Session& session_;
  content::ContentEngine& engine_;
  QPointer<content::TextExtractor> extractor_;  // outlived by this run in a closing window
  std::vector<int> positions_;
  std::vector<int> archives_;  // phase 2's positions, in scan order
  std::size_t next_ = 0;       // phase 1: next index into positions_; phase 2: into archives_
  QString keywordText_;
  QString waitingPage_;         // the page file the search view is to load after its blank page
  bool pageRequested_ = false;  // the search view was sent to the page file
  bool settling_ = false;       // waiting for a load from before this run to complete
  int current_ = -1;            // the archive being read in phase 2
  int phase_ = 0;
  int generation_ = 0;  // tells a dropped run's callbacks from the current one's
  bool busy_ = false;
};

}  // namespace mzws::navigate
