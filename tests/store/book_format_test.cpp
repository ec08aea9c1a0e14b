#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/book_codes.h"
#include "store/constants.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/passwords.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::ContentKind;
using store::EntryData;
using store::EntryStore;
using store::OpenMode;
using store::SaveMode;
using text::cp936;

// A book with one entry of every kind of stored item, and every book-level item.
struct FullBook : BookFixture {
  FullBook() {
    writeFile(dir / "src/page.htm", "<p>page</p>");
    writeFile(dir / "src/page.files/pic.png", std::string(3000, 'x'));
    writeFile(dir / "src/doc.pdf", "%PDF-1.4 body");
    writeFile(dir / "src/photo.jpg", std::string("\xFF\xD8\xFF") + std::string(100, 'j'));
    rich = book.catalog.append(cp936("富文本"), store::CatalogEntry::fresh());
    EntryStore::commit(
        book, rich,
        EntryStore::prepareRichText("{\\rtf1 rich}", "link table", cp936("纯文本副本")));
    plain = addText("纯文本", "只有文字");
    page = book.catalog.insert(rich, -1, cp936("网页"), store::CatalogEntry::fresh());
    EntryStore::commit(book, page, EntryStore::prepareWebPage(dir / "src/page.htm", "page"));
    pdf = book.catalog.append("doc.pdf", store::CatalogEntry::fresh());
    EntryStore::commit(book, pdf,
                       EntryStore::prepareFile(dir / "src/doc.pdf", ContentKind::PdfDocument));
    jpg = book.catalog.append("photo.jpg", store::CatalogEntry::fresh());
    EntryStore::commit(book, jpg,
                       EntryStore::prepareFile(dir / "src/photo.jpg", ContentKind::JpegPicture));
    EntryStore::setMusic(book, plain, "MThd music", 1);
    EntryStore::setProperties(book, pdf, cp936("作者=某人"));
    empty = book.catalog.append(cp936("空网页"), store::CatalogEntry::fresh());
    book.catalog.entry(empty).setKind(ContentKind::WebPage);
    book.catalog.entry(empty).setBookmarked(true);
    EntryStore::setMusic(book, empty, "ID3 tune", 2);
    book.notice = "{\\rtf1 notice}";
    book.annotations = cp936("注释一\r\n注释二\r\n");
    book.startupLinks = "http://a.example;;;http://b.example";
    book.webBackground = {true, "BMbackground"};
    book.banner = {true, "BMbanner"};
    book.cover = {true, "BMcover"};
    book.settings.setU8(store::SettingsBlock::kCoverKind, 1);
    book.settings.setStr(store::SettingsBlock::kTitle, 20, cp936("书名"));
    book.textFormat.setI32(store::TextFormatRecord::kSize, 14);
    book.upgradePasswordText = "up";
    book.openPassword = "open12345678";
    book.modifyPassword = cp936("改");
  }
  int rich, plain, page, pdf, jpg, empty;
};

void expectSameEntries(const store::Book& a, const store::Book& b) {
  ASSERT_EQ(a.catalog.size(), b.catalog.size());
  for (int p = 0; p < a.catalog.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(a.catalog.title(p), b.catalog.title(p));
    EXPECT_EQ(a.catalog.level(p), b.catalog.level(p));
    const auto &ea = a.catalog.entry(p), &eb = b.catalog.entry(p);
    EXPECT_EQ(ea.kind(), eb.kind());
    EXPECT_EQ(ea.bookmarked(), eb.bookmarked());
    EXPECT_EQ(ea.plainTextMarker(), eb.plainTextMarker());
    EXPECT_EQ(ea.musicSize(), eb.musicSize());
    EXPECT_EQ(ea.musicType(), eb.musicType());
    const EntryData da(a, p), db(b, p);
    if (ea.kind() != 10) {
      EXPECT_EQ(da.document(), db.document());
    }
    EXPECT_EQ(da.textCopy(), db.textCopy());
    EXPECT_EQ(da.kindData(), db.kindData());
    EXPECT_EQ(da.linkTable(), db.linkTable());
    EXPECT_EQ(da.music(), db.music());
    EXPECT_EQ(da.properties(), db.properties());
  }
}

