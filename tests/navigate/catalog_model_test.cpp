#include "navigate/catalog_model.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTreeView>

#include "navigate/catalog_icons.h"
#include "navigate/catalog_pane.h"
#include "navigate_fixture.h"

namespace mzws::test {
namespace {

using navigate::CatalogIcons;
using navigate::CatalogModel;

// 0 前言; 1 第一章 (2 第一节, 3 第二节 (4 小结)); 5 附录
struct CatalogModelTest : NavigateFixture, ::testing::Test {
  CatalogModel model{session};

  void SetUp() override {
    add("前言");
    const int one = add("第一章");
    add("第一节", one);
    const int two = add("第二节", one);
    add("小结", two);
    add("附录");
    opened();
  }

  QString titleAt(const QModelIndex& index) const { return model.data(index).toString(); }
};

TEST_F(CatalogModelTest, TreeMirrorsTheCatalog) {
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(titleAt(model.index(0, 0)), QStringLiteral("前言"));
  EXPECT_EQ(titleAt(model.index(2, 0)), QStringLiteral("附录"));
  const QModelIndex chapter = model.index(1, 0);
  ASSERT_EQ(model.rowCount(chapter), 2);
  const QModelIndex section = model.index(1, 0, chapter);
  EXPECT_EQ(titleAt(section), QStringLiteral("第二节"));
  EXPECT_EQ(model.parent(section), chapter);
  EXPECT_FALSE(model.parent(chapter).isValid());
  EXPECT_EQ(titleAt(model.index(0, 0, section)), QStringLiteral("小结"));
  EXPECT_FALSE(model.index(3, 0).isValid());
  EXPECT_FALSE(model.index(0, 1).isValid());
}

TEST_F(CatalogModelTest, PositionsAndIndexesRoundTrip) {
  const store::Catalog& catalog = session.book().catalog;
  for (int p = 0; p < catalog.size(); ++p) {
    const QModelIndex index = model.indexOf(p);
    ASSERT_TRUE(index.isValid()) << p;
    EXPECT_EQ(model.positionOf(index), p);
    EXPECT_EQ(titleAt(index), session::Session::fromBook(catalog.title(p)));
    EXPECT_EQ(model.parent(index) == QModelIndex() ? -1 : model.positionOf(model.parent(index)),
              catalog.parentOf(p));
  }
  EXPECT_FALSE(model.indexOf(catalog.size()).isValid());
  EXPECT_EQ(model.positionOf({}), -1);
}

TEST_F(CatalogModelTest, FollowsTheCoreTreeRatherThanACopy) {
  session.book().catalog.setTitle(5, text::cp936("后记"));
  add("索引");
  emit session.catalogChanged();
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(titleAt(model.index(2, 0)), QStringLiteral("后记"));
  EXPECT_EQ(titleAt(model.index(3, 0)), QStringLiteral("索引"));

  emit session.bookAboutToBeReplaced();
  session.book().reset();
  emit session.bookReplaced();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.indexOf(0).isValid());
}

TEST_F(CatalogModelTest, IconRuleOfTheTree) {
  struct Case {
    std::uint8_t stored;
    bool children;
    int shown;
  };
  const Case cases[] = {{0, false, 2},  {0, true, 1},  {1, false, 2},  {2, true, 1},
                        {3, false, 3},  {3, true, 3},  {7, true, 7},   {12, false, 12},
                        {13, false, 2}, {13, true, 1}, {255, false, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(CatalogIcons::shownNumber(c.stored, c.children), c.shown)
        << int(c.stored) << " " << c.children;

  // Through the model: a custom icon stays, an automatic one follows the children.
  session.book().catalog.entry(1).setIcon(9);
  session.book().catalog.entry(3).setIcon(0);
  emit session.catalogChanged();
  EXPECT_EQ(model.shownIcon(model.indexOf(1)), 9);
  EXPECT_EQ(model.shownIcon(model.indexOf(3)), 1);
  EXPECT_EQ(model.shownIcon(model.indexOf(4)), 2);
  EXPECT_FALSE(model.data(model.indexOf(4), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST(CatalogIconsTest, TwelveDistinctImages) {
  const CatalogIcons icons;
  QList<QImage> images;
  for (int n = 1; n <= CatalogIcons::kCount; ++n) {
    const QImage image = icons.icon(n).pixmap(16, 16).toImage();
    ASSERT_FALSE(image.isNull()) << n;
    for (int k = 0; k < images.size(); ++k) EXPECT_NE(image, images[k]) << n << " vs " << k + 1;
    images << image;
  }
  EXPECT_TRUE(icons.icon(0).isNull());
  EXPECT_TRUE(icons.icon(13).isNull());
}

TEST_F(CatalogModelTest, ExpandAndCollapseAll) {
  navigate::CatalogPane pane(session);
  QTreeView& tree = *pane.tree();
  pane.expandAll();
  for (int p : {1, 3}) EXPECT_TRUE(tree.isExpanded(pane.model().indexOf(p))) << p;
  pane.collapseAll();
  for (int p : {1, 3}) EXPECT_FALSE(tree.isExpanded(pane.model().indexOf(p))) << p;
  EXPECT_EQ(pane.expandAllAction()->text(), QStringLiteral("展开全部目录(&O)"));
  EXPECT_EQ(pane.collapseAllAction()->text(), QStringLiteral("关闭全部目录(&C)"));
}

}  // namespace
}  // namespace mzws::test
