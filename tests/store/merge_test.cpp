#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/book_merger.h"
#include "store/entry_data.h"
#include "store/error.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::BookMerger;
using store::EntryData;
using store::MergeMode;
using text::cp936;

// The book that is added: rich text with links, music and properties, nested entries.
fs::path addedBook(BookFixture& f, const std::string& name,
                   const std::function<void(store::Book&)>& tweak = {}) {
  BookFixture other;
  const int a = other.book.catalog.append(cp936("甲"), store::CatalogEntry::fresh());
  store::EntryStore::commit(other.book, a,
                            store::EntryStore::prepareRichText("{\\rtf1 A}", "links", "A"));
  const int b = other.addText("乙", "B", a);
  store::EntryStore::setMusic(other.book, b, "music", 2);
  store::EntryStore::setProperties(other.book, b, "props");
  other.book.annotations = "theirs\r\n";
  if (tweak) tweak(other.book);
  const fs::path out = f.dir / name;
  store::BookWriter(other.book).Savefile(out, store::SaveMode::SaveAs);
  return out;
}

std::string refusal(store::Book& book, const fs::path& file, MergeMode mode) {
  try {
    BookMerger::openmwsfile11(book, file, mode);
  } catch (const Error& e) {
    return text::cp936ToUtf8(e.systemMessage());
  }
  return {};
}

TEST(Merge, AddedEntriesCarryTheirItems) {
  BookFixture f;
  f.addText("mine", "M");
  f.book.annotations = "ours";
  const fs::path other = addedBook(f, "other.mws");
  BookMerger::openmwsfile11(f.book, other, MergeMode::Merge);
  ASSERT_EQ(f.book.catalog.size(), 3);
  EXPECT_EQ(f.book.catalog.level(1), 0);  // their top-level entries stay top level
  EXPECT_EQ(f.book.catalog.level(2), 1);
  EXPECT_EQ(f.book.state, 0);
  EXPECT_EQ(f.book.annotations, "ours\r\ntheirs\r\n");
  auto check = [](const store::Book& b) {
    EXPECT_EQ(EntryData(b, 0).document(), "M");
    EXPECT_EQ(EntryData(b, 1).document(), "{\\rtf1 A}");
    EXPECT_EQ(EntryData(b, 1).linkTable(), "links");
    EXPECT_EQ(EntryData(b, 1).textCopy(), "A");
    EXPECT_EQ(EntryData(b, 2).document(), "B");
    EXPECT_EQ(EntryData(b, 2).music(), "music");
    EXPECT_EQ(EntryData(b, 2).properties(), "props");
  };
  check(f.book);
  auto saved = f.reopen(f.save("merged.mws"));
  check(*saved);
  EXPECT_EQ(saved->annotations, "ours\r\ntheirs\r\n");
}

TEST(Merge, ChecksComeInOrderAndChangeNothing) {
  BookFixture f;
  f.addText("mine", "M");
  const fs::path good = addedBook(f, "good.mws");
  const fs::path locked = addedBook(f, "pw.mws", [](store::Book& b) { b.openPassword = "x"; });
  const fs::path browse = addedBook(f, "browse.mws", [](store::Book& b) {
    b.openPassword = "x";
    b.openMode = store::OpenMode::Browse;
  });
  writeFile(f.dir / "junk.mws", std::string(400, 'j'));

  f.book.isLocked = true;
  EXPECT_EQ(refusal(f.book, good, MergeMode::Merge), "当前文件要处于可修改模式下才可添加另一文件!");
  f.book.isLocked = false;
  EXPECT_EQ(refusal(f.book, f.dir / "junk.mws", MergeMode::Merge),
            "被添加文件的格式不对或被修改过!");
  EXPECT_EQ(refusal(f.book, browse, MergeMode::Merge), "被添加的文件必须是普通打开模式");
  EXPECT_EQ(refusal(f.book, locked, MergeMode::Merge), "被添加的文件打开密码和修改密码必须为空!");
  EXPECT_EQ(f.book.catalog.size(), 1);
  EXPECT_EQ(f.book.storeEnd(store::Store::Link), 0);
  // A branch copied from a book with passwords pastes.
  EXPECT_EQ(refusal(f.book, locked, MergeMode::Paste), "");
  EXPECT_EQ(f.book.catalog.size(), 3);
}

TEST(Merge, CatalogsTogetherMustStayBelowTheMaximum) {
  BookFixture f;
  const fs::path ten = addedBook(f, "ten.mws", [](store::Book& b) {
    for (int i = 0; i < 8; ++i) b.catalog.append("x", store::CatalogEntry::fresh());
  });
  for (int i = 0; i < 4990; ++i) f.book.catalog.append("e", store::CatalogEntry::fresh());
  EXPECT_EQ(refusal(f.book, ten, MergeMode::Merge), "目录数相加超过最大目录数5000,添加失败！");
  f.book.catalog.removeBranch(0);
  EXPECT_EQ(refusal(f.book, ten, MergeMode::Merge), "");
  EXPECT_EQ(f.book.catalog.size(), 4999);
  EXPECT_EQ(EntryData(f.book, 4989 + 1).document(), "B");
}

}  // namespace
}  // namespace mzws::test