TEST(BookFormat, EveryItemKindRoundTrips) {
  FullBook f;
  const auto path = f.save("full.mws", SaveMode::SaveAs);
  auto b = f.reopen(path, "open12345678");
  expectSameEntries(f.book, *b);
  const EntryData rich(*b, f.rich);
  EXPECT_EQ(rich.document(), "{\\rtf1 rich}");
  EXPECT_EQ(rich.textCopy(), cp936("纯文本副本"));
  EXPECT_EQ(rich.linkTable(), "link table");
  EXPECT_EQ(EntryData(*b, f.pdf).document(), "%PDF-1.4 body");
  EXPECT_EQ(EntryData(*b, f.pdf).kindData().size(), 30u);
  EXPECT_EQ(EntryData(*b, f.pdf).kindData().substr(15), std::string(15, '\0'));
  EXPECT_EQ(EntryData(*b, f.page).textCopy(), "page");
  const fs::path page = EntryData(*b, f.page).extractWebPage(f.dir / "shown");
  EXPECT_EQ(readFile(page), "<p>page</p>");
  EXPECT_EQ(readFile(f.dir / "shown/page.files/pic.png"), std::string(3000, 'x'));
  EXPECT_EQ(b->catalog.entry(f.empty).kind(), 10);  // an empty entry keeps its kind and music
  EXPECT_EQ(EntryData(*b, f.empty).music(), "ID3 tune");
  EXPECT_EQ(b->notice, "{\\rtf1 notice}");
  EXPECT_EQ(b->annotations, f.book.annotations);
  EXPECT_EQ(b->startupLinks, f.book.startupLinks);
  EXPECT_EQ(b->webBackground.bytes, "BMbackground");
  EXPECT_FALSE(b->cover.present);   // only for executable books
  EXPECT_FALSE(b->banner.present);  // only in the read-only and browse modes
  EXPECT_EQ(b->settings.title(), cp936("书名"));
  EXPECT_EQ(b->textFormat.i32(store::TextFormatRecord::kSize), 14);
  EXPECT_EQ(b->upgradePasswordText, "up");
  EXPECT_EQ(b->openPassword, "open12345678");
  EXPECT_EQ(b->modifyPassword, cp936("改"));
  EXPECT_TRUE(b->locked());  // a modify password locks the book
  for (int p = 0; p < b->catalog.size(); ++p) EXPECT_NO_THROW(EntryData(*b, p).verify());
}

