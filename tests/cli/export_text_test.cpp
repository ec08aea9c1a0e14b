#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"
#include "store/entry_store.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ExportTest : public CliTest {
 protected:
  // Two volumes: text entries, an empty one, a picture and an RTF entry below a child.
  fs::path nestedBook(const std::string& modifyPassword = {}) {
    StoreBook b(path("work"));
    const int one = b.book.catalog.append(text::cp936("卷一"), store::CatalogEntry::fresh());
    const int first = b.addText("第一章", "第一行\n第二行", one);
    const int picture =
        b.book.catalog.insert(one, -1, text::cp936("插图"), store::CatalogEntry::fresh());
    store::EntryStore::commit(b.book, picture,
                              store::EntryStore::prepareFile(file("p.jpg", "\xFF\xD8\xFF\xE0jpeg"),
                                                             store::ContentKind::JpegPicture));
    const int rtf = b.book.catalog.insert(first, -1, "Notes", store::CatalogEntry::fresh());
    store::EntryStore::commit(b.book, rtf,
                              store::EntryStore::prepareRichText(
                                  "{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3 world\\par}"));
    b.addText("卷二", "结束。");
    if (!modifyPassword.empty()) b.book.modifyPassword = text::cp936(modifyPassword);
    b.save(path("book.mws"));
    return path("book.mws");
  }
};

TEST_F(ExportTest, ExportTextWritesEveryTextEntryAsTheProgramDoes) {
  const RunResult r = mws({"export-text", nestedBook(), path("out.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(path("out.txt")), text::cp936("卷一\r\n\r\n"
                                                   "第一章\r\n\r\n第一行\r\n第二行"
                                                   "Notes\r\n\r\n你好 world"
                                                   "卷二\r\n\r\n结束。"));
}

TEST_F(ExportTest, ExportCatalogWritesTheCatalogText) {
  const RunResult r = mws({"export-catalog", nestedBook(), path("catalog.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(readFile(path("catalog.txt")),
            text::cp936("卷一\r\n\t第一章\r\n\t\tNotes\r\n\t插图\r\n卷二\r\n"));
}

TEST_F(ExportTest, ALockedBookIsExportedOnlyWithItsModifyPassword) {
  const fs::path book = nestedBook("改");
  for (const char* command : {"export-text", "export-catalog"}) {
    const RunResult refused = mws({command, book, path("out.txt")});
    EXPECT_EQ(refused.code, 1) << command;
    EXPECT_FALSE(fs::exists(path("out.txt"))) << command;
    const RunResult unlocked =
        mws({command, book, path("out.txt"), "--modify-password-file", passwordFile("m.pw", "改")});
    EXPECT_EQ(unlocked.code, 0) << command << unlocked.err;
    EXPECT_TRUE(fs::exists(path("out.txt"))) << command;
    fs::remove(path("out.txt"));
  }
  EXPECT_THAT(mws({"export-text", book, path("out.txt")}).err,
              HasSubstr("当前文件要处于可修改模式下才可导出文件!"));
}

TEST_F(ExportTest, AnUnwritableTargetFails) {
  const RunResult r = mws({"export-text", nestedBook(), path("missing/out.txt")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err, "");
}

}  // namespace
}  // namespace mzws::test
