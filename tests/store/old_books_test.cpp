#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/book_codes.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/le.h"
#include "store/old_form.h"
#include "store/packing.h"
#include "store/passwords.h"
#include "text/version.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::HeaderRecord;
using store::SettingsBlock;
using text::cp936;

// A book file held in memory, cut into the parts the header names, so that tests can turn it
// into what an older version wrote.
struct BookBytes {
  explicit BookBytes(const fs::path& p) : path(p) {
    const std::string all = readFile(p);
    header = HeaderRecord(all.data());
    std::size_t at = 256;
    notice = all.substr(at, static_cast<std::size_t>(header.noticeSize()));
    at += notice.size();
    records = all.substr(at, static_cast<std::size_t>(header.recordsSize()));
    at += records.size();
    catalog = all.substr(at, static_cast<std::size_t>(header.catalogSize()));
    at += catalog.size();
    rest = all.substr(at);
  }
  // The settings block lies in `rest` after the content and link sections.
  std::size_t settingsAt() const {
    return static_cast<std::size_t>(header.contentSectionSize() + header.linkSectionSize());
  }
  SettingsBlock settings() const { return SettingsBlock(rest.data() + settingsAt()); }
  void setSettings(const SettingsBlock& s) { rest.replace(settingsAt(), 656, s.view()); }

  void setVersion(const std::string& v) { header.setVersion(v); }
  // Old books keep the catalog text raised by the notice key instead of packing it.
  void scrambleCatalog() {
    catalog = store::addKey(store::unpackItem(catalog), header.noticeKey());
    header.setI32(HeaderRecord::kCatalogSize, static_cast<std::int32_t>(catalog.size()));
  }
  // Books before 5.0 have 20-byte records.
  void shortRecords() {
    std::string out;
    for (std::size_t i = 0; i < records.size(); i += 56) out += records.substr(i, 20);
    records = out;
    header.setI32(HeaderRecord::kRecordsSize, static_cast<std::int32_t>(records.size()));
  }
  void record(int p, const std::function<void(store::CatalogEntry&)>& change) {
    store::CatalogEntry e(records.data() + 56 * p);
    change(e);
    records.replace(56 * static_cast<std::size_t>(p), 56, e.view());
  }
  void write() {
    for (auto slot :
         {store::PasswordSlot::Open, store::PasswordSlot::Modify, store::PasswordSlot::Third})
      store::setPasswordSlot(header, slot, {});
    header.updateCheckByte();
    writeFile(path, std::string(header.view()) + notice + records + catalog + rest);
    store::writeChecksum(path);
  }

  fs::path path;
  HeaderRecord header;
  std::string notice, records, catalog, rest;
};

struct OldBook : BookFixture {
  OldBook() {
    top = addText("第一章", "一");
    child = addText("第一节", "二", top);
    store::EntryStore::setProperties(book, child, "props");
    book.catalog.entry(child).setNoCopy(true);
    book.annotations = "notes";
    book.settings.setStr(SettingsBlock::kNotesName, 20, "01010101.bj");
    book.header.setU8(HeaderRecord::kSkin, 2);
    book.header.setI32(HeaderRecord::kReserved92, 77);
    book.settings.setU8(SettingsBlock::kShowFontBrowse, 1);
    book.settings.setU8(SettingsBlock::kMusicOn, 1);
    book.webBackground = {true, "GIF89a"};
    book.textFormat.setI32(store::TextFormatRecord::kSize, 33);
    path = save("old.mws");
  }
  int top, child;
  fs::path path;
};

TEST(OldBooks, VersionFixesFollowTheBookVersion) {
  struct Case {
    const char* version;
    bool scrambledCatalog, shortRecords;
    int skin, reserved92, showFont, musicOn, noCopy, propsSize, packForm;
    bool annotations, webBackground, textFormat, newNotesName;
  } cases[] = {
      {"5.2.7", false, false, 2, 77, 1, 1, 1, 1, 1, true, true, true, false},
      {"5.2.2.3", false, false, 2, 77, 0, 1, 1, 1, 1, true, true, true, false},
      {"5.1.9", false, false, 2, 0, 0, 1, 1, 1, 1, true, true, false, false},
      {"5.1.7", false, false, 2, 0, 0, 1, 1, 0, 1, true, false, false, false},
      {"5.1.4", false, false, 2, 0, 0, 1, 0, 0, 1, true, false, false, false},
      {"5.0.5", true, false, 2, 0, 0, 1, 0, 0, 0, true, false, false, false},
      {"5.0.1", true, false, 0, 0, 0, 0, 0, 0, 0, true, false, false, false},
      {"4.9.6", true, true, 0, 0, 0, 0, 0, 0, 0, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OldBook f;
    BookBytes bytes(f.path);
    if (c.scrambledCatalog) bytes.scrambleCatalog();
    if (c.shortRecords) bytes.shortRecords();
    // Books up to 5.0.5 keep the annotation list raw.
    SettingsBlock s = bytes.settings();
    if (c.scrambledCatalog && c.annotations) {
      const std::size_t at = bytes.settingsAt() + 656 + static_cast<std::size_t>(s.coverSize());
      const std::string raw =
          store::unpackItem(bytes.rest.substr(at, static_cast<std::size_t>(s.annotationSize())));
      bytes.rest.replace(at, static_cast<std::size_t>(s.annotationSize()), raw);
      s.setI32(SettingsBlock::kAnnotationSize, static_cast<std::int32_t>(raw.size()));
      s.setI32(SettingsBlock::kItemsSum, static_cast<std::int32_t>(raw.size()));
      bytes.setSettings(s);
    }
    const std::string notesName = s.notesName();
    bytes.setVersion(c.version);
    bytes.write();
    auto b = f.reopen(f.path);
    ASSERT_EQ(b->catalog.size(), 2);
    EXPECT_EQ(text::cp936ToUtf8(b->catalog.title(1)), "第一节");
    EXPECT_EQ(b->catalog.level(1), 1);
    EXPECT_EQ(b->header.skin(), c.skin);
    EXPECT_EQ(b->header.i32(HeaderRecord::kReserved92), c.reserved92);
    EXPECT_EQ(b->settings.u8(SettingsBlock::kShowFontBrowse), c.showFont);
    EXPECT_EQ(b->settings.u8(SettingsBlock::kMusicOn), c.musicOn);
    EXPECT_EQ(b->catalog.entry(f.child).noCopy(), c.noCopy == 1);
    EXPECT_EQ(b->catalog.entry(f.child).propsSize() > 0, c.propsSize == 1);
    EXPECT_EQ(b->catalog.entry(f.child).packForm(), c.packForm);
    EXPECT_EQ(b->annotations == "notes", c.annotations);
    EXPECT_EQ(b->webBackground.present, c.webBackground);
    EXPECT_EQ(b->textFormat.i32(store::TextFormatRecord::kSize) == 33, c.textFormat);
    EXPECT_EQ(b->settings.notesName() != notesName, c.newNotesName);
    EXPECT_EQ(b->settings.notesName().size(), 11u);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(b->catalog.entry(p).contentStore(), 0);
      EXPECT_EQ(b->catalog.entry(p).propsStore(), 0);
    }
    if (c.packForm == 1) {
      EXPECT_EQ(store::EntryData(*b, f.child).document(), cp936("二"));
    }
  }
}

