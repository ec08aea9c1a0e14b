#include "store/full_text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book_fixture.h"
#include "store/packing.h"
#include "store/search_scope.h"
#include "store/title_finder.h"

namespace mzws::test {
namespace {

using store::ContentKind;
using store::EntryStore;
using store::FullTextSearch;
using store::FullTextSource;
using store::PreparedContent;
using store::SearchScope;
using Positions = std::vector<int>;

// A book with one entry of every way an entry's text is found (or not).
struct SearchBook : BookFixture {
  int add(const std::string& title, const PreparedContent& c) {
    const int p = book.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
    EntryStore::commit(book, p, c);
    return p;
  }
  // A document file of the given kind, optionally with a text copy after it.
  PreparedContent file(const std::string& name, const std::string& bytesUtf8, ContentKind kind,
                       const std::string& copyUtf8 = {}) {
    writeFile(dir / name, text::cp936(bytesUtf8));
    PreparedContent c = EntryStore::prepareFile(dir / name, kind);
    if (!copyUtf8.empty()) {
      std::string packed;
      store::packData(text::cp936(copyUtf8), packed);
      c.item += std::string(4, '\0') + packed;
      c.plainTextSize = static_cast<std::int32_t>(packed.size());
      c.contentSize += 4 + c.plainTextSize;
    }
    return c;
  }
  static PreparedContent rtf(const std::string& rtf, const std::string& copyUtf8 = {}) {
    return EntryStore::prepareRichText(rtf, {}, text::cp936(copyUtf8));
  }
};

constexpr const char* kRtfChinese =
    "{\\rtf1\\ansi\\ansicpg936 \\'b1\\'b1\\'be\\'a9 A\\b BC\\b0\\par}";

struct KindsBook : SearchBook {
  KindsBook() {
    add("plain", EntryStore::preparePlainText(text::cp936("北京和上海")));         // 0
    add("rtf", rtf(kRtfChinese));                                                  // 1
    add("rtf with copy", rtf("{\\rtf1\\ansi nothing\\par}", "北京 copy"));         // 2
    add("word with copy", file("a.doc", "x", ContentKind::WordDocument, "北京"));  // 3
    writeFile(dir / "page.htm", "<html>x</html>");
    add("page with copy", EntryStore::prepareWebPage(dir / "page.htm", text::cp936("北京")));  // 4
    add("archive with copy", file("b.mht", "x", ContentKind::WebArchive, "北京"));             // 5
    add("archive", file("c.mht", "北京", ContentKind::WebArchive));                            // 6
    add("excel", file("d.xls", "北京", ContentKind::ExcelWorkbook));                           // 7
    add("pdf", file("e.pdf", "北京", ContentKind::PdfDocument));                               // 8
    add("word", file("f.doc", "北京", ContentKind::WordDocument));                             // 9
    book.catalog.append("empty", store::CatalogEntry::fresh());                                // 10
    add("plain 2", EntryStore::preparePlainText(text::cp936("上海")));                         // 11
    store::CatalogEntry emptyArchive = store::CatalogEntry::fresh();  // 12: nothing stored
    emptyArchive.setKind(ContentKind::WebArchive);
    book.catalog.append("empty archive", emptyArchive);
  }
};

TEST(FullTextSearch, EachKindIsSearchedThroughItsOwnText) {
  KindsBook f;
  const FullTextSource expected[] = {
      FullTextSource::Document, FullTextSource::Document, FullTextSource::TextCopy,
      FullTextSource::TextCopy, FullTextSource::TextCopy, FullTextSource::TextCopy,
      FullTextSource::WebView,  FullTextSource::None,     FullTextSource::None,
      FullTextSource::None,     FullTextSource::None,     FullTextSource::Document,
      FullTextSource::None,
  };
  ASSERT_EQ(f.book.catalog.size(), 13);
  for (int p = 0; p < 13; ++p) EXPECT_EQ(FullTextSearch::sourceOf(f.book, p), expected[p]) << p;
  EXPECT_EQ(text::cp936ToUtf8(FullTextSearch::searchableText(f.book, 1)), "北京 ABC");
  EXPECT_EQ(text::cp936ToUtf8(FullTextSearch::searchableText(f.book, 2)), "北京 copy");
  EXPECT_EQ(FullTextSearch::searchableText(f.book, 7), "");
}

TEST(FullTextSearch, FindsMatchesAndLeavesTextlessArchivesToTheWebView) {
  KindsBook f;
  const auto saved = f.save("kinds.mws");
  auto reopened = f.reopen(saved);
  struct Case {
    std::string keywords;
    Positions matches;
  } cases[] = {
      {"北京", {0, 1, 2, 3, 4, 5}},
      {"abc", {1}},
      {"上海+北京", {0}},
      {"上海", {0, 11}},
      {"北京+", {}},
      {"copy+北京+COPY", {2}},
  };
  const Positions all = store::searchPositions(f.book.catalog, SearchScope::WholeBook, 0);
  for (const store::Book* b : {&f.book, reopened.get()}) {
    for (const Case& c : cases) {
      const store::FullTextResult r = FullTextSearch(*b, 4).run(all, text::cp936(c.keywords));
      EXPECT_EQ(r.matches, c.matches) << c.keywords;
      EXPECT_EQ(r.webArchives, Positions{6}) << c.keywords;
      EXPECT_TRUE(r.unreadable.empty());
    }
  }
}

// 0 A, 1 A1, 2 A2, 3 A2a, 4 B, 5 B1
struct TreeBook : BookFixture {
  TreeBook() {
    const int a = addText("甲", "北京");
    addText("甲一", "北京上海", a);
    const int a2 = addText("甲二", "上海", a);
    addText("甲二子", "北京", a2);
    const int b = addText("乙", "北京");
    addText("乙一", "天津", b);
  }
};

TEST(SearchScope, RangesFollowTheTree) {
  TreeBook f;
  struct Case {
    SearchScope scope;
    int selected;
    Positions previous, positions;
  } cases[] = {
      {SearchScope::WholeBook, 3, {}, {0, 1, 2, 3, 4, 5}},
      {SearchScope::Branch, 0, {}, {0, 1, 2, 3}},
      {SearchScope::Branch, 2, {}, {2, 3}},  // last child of a non-last top entry
      {SearchScope::Branch, 5, {}, {5}},
      {SearchScope::After, 2, {}, {2, 3, 4, 5}},
      {SearchScope::Before, 2, {}, {0, 1, 2}},
      {SearchScope::InResults, 0, {4, 1}, {4, 1}},
      {SearchScope::InResults, 0, {}, {}},
      {SearchScope::InResults, 0, {9, 2, -1}, {2}},  // stale positions are dropped
      {SearchScope::Branch, -1, {}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(store::searchPositions(f.book.catalog, c.scope, c.selected, c.previous), c.positions)
        << static_cast<int>(c.scope) << " at " << c.selected;
}

TEST(SearchScope, FullTextInResultsKeepsTheTitledEntriesWhoseTextMatches) {
  TreeBook f;
  const Positions all = store::searchPositions(f.book.catalog, SearchScope::WholeBook, 0);
  const Positions titled = store::findTitles(f.book.catalog, all, text::cp936("甲二"), false);
  EXPECT_EQ(titled, (Positions{2, 3}));
  const Positions scope = store::searchPositions(f.book.catalog, SearchScope::InResults, 0, titled);
  EXPECT_EQ(FullTextSearch(f.book).run(scope, text::cp936("北京")).matches, Positions{3});
  // By initials: 甲 J, 乙 and 一 Y.
  EXPECT_EQ(store::findTitles(f.book.catalog, all, " jy ", true), Positions{1});
  EXPECT_EQ(store::findTitles(f.book.catalog, all, "y", true), (Positions{1, 4, 5}));
  EXPECT_EQ(store::findTitles(f.book.catalog, all, "y", false), Positions{});
  EXPECT_EQ(store::findTitles(f.book.catalog, all, "  ", true), Positions{});
  const Positions branch = store::searchPositions(f.book.catalog, SearchScope::Branch, 2);
  EXPECT_EQ(FullTextSearch(f.book).run(branch, text::cp936("北京")).matches, Positions{3});
}

TEST(FullTextSearch, ResultsKeepScanOrderOnAnyNumberOfThreads) {
  SearchBook f;
  Positions expected;
  for (int i = 0; i < 300; ++i) {
    const bool hit = i % 7 == 0 || i % 11 == 0;
    const std::string body = std::string(static_cast<std::size_t>(i * 37 % 5000), 'x') +
                             (hit ? "关键词" : "关键") +
                             std::string(static_cast<std::size_t>(i % 13), 'y');
    f.add("t" + std::to_string(i), EntryStore::preparePlainText(text::cp936(body)));
    if (hit) expected.push_back(i);
  }
  Positions scope = store::searchPositions(f.book.catalog, SearchScope::WholeBook, 0);
  for (unsigned threads : {1u, 3u, 16u, 0u})
    EXPECT_EQ(FullTextSearch(f.book, threads).run(scope, text::cp936("关键词")).matches, expected)
        << threads;
  std::reverse(scope.begin(), scope.end());
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(FullTextSearch(f.book, 8).run(scope, text::cp936("关键词")).matches, expected);
}

TEST(FullTextSearch, ADamagedEntryIsReportedAndTheOthersStillSearched) {
  SearchBook f;
  f.add("a", EntryStore::preparePlainText(text::cp936("北京")));
  f.add("b", EntryStore::preparePlainText(text::cp936("北京")));
  f.add("c", EntryStore::preparePlainText(text::cp936("北京")));
  f.book.catalog.entry(1).setContentOffset(1 << 30);  // past the end of its store
  const store::FullTextResult r = FullTextSearch(f.book).run({-1, 0, 1, 2, 7}, text::cp936("北京"));
  EXPECT_EQ(r.matches, (Positions{0, 2}));
  EXPECT_EQ(r.unreadable, Positions{1});
}

}  // namespace
}  // namespace mzws::test
