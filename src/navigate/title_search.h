#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "store/search_scope.h"

namespace mzws::session {
class Session;
}
namespace mzws::content {
class ContentArea;
class ContentEngine;
}  // namespace mzws::content

namespace mzws::navigate {

class FullTextRun;

// The search tab's controller: title search (by text and by pinyin initials) and full-text
// search over a range of the catalog, the result list with its array of catalog positions,
// showing a chosen result with the keyword selected or highlighted.
class TitleSearch : public QObject {
  Q_OBJECT

 public:
  // "目录搜索" or "全文搜索(用+表示查找几个关键词)".
  enum class Mode { Titles, FullText };

  // Room in the result array: more than the catalog can hold.
  static constexpr int kResultRoom = 5003;

  TitleSearch(session::Session& session, content::ContentArea& area, content::ContentEngine& engine,
              QObject* parent = nullptr);
  ~TitleSearch() override;

  Mode mode() const { return mode_; }
  void setMode(Mode mode) { mode_ = mode; }
  // "启用汉字拼音首字母搜索" (title mode only).
  bool pinyin() const { return pinyin_; }
  void setPinyin(bool on) { pinyin_ = on; }
  // "高级选项" and the scope ticked under it.
  bool advanced() const { return advanced_; }
  void setAdvanced(bool on) { advanced_ = on; }
  store::SearchScope scope() const { return scope_; }
  void setScope(store::SearchScope scope) { scope_ = scope; }

  // The keyword box's text as typed; highlighting in pages reads it too.
  const QString& keywordText() const { return keywordText_; }
  void setKeywordText(const QString& text) { keywordText_ = text; }

  // The search command with the catalog's selected entry; false when the keyword was blank
  // (the box takes the focus back).
  bool search(int selected);
  // A full-text search is still reading (phase 1 or 2).
  bool running() const;

  // Choosing the result at row: its entry is shown read-only, with the keyword selected in
  // the editor after a full-text search.
  void choose(int row);

  const QStringList& titles() const { return titles_; }
  const std::vector<int>& positions() const { return positions_; }
  // Empties the result list and its positions.
  void clearResults();

  // The search tab came to the front or left it. Pages are highlighted only while it is in
  // front; coming back to a catalog of another size empties the result list.
  void setTabActive(bool active);

  // The editor position of the first whole occurrence of cp936 keyword bytes in cp936 text
  // whose paragraphs end in CR LF, counting a double-byte character and a CR LF as one each;
  // -1 when none starts on a character boundary. length gets the keyword's length.
  static int editorOffset(const std::string& text, const std::string& keyword, int* length);

 signals:
  // The result list was emptied or a result appended.
  void resultsCleared();
  void resultAdded(const QString& title);
  // The keyword box should take the focus.
  void focusRequested();
  // A search ended (the full-text search after its last page).
  void searchFinished();

 private:
  void addResult(int position);
  void fullTextFinished();
  void selectKeyword();
  void highlightPage();
  void highlightAttempt(int attempt);

  session::Session& session_;
  content::ContentArea& area_;
  content::ContentEngine& engine_;
  FullTextRun* run_;
  Mode mode_ = Mode::Titles;
  bool pinyin_ = true;
  bool advanced_ = false;
  store::SearchScope scope_ = store::SearchScope::Branch;
  bool tabActive_ = false;
  int sizeWhenLeft_ = -1;
  QString keywordText_;
  QStringList titles_;
  std::vector<int> positions_;  // the result array, one catalog position per listed title
};

}  // namespace mzws::navigate