TEST(OldBooks, VeryOldBookIsStampedAndReadWithShortRecords) {
  OldBook f;
  BookBytes bytes(f.path);
  bytes.scrambleCatalog();
  bytes.shortRecords();
  bytes.setVersion("2.1");
  bytes.write();
  auto b = f.reopen(f.path);
  EXPECT_EQ(b->catalog.size(), 2);
  EXPECT_EQ(readHeader(f.path).version(), "2.2");  // written back, and still a valid book
  EXPECT_NO_THROW(f.reopen(f.path));
  EXPECT_EQ(b->catalog.entry(f.child).kind(), 0);
  EXPECT_EQ(b->catalog.entry(f.child).musicSize(), 0);
}

TEST(OldBooks, ABookmarkChangesOnlyItsOwnByteWhateverTheRecordSize) {
  struct Case {
    const char* version;
    bool shortRecords;
  } cases[] = {{"5.2.7", false}, {"5.0.5", false}, {"4.9.6", true}, {"2.1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OldBook f;
    BookBytes bytes(f.path);
    if (text::versionOlder(c.version, "5.0.6")) bytes.scrambleCatalog();
    if (c.shortRecords) bytes.shortRecords();
    bytes.setVersion(c.version);
    bytes.write();
    auto b = f.reopen(f.path);
    const std::string before = readFile(f.path);  // after the stamp of very old books
    b->catalog.entry(f.child).setBookmarked(true);
    b->bookmarksChanged = true;
    store::BookWriter(*b).Savefile3();

    const std::string after = readFile(f.path);
    ASSERT_EQ(after.size(), before.size());
    const std::size_t mark = 256 + (c.shortRecords ? 20 : 56) * f.child + 12;
    for (std::size_t i = 0; i < after.size(); ++i) {
      const bool checksum = i >= HeaderRecord::kChecksum && i < HeaderRecord::kChecksum + 4;
      if (checksum || i == mark) continue;
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_EQ(after[mark], 1);
    auto again = f.reopen(f.path);
    EXPECT_TRUE(again->catalog.entry(f.child).bookmarked());
    EXPECT_FALSE(again->catalog.entry(f.top).bookmarked());
    for (int p = 0; p < again->catalog.size(); ++p)
      EXPECT_NO_THROW(store::EntryData(*again, p).verify());
  }
}

TEST(OldBooks, ScrambledContentIsDescrambled) {
  BookFixture f;
  const std::string doc = std::string(3000, 'a') + cp936("旧格式文档");
  for (std::uint32_t key : {7u, 200u}) {
    SCOPED_TRACE(key);
    f.book.reset();
    std::string item;
    store::appendI32(item, static_cast<std::int32_t>(key));
    item += store::scrambleContent(doc, key);
    ASSERT_NE(item.substr(4), doc);
    const int p = f.book.catalog.append("old", store::CatalogEntry::fresh());
    store::PreparedContent c;
    c.item = item;
    c.contentSize = static_cast<std::int32_t>(doc.size());
    store::EntryStore::commit(f.book, p, c);
    f.book.catalog.entry(p).setPackForm(0);
    // Kind data of programs is raised by key + 1.
    std::string pitem;
    store::appendI32(pitem, static_cast<std::int32_t>(key));
    pitem += store::scrambleKindData("123456789012345" + std::string(15, '\0'), key);
    pitem += store::scrambleContent("MZ", key);
    const int q = f.book.catalog.append("old.exe", store::CatalogEntry::fresh());
    store::PreparedContent e;
    e.kind = store::ContentKind::ProgramFile;
    e.item = pitem;
    e.contentSize = 2;
    store::EntryStore::commit(f.book, q, e);
    f.book.catalog.entry(q).setPackForm(3);
    auto b = f.reopen(f.save("scrambled.mws"));
    EXPECT_EQ(store::EntryData(*b, p).document(), doc);
    EXPECT_EQ(store::EntryData(*b, q).document(), "MZ");
    EXPECT_EQ(store::EntryData(*b, q).kindData().substr(0, 15), "123456789012345");
  }
}

}  // namespace
}  // namespace mzws::test
