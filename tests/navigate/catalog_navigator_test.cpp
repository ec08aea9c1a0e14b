#include "navigate/catalog_navigator.h"

#include <gtest/gtest.h>

#include <QTreeView>

#include "navigate/catalog_model.h"
#include "navigate/catalog_pane.h"
#include "navigate_fixture.h"

namespace mzws::test {
namespace {

using navigate::CatalogNavigator;
using navigate::CatalogPane;
using navigate::VisitedHistory;

// 0 总论; 1 第一章 (2 第一节 (3 要点), 4 第二节); 5 第二章; 6 附录
struct NavigatorTest : NavigateFixture, ::testing::Test {
  std::unique_ptr<CatalogPane> pane;
  std::unique_ptr<CatalogNavigator> navigator;
  QStringList pathLines;

  void SetUp() override {
    add("总论");
    const int one = add("第一章");
    const int section = add("第一节", one);
    add("要点", section);
    add("第二节", one);
    add("第二章");
    add("附录");
    pane = std::make_unique<CatalogPane>(session);
    navigator = std::make_unique<CatalogNavigator>(session, *pane);
    QObject::connect(navigator.get(), &CatalogNavigator::pathLineChanged,
                     [this](const QString& line) { pathLines << line; });
    opened(0);
  }

  int current() const { return session.book().currentEntry; }

