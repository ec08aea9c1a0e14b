#include "navigate/title_search.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/navigation_cycle.h"
#include "navigate/full_text_run.h"
#include "navigate/page_script.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "session/session.h"
#include "store/title_finder.h"

namespace mzws::navigate {

namespace {
const QString kCaption = QStringLiteral("提示");

bool isLead(unsigned char byte) { return byte >= 0x80; }

// The document position of the character that is the count-th of the editor's text as
// textCp936() gives it: pictures are not in that text but take a position each.
int documentPosition(const QString& plain, int count) {
  int seen = 0;
  int at = 0;
  while (at < plain.size() && seen < count) {
    const QChar c = plain.at(at);
    if (c == QChar::ObjectReplacementCharacter) {
      ++at;
      continue;
    }
    // A character outside the basic plane is one '?' in code page 936 but two positions.
    at += c.isHighSurrogate() && at + 1 < plain.size() ? 2 : 1;
    ++seen;
  }
  while (at < plain.size() && plain.at(at) == QChar::ObjectReplacementCharacter) ++at;
  return at;
}
}  // namespace

TitleSearch::TitleSearch(session::Session& session, content::ContentArea& area,
                         content::ContentEngine& engine, QObject* parent)
    : QObject(parent),
      session_(session),
      area_(area),
      engine_(engine),
      run_(new FullTextRun(session, engine, this)) {
  connect(run_, &FullTextRun::matched, this, &TitleSearch::addResult);
  connect(run_, &FullTextRun::finished, this, &TitleSearch::fullTextFinished);
  connect(&engine_.cycle(), &content::NavigationCycle::pageLoaded, this,
          &TitleSearch::highlightPage);
  connect(&session_, &session::Session::bookAboutToBeReplaced, this, &TitleSearch::clearResults);
}

TitleSearch::~TitleSearch() = default;

bool TitleSearch::running() const { return run_->running(); }

bool TitleSearch::search(int selected) {
  if (keywordText_.trimmed().isEmpty()) {
    session_.prompter().message(QStringLiteral("查找的关键词不能为空!"), kCaption);
    emit focusRequested();
    return false;
  }
  const store::Book& book = session_.book();
  if (book.catalog.size() == 0) return true;
  const store::SearchScope scope = advanced_ ? scope_ : store::SearchScope::WholeBook;
  const std::vector<int> range = store::searchPositions(book.catalog, scope, selected, positions_);
  // "在结果中搜索" with no results does nothing at all.
  if (range.empty()) return true;
  run_->cancel();
  clearResults();
  if (mode_ == Mode::FullText) {
    run_->start(range, keywordText_);
    return true;
  }
  const std::vector<int> found =
      store::findTitles(book.catalog, range, session::Session::toBook(keywordText_), pinyin_);
  for (int p : found) addResult(p);
  if (found.empty()) session_.prompter().message(QStringLiteral("找不到记录"), kCaption);
  emit searchFinished();
  return true;
}

void TitleSearch::addResult(int position) {
  if (static_cast<int>(positions_.size()) >= kResultRoom) return;
  const QString title = session::Session::fromBook(session_.book().catalog.title(position));
  titles_ << title;
  positions_.push_back(position);
  emit resultAdded(title);
}

void TitleSearch::fullTextFinished() {
  if (titles_.isEmpty()) session_.prompter().message(QStringLiteral("没有找到记录!"), kCaption);
  emit searchFinished();
}

void TitleSearch::clearResults() {
  titles_.clear();
  positions_.clear();
  emit resultsCleared();
}

void TitleSearch::setTabActive(bool active) {
  if (active == tabActive_) return;
  tabActive_ = active;
  const int size = session_.book().catalog.size();
  if (!active)
    sizeWhenLeft_ = size;
  else if (sizeWhenLeft_ >= 0 && sizeWhenLeft_ != size)
    clearResults();
}

void TitleSearch::choose(int row) {
  if (row < 0 || row >= static_cast<int>(positions_.size())) return;
  const int p = positions_[row];
  // A stale position never reaches past the catalog.
  if (p < 0 || p >= session_.book().catalog.size()) return;
  emit session_.showEntryRequested(p);
  emit session_.entryChosen(p);
  area_.textPane().setReadOnly(true);
  if (mode_ == Mode::FullText) selectKeyword();
}

void TitleSearch::selectKeyword() {
  if (session_.display().view != session::View::Text || !area_.textInFront()) return;
  if (keywordText_.isEmpty()) return;
  platform::RichTextEdit& editor = area_.textPane();
  int length = 0;
  const int at = editorOffset(editor.textCp936(), session::Session::toBook(keywordText_), &length);
  if (at < 0) return;
  const QString plain = editor.toPlainText();
  const int start = documentPosition(plain, at);
  const int end = documentPosition(plain, at + length);
  editor.setSelection(start, end - start);
}

int TitleSearch::editorOffset(const std::string& text, const std::string& keyword, int* length) {
  if (keyword.empty()) return -1;
  // Walks the characters rather than counting high bytes, so that a trail byte below 0x80
  // still belongs to its character and a match never starts inside one.
  int characters = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, keyword.size(), keyword) == 0) {
      int count = 0;
      for (std::size_t k = 0; k < keyword.size();) {
        const std::size_t step =
            isLead(static_cast<unsigned char>(keyword[k])) && k + 1 < keyword.size() ? 2
            : keyword[k] == '\r' && k + 1 < keyword.size() && keyword[k + 1] == '\n' ? 2
                                                                                     : 1;
        k += step;
        ++count;
      }
      if (length) *length = count;
      return characters;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (isLead(c) && i + 1 < text.size())
      i += 2;
    else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      i += 2;
    else
      ++i;
    ++characters;
  }
  return -1;
}

void TitleSearch::highlightPage() { highlightAttempt(0); }

void TitleSearch::highlightAttempt(int attempt) {
  if (!tabActive_ || keywordText_.isEmpty() || keywordText_.contains(QLatin1Char('+'))) return;
  const QString file = session_.display().currentPageFile;
  if (!file.contains(QStringLiteral(".htm"), Qt::CaseInsensitive) &&
      !file.contains(QStringLiteral(".mht"), Qt::CaseInsensitive))
    return;
  // From the start of the page, any case, the first occurrence becomes the selection; a page
  // whose object model refuses is left as it is.
  const QString literal =
      QString::fromUtf8(QJsonDocument(QJsonArray{keywordText_}).toJson(QJsonDocument::Compact));
  runInPage(area_.webView(),
            QStringLiteral(
                "(function(k){try{var b=document.body;if(!b)return false;"
                "var w=document.createTreeWalker(b,NodeFilter.SHOW_TEXT),l=k.toLowerCase(),n;"
                "while((n=w.nextNode())){var i=n.data.toLowerCase().indexOf(l);if(i<0)continue;"
                "var r=document.createRange();r.setStart(n,i);r.setEnd(n,i+k.length);"
                "var s=window.getSelection();s.removeAllRanges();s.addRange(r);"
                "if(n.parentElement)n.parentElement.scrollIntoView();return true;}"
                "return false;}catch(e){return false;}})(%1[0])")
                .arg(literal),
            [this, file, attempt](const QVariant& found) {
              // A busy machine may report the page before its text is laid out: try again a
              // few times while the same page is shown.
              if (found.toBool() || attempt >= 50 || session_.display().currentPageFile != file)
                return;
              QTimer::singleShot(200, this, [this, attempt] { highlightAttempt(attempt + 1); });
            });
}

}  // namespace mzws::navigate
