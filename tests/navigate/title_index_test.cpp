// The index tab: the sorted list, matching typed text, equal titles and duplicates.
#include "navigate/title_index.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "navigate/index_tab.h"
#include "navigate_fixture.h"

namespace mzws::test {
namespace {

// 0 中国 1 北京 2 zebra 3 重复 (4 Apple) 5 安徽 6 上海 7 zoo 8 北京 9 重复
struct TitleIndexTest : NavigateFixture, ::testing::Test {
  navigate::TitleIndex index{session};
  navigate::IndexTab tab{session, index};

  void SetUp() override {
    for (const char* t : {"中国", "北京", "zebra"}) add(t);
    const int dup = add("重复");
    add("Apple", dup);
    for (const char* t : {"安徽", "上海", "zoo", "北京", "重复"}) add(t);
    opened(0);
    tab.shown();
  }
  QStringList listed() const {
    QStringList titles;
    for (int i = 0; i < tab.list()->count(); ++i) titles << tab.list()->item(i)->text();
    return titles;
  }
  QString selected() const {
    return tab.list()->currentItem() ? tab.list()->currentItem()->text() : QString();
  }
};

TEST_F(TitleIndexTest, ListsEveryTitleSortedWithEqualTitlesTogether) {
  const QStringList titles = listed();
  ASSERT_EQ(titles.size(), 10) << titles.join(' ').toStdString();
  EXPECT_EQ(titles.indexOf("北京") + 1, titles.lastIndexOf("北京"));
  EXPECT_EQ(titles.indexOf("重复") + 1, titles.lastIndexOf("重复"));
  // Chinese titles in pinyin order.
  QStringList chinese;
  for (const QString& t : titles)
    if (t.at(0).unicode() > 0x2000 && !chinese.contains(t)) chinese << t;
  EXPECT_EQ(chinese.indexOf("安徽"), 0);
  EXPECT_LT(chinese.indexOf("北京"), chinese.indexOf("上海"));
  EXPECT_LT(chinese.indexOf("上海"), chinese.indexOf("中国"));
  EXPECT_LT(titles.indexOf("Apple"), titles.indexOf("zebra"));
  EXPECT_LT(titles.indexOf("zebra"), titles.indexOf("zoo"));
}

TEST_F(TitleIndexTest, TypedTextSelectsTheLongestMatchingPrefix) {
  struct Case {
    QString typed;
    bool pinyin;
    QString selected;
  } cases[] = {
      {"zo", true, "zoo"},
      {"ZOO", true, "zoo"},
      {"zeb", false, "zebra"},
      {"zg", true, "中国"},  // initials
      {"bj", true, "北京"},
      // with Z (text or initials)
      {"上", false, "上海"},
      {"apple pie", false, "Apple"},
  };
  for (const Case& c : cases) {
    if (tab.pinyin()->isChecked() != c.pinyin) tab.pinyin()->click();
    tab.list()->setCurrentRow(-1);
    tab.keywordBox()->setText(c.typed);
    EXPECT_EQ(selected(), c.selected.isEmpty() ? QString() : c.selected) << c.typed.toStdString();
  }
  if (!tab.pinyin()->isChecked()) tab.pinyin()->click();
  // zho and zh find nothing; z takes the first listed title with Z in its text or initials.
  QString firstZ;
  for (const QString& t : listed())
    if (firstZ.isEmpty() && (t.startsWith('z') || t == "中国")) firstZ = t;
  tab.keywordBox()->setText("zhong");
  EXPECT_EQ(selected(), firstZ);
  tab.keywordBox()->setText("zh");
  EXPECT_EQ(selected(), firstZ);
  // Nothing matching leaves the selection where it was; blank text does nothing.
  if (!tab.pinyin()->isChecked()) tab.pinyin()->click();
  tab.keywordBox()->setText("zoo");
  tab.keywordBox()->setText("qqq");
  EXPECT_EQ(selected(), "zoo");
  tab.keywordBox()->setText("  ");
  EXPECT_EQ(selected(), "zoo");
}

TEST_F(TitleIndexTest, EqualTitlesShowTheirEntriesInCatalogOrder) {
  const int first = static_cast<int>(listed().indexOf("重复"));
  struct Case {
    int row;
    int position;
  } cases[] = {{first, 3}, {first + 1, 9}, {static_cast<int>(listed().indexOf("北京")) + 1, 8}};
  for (const Case& c : cases) {
    shown.clear();
    tab.list()->setCurrentRow(c.row);
    tab.showButton()->click();
    EXPECT_EQ(shown, QList<int>{c.position});
    EXPECT_EQ(tab.list()->currentRow(), c.row);  // kept through the box's own matching
    EXPECT_EQ(tab.list()->toolTip(), QString::number(c.position));
  }
  EXPECT_EQ(tab.keywordBox()->text(), "北京");
  // With no selection the first title is shown.
  shown.clear();
  tab.list()->setCurrentRow(-1);
  tab.showSelected();
  EXPECT_EQ(shown.size(), 1);
  // A title renamed since the list was made shows nothing.
  session.book().catalog.setTitle(7, text::cp936("改名"));
  shown.clear();
  tab.list()->setCurrentRow(static_cast<int>(listed().indexOf("zoo")));
  tab.showSelected();
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TitleIndexTest, DuplicatesAreFoundDownwardsThenFromTheTop) {
  const QStringList titles = listed();
  const int beijing = static_cast<int>(titles.indexOf("北京"));
  const int repeat = static_cast<int>(titles.indexOf("重复"));
  const int lower = std::min(beijing, repeat), upper = std::max(beijing, repeat);
  tab.list()->setCurrentRow(0);
  tab.findDuplicate();
  EXPECT_EQ(tab.list()->currentRow(), lower + 1);
  tab.findDuplicate();
  EXPECT_EQ(tab.list()->currentRow(), upper + 1);
  tab.findDuplicate();  // none below: from the top
  EXPECT_EQ(tab.list()->currentRow(), lower + 1);
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST(TitleIndexSingleTest, OneTitleHasNoDuplicate) {
  NavigateFixture f;
  f.add("唯一");
  f.opened(0);
  navigate::TitleIndex index{f.session};
  navigate::IndexTab tab{f.session, index};
  tab.shown();
  tab.findDuplicate();
  EXPECT_EQ(tab.list()->currentRow(), 0);
  EXPECT_EQ(f.prompter.messages(), QStringList{"已没有重复的目录！"});
}

}  // namespace
}  // namespace mzws::test
