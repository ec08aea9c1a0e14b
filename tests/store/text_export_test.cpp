#include "store/text_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book_fixture.h"
#include "store/le.h"
#include "store/packing.h"
#include "support/bomb_books.h"

namespace mzws::test {
namespace {

using store::ContentKind;
using store::EntryStore;
using store::TextExport;

constexpr const char* kRtf = "{\\rtf1\\ansi\\ansicpg936 \\'b1\\'b1\\'be\\'a9\\par second\\par}";

// A nested book of text entries, an entry without content and a picture.
struct NestedBook : BookFixture {
  NestedBook() {
    const int volume = book.catalog.append(text::cp936("卷一"), store::CatalogEntry::fresh());
    addText("第一章", "甲\n乙\r丙\r\n", volume);
    writeFile(dir / "p.jpg", "\xFF\xD8\xFF\xE0jpeg");
    const int picture =
        book.catalog.insert(volume, -1, text::cp936("图"), store::CatalogEntry::fresh());
    EntryStore::commit(book, picture,
                       EntryStore::prepareFile(dir / "p.jpg", ContentKind::JpegPicture));
    const int section =
        book.catalog.insert(picture, -1, text::cp936("小节"), store::CatalogEntry::fresh());
    EntryStore::commit(book, section, EntryStore::prepareRichText(kRtf));
    const int appendix = book.catalog.append(text::cp936("附录"), store::CatalogEntry::fresh());
    EntryStore::commit(book, appendix,
                       EntryStore::prepareRichText(kRtf, {}, text::cp936("副本\r\n文字")));
  }
};

TEST(TextExport, AllTextEntriesOfASavedBookInCatalogOrder) {
  NestedBook f;
  const auto saved = f.reopen(f.save("nested.mws"));
  std::vector<int> unreadable{-1};
  // An empty entry gives its title line; a plain text's breaks all become CR LF; the RTF
  // document's last paragraph mark gives no break; the text copy stands for its document.
  EXPECT_EQ(TextExport(*saved).allText(&unreadable), text::cp936("卷一\r\n\r\n"
                                                                 "第一章\r\n\r\n甲\r\n乙\r\n丙\r\n"
                                                                 "小节\r\n\r\n北京\r\nsecond"
                                                                 "附录\r\n\r\n副本\r\n文字"));
  EXPECT_TRUE(unreadable.empty());
  EXPECT_EQ(TextExport(*saved).catalogText(),
            text::cp936("卷一\r\n\t第一章\r\n\t图\r\n\t\t小节\r\n附录\r\n"));
}

TEST(TextExport, TitleLinesAreCutToFiftyBytesWithTheirLineBreak) {
  const std::string zhong = text::cp936("中");
  struct Case {
    std::string title, line;
  } cases[] = {
      {std::string(48, 'a'), std::string(48, 'a') + "\r\n\r\n"},
      {std::string(49, 'a'), std::string(49, 'a') + "\r\n\r\n"},  // its lone CR still breaks
      {std::string(50, 'a'), std::string(50, 'a') + "\r\n"},
      {std::string(80, 'a'), std::string(50, 'a') + "\r\n"},
      {std::string(47, 'a') + zhong, std::string(47, 'a') + zhong + "\r\n\r\n"},
      {std::string(48, 'a') + zhong, std::string(48, 'a') + zhong + "\r\n"},
      {std::string(49, 'a') + zhong, std::string(49, 'a') + "?\r\n"},  // half a character
  };
  for (const Case& c : cases) {
    BookFixture f;
    const int p = f.book.catalog.append(c.title, store::CatalogEntry::fresh());
    EntryStore::commit(f.book, p, EntryStore::preparePlainText("x"));
    EXPECT_EQ(TextExport(f.book).entryPart(p), c.line + "x") << c.title.size();
  }
}

TEST(TextExport, AnEntryGivesAtMostItsFirst20480Bytes) {
  BookFixture f;
  f.addText("t", std::string(30000, 'b'));
  f.addText("u", "after");
  const std::string all = TextExport(f.book).allText();
  EXPECT_EQ(all, "t\r\n\r\n" + std::string(20480 - 5, 'b') + "u\r\n\r\nafter");
}

TEST(TextExport, PlainTextIsGivenAsTheControlHoldsIt) {
  BookFixture f;
  // A byte that is no character comes back as '?'; lone CR and LF become CR LF.
  const int p = f.book.catalog.append("t", store::CatalogEntry::fresh());
  EntryStore::commit(f.book, p,
                     EntryStore::preparePlainText("a\nb\rc\xFF"
                                                  "d\r\n"));
  EXPECT_EQ(TextExport(f.book).entryPart(p), "t\r\n\r\na\r\nb\r\nc?d\r\n");
}

// An entry's text is unpacked only as far as its share of the export reaches: a damaged
// chunk past it goes unread, and a chunk without text (a picture) is read past.
TEST(TextExport, AnEntryUnpacksOnlyTheChunksItsShareNeeds) {
  auto marked = [](const std::vector<std::string>& pieces) {
    std::vector<std::string> items;
    for (const std::string& piece : pieces) items.push_back(store::packItem(piece));
    return chunks(items);
  };
  std::string damaged = marked({"never read"});
  store::putI32(reinterpret_cast<unsigned char*>(damaged.data() + 12), 99);
  struct Case {
    bool plain;
    std::string document;
    std::string text;  // the entry's part after its title line
  } cases[] = {
      {true, marked({std::string(30000, 'b')}) + damaged, std::string(20480 - 5, 'b')},
      {false, marked({"{\\rtf1 {\\pict " + std::string(40000, '0'), "}" + std::string(30000, 'c')}),
       std::string(20480 - 5, 'c')},
      {false, marked({"{\\rtf1 {\\pict " + std::string(40000, '0'), "} short"}), " short"},
  };
  for (const Case& c : cases) {
    BookFixture f;
    store::PreparedContent content =
        c.plain ? EntryStore::preparePlainText("") : EntryStore::prepareRichText("");
    content.item = std::string(4, '\0') + c.document;
    content.contentSize = static_cast<std::int32_t>(c.document.size());
    const int p = f.book.catalog.append("t", store::CatalogEntry::fresh());
    EntryStore::commit(f.book, p, content);
    std::vector<int> unreadable;
    EXPECT_EQ(TextExport(f.book).allText(&unreadable), "t\r\n\r\n" + c.text);
    EXPECT_TRUE(unreadable.empty());
  }
}

TEST(TextExport, ADamagedEntryGivesItsTitleLineAndTheExportGoesOn) {
  BookFixture f;
  f.addText("bad", "text");
  f.addText("good", "text");
  f.book.catalog.entry(0).setContentSize(1 << 30);
  std::vector<int> unreadable;
  EXPECT_EQ(TextExport(f.book).allText(&unreadable), "bad\r\n\r\ngood\r\n\r\ntext");
  EXPECT_EQ(unreadable, std::vector<int>{0});
  EXPECT_THROW(TextExport(f.book).entryPart(0), std::exception);
}

TEST(TextExport, AnEmptyOrLockedBookIsRefused) {
  BookFixture f;
  f.book.isLocked = true;
  EXPECT_EQ(TextExport(f.book).allTextRefusal(), text::cp936("没数据可导出!"));
  EXPECT_EQ(TextExport(f.book).catalogText(), "");
  f.addText("t", "x");
  EXPECT_EQ(TextExport(f.book).allTextRefusal(),
            text::cp936("当前文件要处于可修改模式下才可导出文件!"));
  f.book.isLocked = false;
  EXPECT_EQ(TextExport(f.book).allTextRefusal(), "");
}

}  // namespace
}  // namespace mzws::test