  // What a click on an entry does: the tree's selection moves, and settles 30 ms later.
  void click(int position) {
    pane->tree()->setCurrentIndex(pane->model().indexOf(position));
    pane->tree()->expandAll();
  }
  // Lets the selection delay run out.
  void settle() {
    bool fired = false;
    QTimer::singleShot(CatalogPane::kSelectionDelayMs * 4, [&] { fired = true; });
    waitUntil([&] { return fired; });
  }
};

TEST_F(NavigatorTest, PathLineNamesTheWayDownToTheSelectedEntry) {
  EXPECT_EQ(navigator->pathLine(), QStringLiteral("  当前目录：总论"));
  EXPECT_EQ(navigator->pathLineFor(3), QStringLiteral("  当前目录：第一章 ->第一节 ->要点"));
  EXPECT_EQ(navigator->pathLineFor(4), QStringLiteral("  当前目录：第一章 ->第二节"));
  EXPECT_EQ(navigator->pathLineFor(-1), QStringLiteral("  当前目录："));
  click(3);
  settle();
  EXPECT_EQ(navigator->pathLine(), QStringLiteral("  当前目录：第一章 ->第一节 ->要点"));
  ASSERT_FALSE(pathLines.isEmpty());
  EXPECT_EQ(pathLines.last(), navigator->pathLine());
}

TEST_F(NavigatorTest, SettledClickSwitchesTheCurrentEntry) {
  click(4);
  EXPECT_EQ(current(), 0) << "the switch waits for the selection to settle";
  ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
  EXPECT_EQ(current(), 4);
  EXPECT_EQ(shown, QList<int>{4});
  EXPECT_EQ(navigator->history().cursor(), 1);
  EXPECT_EQ(navigator->history().at(1), 4);

  // Moving quickly over several entries reports only where the selection came to rest.
  click(1);
  click(5);
  ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
  settle();
  EXPECT_EQ(shown, (QList<int>{4, 5}));
}

TEST_F(NavigatorTest, PreviousAndNextPageStepThroughCatalogOrder) {
  navigator->nextPage();
  navigator->nextPage();
  EXPECT_EQ(current(), 2);
  navigator->previousPage();
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(pane->selectedPosition(), 1);
  navigator->previousPage();
  navigator->previousPage();
  EXPECT_EQ(current(), 0) << "nothing before the first entry";
  for (int i = 0; i < 10; ++i) navigator->nextPage();
  EXPECT_EQ(current(), 6) << "nothing after the last entry";
  EXPECT_EQ(shown, (QList<int>{1, 2, 1, 0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(NavigatorTest, BackAndForwardWalkTheVisitedEntries) {
  navigator->nextPage();  // 1
  click(4);
  settle();
  click(6);
  settle();
  ASSERT_EQ(current(), 6);

  struct Step {
    void (CatalogNavigator::*move)();
    int expected;
  };
  const Step steps[] = {{&CatalogNavigator::back, 4},    {&CatalogNavigator::back, 1},
                        {&CatalogNavigator::back, 0},    {&CatalogNavigator::back, 0},
                        {&CatalogNavigator::forward, 1}, {&CatalogNavigator::forward, 4},
                        {&CatalogNavigator::forward, 6}, {&CatalogNavigator::forward, 6}};
  for (const Step& s : steps) {
    (navigator.get()->*s.move)();
    EXPECT_EQ(current(), s.expected);
    EXPECT_EQ(pane->selectedPosition(), s.expected);
  }

  // A new switch after going back drops the entries ahead.
  navigator->back();
  navigator->back();  // at 1
  click(5);
  settle();
  EXPECT_EQ(current(), 5);
  navigator->forward();
  EXPECT_EQ(current(), 5);
  navigator->back();
  EXPECT_EQ(current(), 1);
}

TEST_F(NavigatorTest, HistoryStartsAtTheEntryShownWhenTheBookOpens) {
  opened(3);
  EXPECT_EQ(pane->selectedPosition(), 3);
  EXPECT_EQ(navigator->history().at(0), 3);
  EXPECT_EQ(navigator->history().top(), 0);
  navigator->back();
  EXPECT_EQ(current(), 3);
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(NavigatorTest, BlockedClicksPutTheSelectionBack) {
  click(2);
  settle();
  ASSERT_EQ(current(), 2);
  shown.clear();

  session.display().catalogClicksEnabled = false;
  click(5);
  settle();
  EXPECT_EQ(pane->selectedPosition(), 2);
  EXPECT_EQ(current(), 2);
  navigator->nextPage();
  navigator->back();
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(pane->selectedPosition(), 2);
  EXPECT_TRUE(shown.isEmpty());

  session.display().catalogClicksEnabled = true;
  click(5);
  settle();
  EXPECT_EQ(current(), 5);
}

TEST_F(NavigatorTest, SelectionIsIgnoredWhileABookIsRead) {
  session.display().loading = true;
  click(5);
  settle();
  EXPECT_EQ(current(), 0);
  EXPECT_TRUE(shown.isEmpty());
  session.display().loading = false;
}

TEST_F(NavigatorTest, LeaveCheckCanKeepTheCurrentEntry) {
  QList<std::pair<int, int>> asked;
  bool allow = false;
  navigator->setLeaveCheck([&](int from, int to) {
    asked << std::make_pair(from, to);
    return allow;
  });
  click(4);
  settle();
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(pane->selectedPosition(), 0);
  allow = true;
  navigator->nextPage();
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(asked, (QList<std::pair<int, int>>{{0, 4}, {0, 1}}));
}

TEST_F(NavigatorTest, PictureInItsOwnWindowLeavesTheCurrentEntry) {
  ownWindow << 5;
  click(2);
  settle();
  click(5);
  settle();
  EXPECT_EQ(shown, (QList<int>{2, 5}));
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(pane->selectedPosition(), 2);
  EXPECT_EQ(navigator->pathLine(), QStringLiteral("  当前目录：第一章 ->第一节"));
  navigator->back();
  EXPECT_EQ(current(), 0) << "the picture was not recorded as visited";
}

TEST(VisitedHistoryTest, FullHistoryDropsTheOldestEntries) {
  VisitedHistory history;
  history.start(7);
  for (int i = 1; i < VisitedHistory::kSlots + 10; ++i) history.push(i);
  EXPECT_EQ(history.cursor(), VisitedHistory::kSlots - 1);
  EXPECT_EQ(history.at(history.cursor()), VisitedHistory::kSlots + 9);
  EXPECT_EQ(history.back(), VisitedHistory::kSlots + 8);
  EXPECT_EQ(history.forward(), VisitedHistory::kSlots + 9);
  EXPECT_EQ(history.forward(), std::nullopt);
  history.reset();
  EXPECT_EQ(history.back(), std::nullopt);
  EXPECT_EQ(history.forward(), std::nullopt);
}

}  // namespace
}  // namespace mzws::test
