#include "store/catalog.h"

#include <gtest/gtest.h>

#include <map>

namespace mzws::store {
namespace {

// A A1 A2 (A2a) | B | C (C1); each record carries its title's number so rows can be followed.
Catalog sample() {
  Catalog c;
  std::int32_t id = 0;
  auto add = [&](int parent, const char* title) {
    CatalogEntry e = CatalogEntry::fresh();
    e.setContentOffset(++id);
    return c.insert(parent, -1, title, e);
  };
  const int a = add(-1, "A");
  add(a, "A1");
  const int a2 = add(a, "A2");
  add(a2, "A2a");
  add(-1, "B");
  const int cc = add(-1, "C");
  add(cc, "C1");
  return c;
}

const std::map<std::string, std::int32_t> kIds = {{"A", 1}, {"A1", 2}, {"A2", 3}, {"A2a", 4},
                                                  {"B", 5}, {"C", 6},  {"C1", 7}};

// The tree as "title/level" words in catalog order.
std::string shape(const Catalog& c) {
  std::string s;
  for (int p = 0; p < c.size(); ++p) {
    if (!s.empty()) s += ' ';
    s += c.title(p) + "/" + std::to_string(c.level(p));
  }
  return s;
}

TEST(CatalogTest, MoveBranchPlacesTheBranchAndItsRecords) {
  struct Case {
    int position, target;
    AttachMode mode;
    int expectedPosition;
    const char* expected;
  };
  const Case cases[] = {
      {5, 4, AttachMode::InsertBefore, 4, "A/0 A1/1 A2/1 A2a/2 C/0 C1/1 B/0"},
      {0, 5, AttachMode::AddLast, 3, "B/0 C/0 C1/1 A/0 A1/1 A2/1 A2a/2"},
      {4, 2, AttachMode::AddChild, 4, "A/0 A1/1 A2/1 A2a/2 B/2 C/0 C1/1"},
      {2, 6, AttachMode::AddLast, 5, "A/0 A1/1 B/0 C/0 C1/1 A2/1 A2a/2"},
      {3, 0, AttachMode::InsertBefore, 0, "A2a/0 A/0 A1/1 A2/1 B/0 C/0 C1/1"},
      {1, 6, AttachMode::AddChild, 6, "A/0 A2/1 A2a/2 B/0 C/0 C1/1 A1/2"},
      {1, 3, AttachMode::AddLast, 3, "A/0 A2/1 A2a/2 A1/2 B/0 C/0 C1/1"},
      {6, 0, AttachMode::AddLast, 6, "A/0 A1/1 A2/1 A2a/2 B/0 C/0 C1/0"},
      // Onto itself or into its own branch: nothing moves.
      {0, 3, AttachMode::AddChild, 0, "A/0 A1/1 A2/1 A2a/2 B/0 C/0 C1/1"},
      {2, 2, AttachMode::InsertBefore, 2, "A/0 A1/1 A2/1 A2a/2 B/0 C/0 C1/1"},
      {0, 1, AttachMode::AddLast, 0, "A/0 A1/1 A2/1 A2a/2 B/0 C/0 C1/1"},
  };
  for (const Case& k : cases) {
    Catalog c = sample();
    const std::string moved = c.title(k.position);
    EXPECT_EQ(c.moveBranch(k.position, k.target, k.mode), k.expectedPosition) << k.expected;
    EXPECT_EQ(shape(c), k.expected);
    EXPECT_EQ(c.title(k.expectedPosition), moved);
    for (int p = 0; p < c.size(); ++p)
      EXPECT_EQ(c.entry(p).contentOffset(), kIds.at(c.title(p))) << k.expected;
  }
}

TEST(CatalogTest, MovedBranchesKeepTheirParentLinks) {
  Catalog c = sample();
  const int q = c.moveBranch(0, 6, AttachMode::AddChild);  // A under C1
  EXPECT_EQ(shape(c), "B/0 C/0 C1/1 A/2 A1/3 A2/3 A2a/4");
  EXPECT_EQ(c.parentOf(q), 2);
  EXPECT_EQ(c.parentOf(q + 3), q + 2);
  EXPECT_EQ(c.branchEnd(1), 6);
  EXPECT_EQ(c.toText(), "B\r\nC\r\n\tC1\r\n\t\tA\r\n\t\t\tA1\r\n\t\t\tA2\r\n\t\t\t\tA2a\r\n");
  // Back again through the text form: the tree is well formed.
  std::vector<CatalogEntry> records;
  for (int p = 0; p < c.size(); ++p) records.push_back(c.entry(p));
  EXPECT_EQ(shape(Catalog::fromText(c.toText(), records)), shape(c));
}

TEST(CatalogTest, SiblingsBeforeAndAfter) {
  const Catalog c = sample();
  struct Case {
    int position, previous, next;
  };
  const Case cases[] = {{0, -1, 4}, {1, -1, 2}, {2, 1, -1}, {3, -1, -1},
                        {4, 0, 5},  {5, 4, -1}, {6, -1, -1}};
  for (const Case& k : cases) {
    EXPECT_EQ(c.previousSibling(k.position), k.previous) << k.position;
    EXPECT_EQ(c.nextSibling(k.position), k.next) << k.position;
  }
}

}  // namespace
}  // namespace mzws::store
