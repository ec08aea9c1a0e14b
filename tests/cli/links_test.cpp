#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "cli_fixture.h"
#include "store/entry_store.h"
#include "text/cp936.h"
#include "text/link_table.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// RTF whose colour table holds the four link colours as \cf1 to \cf4 (entry, web, file, note).
std::string linkRtf(const std::string& bodyUtf8) {
  std::string body;
  for (const char c : text::cp936(bodyUtf8)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      body += c;
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    body += "\\'";
    body += kHex[b >> 4];
    body += kHex[b & 0xF];
  }
  return "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}"
         "{\\colortbl ;\\red3\\green3\\blue253;\\red3\\green4\\blue252;\\red3\\green5\\blue250;"
         "\\red2\\green3\\blue253;}\\f0 " +
         body + "\\par}";
}

class LinksTest : public CliTest {
 protected:
  // Links of every kind, some leading nowhere, in a book beside a file "手册.txt".
  fs::path linkedBook() {
    file("手册.txt", "manual");
    StoreBook b(path("work"));
    const int first = b.book.catalog.append(text::cp936("第一章"), store::CatalogEntry::fresh());
    text::LinkTable table("Haslink");
    table.append(text::cp936("去看"), text::cp936("第二章"));
    table.append(text::cp936("无处"), text::cp936("不存在"));
    table.append(text::cp936("手册"), text::cp936("c:\\docs\\手册.txt"));
    table.append("gone", "gone.txt");
    store::EntryStore::commit(
        b.book, first,
        store::EntryStore::prepareRichText(
            linkRtf("见\\cf1 第二章\\cf0 和\\cf1 去看\\cf0 、\\cf1 无处\\cf0 ，\\cf1  前一页\\cf0 "
                    "\\par \\cf2 www.a.b\\cf0  \\cf3 手册\\cf0  \\cf3 gone\\cf0 "
                    "\\par \\cf4 北京\\cf0  \\cf4 上海\\cf0"),
            table.bytes(), text::cp936("text copy")));
    const int second = b.book.catalog.append(text::cp936("第二章"), store::CatalogEntry::fresh());
    store::EntryStore::commit(
        b.book, second,
        store::EntryStore::prepareRichText(linkRtf("\\cf1 第一章\\cf0"), "haslink", "x"));
    b.addText("纯文本", "no links");
    b.book.annotations = text::cp936("..北京\r\n首都\r\n....\r\n..上海\r\n....\r\n");
    b.save(path("book.mws"));
    return path("book.mws");
  }
};

TEST_F(LinksTest, ListsEveryLinkWithItsKindAndTarget) {
  const RunResult r = mws({"links", linkedBook()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "0\tentry\t第二章\t第二章\n"
            "0\tentry\t去看\t第二章\n"
            "0\tentry\t无处\t不存在\n"
            "0\tentry\t前一页\t前一页\n"
            "0\tweb\twww.a.b\twww.a.b\n"
            "0\tfile\t手册\tc:\\docs\\手册.txt\n"
            "0\tfile\tgone\tgone.txt\n"
            "0\tnote\t北京\t北京\n"
            "0\tnote\t上海\t上海\n"
            "1\tentry\t第一章\t第一章\n");
}

TEST_F(LinksTest, BrokenListsWhatLeadsNowhereAndFails) {
  const fs::path book = linkedBook();
  const RunResult r = mws({"links", book, "--broken"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "0\tentry\t无处\t不存在\n"
            "0\tfile\tgone\tgone.txt\n"
            "0\tnote\t上海\t上海\n");

  const RunResult json = mws({"links", book, "--broken", "--json"});
  EXPECT_EQ(json.code, 1);
  EXPECT_THAT(json.out, HasSubstr("\"title\": \"第一章\""));
  EXPECT_THAT(json.out, HasSubstr("\"kind\": \"note\""));
  EXPECT_THAT(json.out, HasSubstr("\"target\": \"gone.txt\""));

  // Once the file is there the file link leads somewhere; an empty listing succeeds.
  file("gone.txt", "now here");
  EXPECT_EQ(mws({"links", book, "--broken"}).out,
            "0\tentry\t无处\t不存在\n"
            "0\tnote\t上海\t上海\n");
  StoreBook plain(path("work2"));
  plain.addText("a", "b");
  plain.save(path("plain.mws"));
  const RunResult none = mws({"links", path("plain.mws"), "--broken"});
  EXPECT_EQ(none.code, 0) << none.err;
  EXPECT_EQ(none.out, "");
}

}  // namespace
}  // namespace mzws::test
