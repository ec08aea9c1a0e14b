// The file of expanded catalog branches: one line per book, the latest first, a bounded list.
#include "navigate/expanded_branches.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace mzws::test {
namespace {

using navigate::ExpandedBranches;

TEST(ExpandedBranchesFile, KeepsTheLatestBooksAndForgetsTheOldest) {
  TempDir dir;
  const auto file = dir / "programs" / "expanded.lst";
  EXPECT_TRUE(ExpandedBranches::keptFor(file, "/books/a.mws").empty());
  for (int i = 0; i <= ExpandedBranches::kBooks; ++i)
    ExpandedBranches::keep(file, "/books/" + std::to_string(i) + ".mws", {i, i + 1});
  // The first book fell off the end; the others are there.
  EXPECT_TRUE(ExpandedBranches::keptFor(file, "/books/0.mws").empty());
  EXPECT_EQ(ExpandedBranches::keptFor(file, "/books/1.mws"), (std::vector<int>{1, 2}));
  // Keeping a book again moves it first, so it outlives the others.
  ExpandedBranches::keep(file, "/books/1.mws", {7});
  ExpandedBranches::keep(file, "/books/new.mws", {3});
  EXPECT_EQ(ExpandedBranches::keptFor(file, "/books/1.mws"), std::vector<int>{7});
  EXPECT_TRUE(ExpandedBranches::keptFor(file, "/books/2.mws").empty());
  // Nothing expanded: the book's line goes.
  ExpandedBranches::keep(file, "/books/1.mws", {});
  EXPECT_TRUE(ExpandedBranches::keptFor(file, "/books/1.mws").empty());
  EXPECT_EQ(ExpandedBranches::keptFor(file, "/books/new.mws"), std::vector<int>{3});
}

TEST(ExpandedBranchesFile, DamagedLinesGiveWhatTheyCan) {
  TempDir dir;
  const auto file = dir / "expanded.lst";
  const struct {
    const char* content;
    std::vector<int> kept;  // for "/b.mws"
  } cases[] = {
      {"/b.mws\t1 2 3\n", {1, 2, 3}},        {"/b.mws\t4 x 5\n", {4}},
      {"/b.mws\t-1 6 99999999999 7\n", {6}}, {"/b.mws\t6 5001 7", {6, 7}},
      {"no tab at all\n/b.mws\t8\n", {8}},   {"\t9\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    writeFile(file, c.content);
    EXPECT_EQ(ExpandedBranches::keptFor(file, "/b.mws"), c.kept);
  }
}

}  // namespace
}  // namespace mzws::test
