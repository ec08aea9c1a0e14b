#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTreeView>

#include "navigate/catalog_model.h"
#include "navigate/catalog_pane.h"
#include "navigate_fixture.h"
#include "store/constants.h"

namespace mzws::test {
namespace {

struct DeepCatalogTest : NavigateFixture, ::testing::Test {};

TEST_F(DeepCatalogTest, ACatalogAsDeepAsTheLimitShowsAndSelects) {
  int parent = -1;
  for (int i = 0; i < store::kMaxEntries; ++i) parent = add("层", parent);
  opened();
  navigate::CatalogPane pane(session);
  pane.resize(300, 400);
  pane.show();
  QCoreApplication::processEvents();
  pane.select(parent);
  QCoreApplication::processEvents();
  pane.expandAll();
  QCoreApplication::processEvents();
  EXPECT_EQ(pane.selectedPosition(), parent);
  EXPECT_TRUE(pane.tree()->isExpanded(pane.model().indexOf(parent - 1)));
}

}  // namespace
}  // namespace mzws::test
