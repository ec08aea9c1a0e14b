#include "navigate/bookmarks.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "navigate/bookmark_file.h"
#include "navigate/bookmark_tab.h"
#include "navigate_fixture.h"
#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "store/executable_builder.h"
#include "store/le.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using navigate::BookmarkFile;

// 0 序; 1 第一章 (2 第一节); 3 第二章
struct BookmarksTest : NavigateFixture, ::testing::Test {
  navigate::Bookmarks bookmarks{session};
  navigate::BookmarkTab tab{bookmarks};

  void SetUp() override {
    add("序");
    const int one = add("第一章");
    add("第一节", one);
    add("第二章");
    for (int p = 0; p < 4; ++p)
      store::EntryStore::commit(session.book(), p,
                                store::EntryStore::preparePlainText(text::cp936("正文")));
    opened(0);
  }
  void bookmarkFromEditor(int p) {
    session.book().currentEntry = p;
    emit session.bookmarkRequested(true);
  }
  QStringList listed() const {
    QStringList out;
    for (int i = 0; i < tab.list()->count(); ++i) out << tab.list()->item(i)->text();
    return out;
  }
  bool flagged(int p) { return session.book().catalog.entry(p).bookmarked(); }
  static std::string sideFileBytes(std::initializer_list<std::int32_t> words) {
    std::string bytes;
    for (std::int32_t w : words) store::appendI32(bytes, w);
    return bytes;
  }
};

TEST_F(BookmarksTest, TheEditorListsAnEntryOnceAndTheCatalogOnlyFlagsIt) {
  bookmarkFromEditor(3);
  bookmarkFromEditor(3);
  EXPECT_EQ(listed(), QStringList{QStringLiteral("第二章")});
  EXPECT_EQ(bookmarks.positions(), QList<int>{3});
  EXPECT_TRUE(session.book().bookmarksChanged);
  EXPECT_TRUE(bookmarks.changedSinceOpened());

  session.book().currentEntry = 1;
  emit session.bookmarkRequested(false);
  EXPECT_TRUE(flagged(1));
  EXPECT_EQ(listed(), QStringList{QStringLiteral("第二章")});
  // Showing the tab lists every flagged entry in catalog order.
  bookmarks.refresh();
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("第一章"), QStringLiteral("第二章")}));
  EXPECT_EQ(bookmarks.positions(), (QList<int>{1, 3}));
}

TEST_F(BookmarksTest, ChoosingABookmarkShowsItsEntry) {
  bookmarkFromEditor(2);
  bookmarkFromEditor(0);
  shown.clear();
  tab.list()->setCurrentRow(0);
  emit tab.list()->itemClicked(tab.list()->item(1));
  EXPECT_EQ(shown, QList<int>{0});
}

