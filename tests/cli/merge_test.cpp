#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "cli_fixture.h"
#include "store/book_codes.h"
#include "store/constants.h"
#include "store/entry_store.h"
#include "store/le.h"
#include "store/packing.h"
#include "support/bomb_books.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class MergeTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_EQ(
        mws({"new", path("a.mws"), file("one.txt", "第一\n甲"), file("two.txt", "第二\n乙")}).code,
        0);
    ASSERT_EQ(mws({"new", path("b.mws"), SampleTree::make(path("tree"))}).code, 0);
  }
};

TEST_F(MergeTest, OtherBookIsAppendedAndTheFirstIsLeftAlone) {
  const std::string before = readFile(path("a.mws"));
  const RunResult r = mws({"merge", path("a.mws"), path("b.mws"), "-o", path("m.mws")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readFile(path("a.mws")), before);

  OpenedBook m(path("m.mws"), path("check"));
  ASSERT_EQ(m.book.catalog.size(), 2 + 7);
  EXPECT_EQ(text::cp936ToUtf8(m.book.catalog.title(2)), "tree");
  EXPECT_EQ(m.book.catalog.level(2), 0);
  EXPECT_EQ(mws({"cat", path("m.mws"), "0"}).out, "第一\n甲");
  EXPECT_EQ(mws({"cat", path("m.mws"), "4"}).out, SampleTree::kRtf);
  EXPECT_EQ(mws({"cat", path("m.mws"), "page"}).out, SampleTree::kPage);
  EXPECT_EQ(mwsBinary({"verify", path("m.mws").string()}).code, 0);
}

TEST_F(MergeTest, ExecutableBookCanBeMergedIn) {
  ASSERT_EQ(mws({"publish", path("b.mws"), "-o", path("b.exe"), "--program", binary()}).code, 0);
  const RunResult r = mws({"merge", path("a.mws"), path("b.exe"), "-o", path("m.mws")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(mws({"cat", path("m.mws"), "8"}).out, SampleTree::kJpg);
}

TEST_F(MergeTest, RefusedMergesGiveTheSystemsMessageAndWriteNothing) {
  ASSERT_EQ(mws({"new", path("locked.mws"), file("c.txt", "c"), "--open-password-file",
                 passwordFile("o.pw", "pw")})
                .code,
            0);
  ASSERT_EQ(mws({"new", path("guarded.mws"), file("d.txt", "d"), "--modify-password-file",
                 passwordFile("m.pw", "mp")})
                .code,
            0);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"merge", path("a.mws"), path("locked.mws"), "-o", path("out.mws")},
       "被添加的文件打开密码和修改密码必须为空!"},
      {{"merge", path("a.mws"), path("guarded.mws"), "-o", path("out.mws")},
       "被添加的文件打开密码和修改密码必须为空!"},
      {{"merge", path("guarded.mws"), path("a.mws"), "-o", path("out.mws")},
       "当前文件要处于可修改模式下才可添加另一文件!"},
  };
  for (const Case& c : cases) {
    const RunResult r = mws(c.args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(path("out.mws")));
  }
  // The modify password unlocks the book for the merge.
  const RunResult unlocked = mws({"merge", path("guarded.mws"), path("a.mws"), "-o",
                                  path("out.mws"), "--modify-password-file", path("m.pw")});
  EXPECT_EQ(unlocked.code, 0) << unlocked.err;
}

// A packed item whose length word states more than its stream holds.
std::string shortItem(const std::string& data) {
  std::string item = store::packItem(data);
  store::putI32(reinterpret_cast<unsigned char*>(item.data()),
                static_cast<std::int32_t>(data.size() + 5));
  return item;
}

TEST_F(MergeTest, DamagedBooksAreRefusedAndTheTargetIsLeftAsItWas) {
  // A web page whose companion folder is named to climb out of where it is unpacked.
  writeFile(path("site/page.htm"), "<img src=\"page.files/p.gif\">");
  writeFile(path("site/page.files/p.gif"), "GIF89a");
  StoreBook site(path("work"));
  store::PreparedContent page = store::EntryStore::prepareWebPage(path("site/page.htm"));
  page.item.replace(page.item.find("page.files"), 10, "../../evil");
  store::EntryStore::commit(site.book, site.addText("页", ""), page);
  site.save(path("escape.mws"));

  // A record whose content runs past the end of the file, under a checksum that fits.
  writeBookWith(Slot::Document, store::packItem("{\\rtf1 x}"), path("past.mws"));
  {
    std::string bytes = readFile(path("past.mws"));
    const std::size_t at = store::kHeaderSize + store::kRecordSize;  // the second record
    store::CatalogEntry e(bytes.data() + at);
    e.setContentSize(e.contentSize() + 1'000'000);
    bytes.replace(at, store::kRecordSize, e.view());
    writeFile(path("past.mws"), bytes);
    store::writeChecksum(path("past.mws"));
  }

  // A byte of a large picture changed beyond the blocks the file checksum covers.
  std::mt19937 random(7);
  std::string picture(3'000'000, '\0');
  for (char& c : picture) c = static_cast<char>(random());
  ASSERT_EQ(mws({"new", path("big.mws"), file("big.jpg", picture)}).code, 0);
  {
    std::string bytes = readFile(path("big.mws"));
    bytes[2'500'000] = static_cast<char>(bytes[2'500'000] ^ 0x5A);
    writeFile(path("big.mws"), bytes);
  }

  const char* main = "添加文件主数据错误!";
  const std::string text = "{\\rtf1 damaged}";
  struct Case {
    fs::path book;
    const char* message;
  };
  const Case cases[] = {
      {writeBookWith(Slot::Document, shortItem(text), path("document.mws")), main},
      {writeBookWith(Slot::PdfDocument, shortItem("%PDF"), path("pdf.mws")), main},
      {writeBookWith(Slot::TextCopy, shortItem("copy"), path("copy.mws")), main},
      {writeBookWith(Slot::LinkTable, shortItem("ml-x"), path("links.mws")),
       "文件被修改,超链接数据错误!"},
      {writeBookWith(Slot::Music, shortItem("MThd"), path("music.mws")),
       "文件被修改,音乐数据错误!"},
      {writeBookWith(Slot::Properties, shortItem("作者"), path("props.mws")),
       "文件被修改,属性数据错误!"},
      {writeBookWith(Slot::Annotations, shortItem("注释"), path("notes.mws")), main},
      {writeBombBook(Bomb::Chunk, path("bomb.mws")), main},
      {path("escape.mws"), main},
      {path("past.mws"), main},
      {path("big.mws"), main},
  };
  const std::string before = readFile(path("a.mws"));
  for (const Case& c : cases) {
    const std::string name = c.book.filename().string();
    ASSERT_EQ(mws({"verify", c.book}).code, 1) << name << " is not damaged as verify sees it";
    const RunResult r = mws({"merge", path("a.mws"), c.book, "-o", path("out.mws")});
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << name;
    EXPECT_FALSE(fs::exists(path("out.mws"))) << name << " wrote a book";
    EXPECT_TRUE(readFile(path("a.mws")) == before) << name << " changed the book";
  }
  EXPECT_EQ(mws({"verify", path("a.mws")}).code, 0);
}

}  // namespace
}  // namespace mzws::test