TEST(BookFormat, SaveModesEncodeWhatTheyShould) {
  struct Case {
    SaveMode mode;
    OpenMode bookMode;
    OpenMode encoded;
    bool cover, banner, webBackground, bangMarker;
  } cases[] = {
      {SaveMode::Save, OpenMode::Browse, OpenMode::Normal, false, false, true, false},
      {SaveMode::SaveAs, OpenMode::ReadOnly, OpenMode::ReadOnly, false, true, true, false},
      {SaveMode::SaveAs, OpenMode::Normal, OpenMode::Normal, false, false, true, false},
      {SaveMode::Executable, OpenMode::Browse, OpenMode::Browse, true, true, true, false},
      {SaveMode::Upgrade, OpenMode::Normal, OpenMode::Browse, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    FullBook f;
    f.book.openMode = c.bookMode;
    const fs::path path = f.dir / "m.mws";
    ASSERT_TRUE(store::BookWriter(f.book).Savefile(path, c.mode));
    const store::HeaderRecord h = readHeader(path);
    EXPECT_EQ(store::decodeModeBytes(h).mode, c.encoded);
    EXPECT_EQ(h.marker(), c.bangMarker ? "!!!mwschina!!!!" : "!!!mwschina!!!");
    if (c.bangMarker) continue;  // upgrade files are not opened as books
    auto b = f.reopen(path, "open12345678");
    EXPECT_EQ(b->openMode, c.encoded);
    EXPECT_EQ(b->cover.present, c.cover);
    EXPECT_EQ(b->banner.present, c.banner);
    EXPECT_EQ(b->webBackground.present, c.webBackground);
    EXPECT_EQ(b->settings.u8(store::SettingsBlock::kSavedMode), static_cast<int>(c.bookMode));
    expectSameEntries(f.book, *b);
  }
}

TEST(BookFormat, OneEntryBookHasNoOptionalParts) {
  BookFixture f;
  f.book.catalog.append("a", store::CatalogEntry::fresh());
  const auto path = f.save("one.mws");
  const store::HeaderRecord h = readHeader(path);
  EXPECT_EQ(h.noticeSize(), 0);
  EXPECT_EQ(h.contentSectionSize(), 0);
  EXPECT_EQ(h.linkSectionSize(), 0);
  EXPECT_EQ(h.recordsSize(), 56);
  // Header, records, catalog, settings block, text format record: nothing else.
  EXPECT_EQ(fs::file_size(path), 256u + 56u + static_cast<unsigned>(h.catalogSize()) + 656u + 396u);
  store::InFile in(path);
  EXPECT_EQ(in.readAt(256, 56), std::string(40, '\0') + '\1' + std::string(15, '\0'));
}

TEST(BookFormat, SavingOverItsOwnFileKeepsEverything) {
  FullBook f;
  const auto path = f.save("own.mws");
  auto b = f.reopen(path, "open12345678");
  b->modifyPassword.clear();
  b->isLocked = false;
  store::BookWriter(*b).savefile1(path, SaveMode::Save);  // reads its items from the same file
  expectSameEntries(f.book, *b);
  const std::string first = readFile(path);
  store::BookWriter(*b).savefile1(path, SaveMode::Save);
  const std::string second = readFile(path);
  auto c = f.reopen(path, "open12345678");
  expectSameEntries(f.book, *c);
  // Same records, catalog and sections; the header, the notice key and filler are random.
  ASSERT_EQ(first.size(), second.size());
  const store::HeaderRecord h = readHeader(path);
  const std::size_t from = 256 + static_cast<std::size_t>(h.noticeSize());
  const std::size_t to =
      from + static_cast<std::size_t>(h.recordsSize() + h.catalogSize() + h.contentSectionSize() +
                                      h.linkSectionSize());
  EXPECT_TRUE(first.substr(from, to - from) == second.substr(from, to - from));
  EXPECT_FALSE(fs::exists(f.dir / ".own.mws.part"));
}

TEST(BookFormat, FailedSaveLeavesThePreviousFileWhole) {
  BookFixture f;
  f.addText("a", "text");
  const auto path = f.save("keep.mws");
  const std::string before = readFile(path);
  f.addText("b", "more");
  // The work folder's store loses its data: the next save cannot copy the items.
  fs::resize_file(f.work->storePath(store::Store::Content), 3);
  try {
    store::BookWriter(f.book).Savefile(path, SaveMode::Save);
    FAIL() << "save succeeded";
  } catch (const Error& e) {
    EXPECT_GE(e.stage(), 20);
    EXPECT_EQ(text::cp936ToUtf8(e.systemMessage()).rfind("异常", 0), 0u);
  }
  EXPECT_EQ(readFile(path), before);
  EXPECT_FALSE(fs::exists(f.dir / ".keep.mws.part"));
}

TEST(BookFormat, ReadOnlyTargetIsRefusedUntouched) {
  BookFixture f;
  f.addText("a", "text");
  writeFile(f.dir / "ro.mws", "old");
  fs::permissions(f.dir / "ro.mws", fs::perms::owner_read);
  try {
    f.save("ro.mws");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(text::cp936ToUtf8(e.systemMessage()), "该文件的属性是只读或不可写！请另存一文件!");
  }
  fs::permissions(f.dir / "ro.mws", fs::perms::owner_all);
  EXPECT_EQ(readFile(f.dir / "ro.mws"), "old");
}

TEST(BookFormat, LockedOrEmptyBookIsNotWritten) {
  BookFixture f;
  EXPECT_FALSE(store::BookWriter(f.book).Savefile(f.dir / "x.mws", SaveMode::Save));
  f.addText("a", "b");
  f.book.isLocked = true;
  EXPECT_FALSE(store::BookWriter(f.book).Savefile(f.dir / "x.mws", SaveMode::Save));
  EXPECT_FALSE(fs::exists(f.dir / "x.mws"));
}

TEST(BookFormat, TitlesAreTrimmedAndBlankOnesNamed) {
  BookFixture f;
  f.book.catalog.append("  padded \t", store::CatalogEntry::fresh());
  f.book.catalog.append("   ", store::CatalogEntry::fresh());
  auto b = f.reopen(f.save("t.mws"));
  EXPECT_EQ(b->catalog.title(0), "padded");
  EXPECT_EQ(text::cp936ToUtf8(b->catalog.title(1)), "未命名");
}

TEST(BookFormat, QuickRewriteChangesOnlyBookmarks) {
  FullBook f;
  f.book.modifyPassword.clear();
  const auto path = f.save("q.mws");
  // After the save the records in memory point into the work folder; the rewrite must not
  // write those positions into the file.
  f.book.catalog.entry(f.plain).setBookmarked(true);
  f.book.bookmarksChanged = true;
  store::BookWriter(f.book).Savefile3();
  auto b = f.reopen(path, "open12345678");
  EXPECT_TRUE(b->catalog.entry(f.plain).bookmarked());
  EXPECT_EQ(b->notice, "{\\rtf1 notice}");
  expectSameEntries(f.book, *b);
}

TEST(BookFormat, MaximumCatalogOpensAndSaves) {
  BookFixture f;
  for (int i = 0; i < store::kMaxEntries; ++i)
    f.book.catalog.append("e" + std::to_string(i), store::CatalogEntry::fresh());
  auto b = f.reopen(f.save("max.mws"));
  EXPECT_EQ(b->catalog.size(), 5000);
  EXPECT_EQ(b->catalog.title(4999), "e4999");
  // A file claiming one entry more is refused.
  const auto path = f.dir / "max.mws";
  std::string n;
  store::appendI32(n, 5001);
  patchBook(path, store::HeaderRecord::kEntryCount, n);
  EXPECT_THROW(f.reopen(path), Error);
}

}  // namespace
}  // namespace mzws::test