TEST_F(BookmarksTest, RemovingMovesTheSelectionOnAndClearsTheFlag) {
  struct Case {
    int removed;
    int selectedNext;
    QStringList left;
  };
  const Case cases[] = {
      {0, 0, {QStringLiteral("第一节"), QStringLiteral("第二章")}},
      {1, 1, {QStringLiteral("第一章"), QStringLiteral("第二章")}},
      {2, 1, {QStringLiteral("第一章"), QStringLiteral("第一节")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    for (int p = 0; p < 4; ++p) session.book().catalog.entry(p).setBookmarked(p >= 1);
    bookmarks.refresh();
    session.book().bookmarksChanged = false;
    tab.list()->setCurrentRow(c.removed);
    tab.removeButton()->click();
    EXPECT_EQ(listed(), c.left);
    EXPECT_EQ(tab.list()->currentRow(), c.selectedNext);
    EXPECT_FALSE(flagged(c.removed + 1));
    EXPECT_TRUE(session.book().bookmarksChanged);
  }
  // The last one leaves an empty list; with nothing selected nothing happens.
  bookmarks.refresh();
  tab.list()->clearSelection();
  tab.removeButton()->click();
  EXPECT_EQ(listed().size(), 2);
  EXPECT_EQ(bookmarks.remove(0), 0);
  EXPECT_EQ(bookmarks.remove(0), -1);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(bookmarks.remove(0), -1);
}

TEST_F(BookmarksTest, AMovedEntryKeepsItsBookmarkAndTheListFollows) {
  bookmarkFromEditor(3);
  store::Catalog& catalog = session.book().catalog;
  const int moved = catalog.moveBranch(3, 0, store::AttachMode::InsertBefore);
  emit session.catalogChanged();
  EXPECT_EQ(moved, 0);
  EXPECT_TRUE(flagged(0));
  EXPECT_EQ(bookmarks.positions(), QList<int>{0});
  EXPECT_EQ(listed(), QStringList{QStringLiteral("第二章")});
}

TEST_F(BookmarksTest, BookmarksTravelWithTheBookFile) {
  bookmarkFromEditor(2);
  const fs::path path = dir / "book.mws";
  ASSERT_TRUE(store::BookWriter(session.book()).savefile1(path, store::SaveMode::Save));
  EXPECT_FALSE(session.book().bookmarksChanged);

  // Only a bookmark changed: the records are rewritten in place.
  bookmarkFromEditor(0);
  store::BookWriter(session.book()).Savefile3();

  emit session.bookAboutToBeReplaced();
  store::BookReader::open(session.book(), store::locateBook(path));
  emit session.bookReplaced();
  EXPECT_EQ(bookmarks.positions(), (QList<int>{0, 2}));
  EXPECT_FALSE(bookmarks.changedSinceOpened());
  // A book file has no side file.
  EXPECT_TRUE(bookmarks.sideFile().empty());
}

TEST_F(BookmarksTest, AnExecutableBookKeepsItsBookmarksBesideTheExecutable) {
  const fs::path exe = dir / "Tang";
  store::ExecutableBuilder(session.book()).saveexefile(MZWS_BINARY_DIR "/src/cli/mws", exe);
  auto openExe = [&] {
    emit session.bookAboutToBeReplaced();
    store::BookReader::open(session.book(), store::locateBook(exe));
    emit session.bookReplaced();
  };
  openExe();
  ASSERT_TRUE(session.book().fromExecutable);
  const fs::path side = dir / "Tang书签.msq";
  EXPECT_EQ(bookmarks.sideFile(), side);
  EXPECT_TRUE(bookmarks.positions().isEmpty());

  bookmarkFromEditor(3);
  bookmarkFromEditor(1);
  bookmarks.keepSideFile();
  EXPECT_EQ(readFile(side), sideFileBytes({2, 1, 3}));

  openExe();
  EXPECT_EQ(bookmarks.positions(), (QList<int>{1, 3}));
  EXPECT_FALSE(bookmarks.changedSinceOpened());

  // The executable itself is never written.
  const std::string program = readFile(exe);
  bookmarks.remove(0);
  bookmarks.remove(0);
  bookmarks.keepSideFile();
  EXPECT_FALSE(fs::exists(side));
  EXPECT_EQ(readFile(exe), program);
}

TEST_F(BookmarksTest, AChangedExecutableBookLeavesItsSideFileAlone) {
  const fs::path exe = dir / "book.exe";
  store::ExecutableBuilder(session.book()).saveexefile(MZWS_BINARY_DIR "/src/cli/mws", exe);
  emit session.bookAboutToBeReplaced();
  store::BookReader::open(session.book(), store::locateBook(exe));
  emit session.bookReplaced();
  EXPECT_EQ(bookmarks.sideFile(), dir / "book书签.msq");
  bookmarkFromEditor(0);
  session.book().markChanged();
  bookmarks.keepSideFile();
  EXPECT_FALSE(fs::exists(dir / "book书签.msq"));
}

TEST(BookmarkFileTest, TheSideFileIsNamedAfterTheExecutable) {
  const std::pair<const char*, const char*> cases[] = {
      {"/books/Tang.exe", "/books/Tang书签.msq"}, {"/books/Tang.EXE", "/books/Tang书签.msq"},
      {"/Books/tang", "/Books/tang书签.msq"},     {"/books/exe", "/books/exe书签.msq"},
      {"/books/唐诗.exe", "/books/唐诗书签.msq"},
  };
  for (const auto& [exe, side] : cases)
    EXPECT_EQ(BookmarkFile::pathFor(exe), fs::path(side)) << exe;
}

TEST_F(BookmarksTest, ADamagedSideFileSetsOnlyWhatItReallyHolds) {
  struct Case {
    std::string bytes;
    std::vector<int> flags;
  };
  const Case cases[] = {
      {"", {}},
      {std::string("\x01\x00", 2), {}},
      {sideFileBytes({-1, 1}), {}},
      {sideFileBytes({1000000, 1, 2}), {1, 2}},  // more announced than the file holds
      {sideFileBytes({3, 0, 99, -5}), {0}},      // positions outside the catalog
      {sideFileBytes({2, 3}) + "\x01", {3}},     // cut in the middle of a position
  };
  const fs::path side = dir / "side书签.msq";
  for (const Case& c : cases) {
    for (int p = 0; p < 4; ++p) session.book().catalog.entry(p).setBookmarked(false);
    writeFile(side, c.bytes);
    BookmarkFile::load(side, session.book());
    EXPECT_EQ(BookmarkFile::flagged(session.book()), c.flags);
  }
}

}  // namespace
}  // namespace mzws::test
