/*
 * Feeds the book reader damaged files and checks that each is refused with an mzws::Error of the
 * expected kind, never another exception. KindsBook saves one intact book whose bytes the tests
 * cut short, edit through BookImage or wrap in an executable. writeSealed then repairs as many of
 * the checks as a case wants, so that the damage itself is what the reader meets. readBack opens
 * the result, reads all loaded entries and reports the first failure, and whether it came from
 * opening or from an entry. The last test is the opposite case: an extreme but valid book must
 * open.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "book_fixture.h"
#include "store/book_codes.h"
#include "store/constants.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/executable_builder.h"
#include "store/file_io.h"
#include "store/le.h"
#include "store/packing.h"
#include "store/passwords.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::CatalogEntry;
using store::ContentKind;
using store::EntryStore;
using store::HeaderRecord;
using store::SettingsBlock;
using text::cp936;

// A book with one entry of each kind the reader treats differently, saved once.
struct KindsBook : BookFixture {
  // Rich goes under plain and page under rich, at levels 0, 1 and 2, while pdf and chunked are
  // added at the top level. Each entry lands behind the earlier ones, so the indexes kept in the
  // members stay right.
  KindsBook() {
    writeFile(dir / "src/page.htm", "<img src=\"page.files/a.gif\">page");
    writeFile(dir / "src/page.files/a.gif", "GIF89a" + std::string(200, 'g'));
    writeFile(dir / "src/page.files/sub/s.css", "body{}");
    writeFile(dir / "src/doc.pdf", "%PDF-1.4\n%%EOF\n");
    plain = addText("纯文本", "只有文字");
    EntryStore::setMusic(book, plain, "MThd" + std::string(500, 'm'), 1);
    rich = book.catalog.insert(plain, -1, cp936("富文本"), CatalogEntry::fresh());
    EntryStore::commit(
        book, rich, EntryStore::prepareRichText("{\\rtf1 rich}", cp936("ml-纯文本\r\n"), "rich"));
    EntryStore::setProperties(book, rich, cp936("作者=某人"));
    page = book.catalog.insert(rich, -1, cp936("网页"), CatalogEntry::fresh());
    EntryStore::commit(book, page, EntryStore::prepareWebPage(dir / "src/page.htm", "page"));
    pdf = book.catalog.append("doc.pdf", CatalogEntry::fresh());
    EntryStore::commit(book, pdf,
                       EntryStore::prepareFile(dir / "src/doc.pdf", ContentKind::PdfDocument));
    // Chunked as a document past 3 MiB is, in two small chunks so that the book stays small.
    chunked = addText("分块", "");
    // Only a base to fill in: item and contentSize are replaced below with the hand-made chunks.
    store::PreparedContent c = EntryStore::preparePlainText("");
    std::string body;
    for (const char* part : {"first chunk ", "second chunk"}) {
      // Each chunk unpacks to 312 bytes: 300 copies of the part's first letter and the 12 letters
      // of the part.
      const std::string item = store::packItem(std::string(300, part[0]) + part);
      body += std::string(store::chunkMark());
      store::appendI32(body, static_cast<std::int32_t>(item.size()));
      body += item;
    }
    // The item begins with a lead word of four zero bytes, which contentSize leaves out. With the
    // 8-byte mark this puts the first chunk's size at offset 12 and its packed item at 16, the
    // offsets the damage cases use.
    c.item = std::string(4, '\0') + body;
    c.contentSize = static_cast<std::int32_t>(body.size());
    EntryStore::commit(book, chunked, c);
    // Filling these optional parts gives their sections a size, so that cuts and wrong sizes have
    // something to hit.
    book.annotations = cp936("注释\r\n");
    book.notice = "{\\rtf1 notice}";
    book.startupLinks = "http://a.example";
    book.webBackground = {true, "GIF89a"};
    path = save("kinds.mws");
    // The damage tests start from these bytes; the book is not saved again for each case.
    pristine = readFile(path);
  }
  int plain, rich, page, pdf, chunked;
  fs::path path;
  std::string pristine;
};

// Where reading a book stopped with an error.
struct Failure {
  Error error;
  int entry = -1;  // -1: opening failed; else the entry whose items failed
};

// Opens a book file as the program does and reads every item of every entry that was loaded,
// extracting web pages under `extractTo`. Returns the first error, or nothing. Any exception
// other than mzws::Error fails the test.
std::optional<Failure> readBack(const fs::path& file, bool skipChecks, const fs::path& extractTo) {
  // Static, so that the very many calls share one work folder instead of making one each.
  static TempDir workDir;
  static store::WorkFolder work(workDir.path());
  store::Book book(work);
  std::optional<Failure> first;
  // Later errors are dropped, as they may just follow from the first. An opening failure therefore
  // stays the result even if entries fail after it.
  auto note = [&](const Error& e, int entry) {
    if (!first) first = Failure{e, entry};
  };
  try {
    try {
      // Opening has two stages: openmwsfile checks the file and open1mwsfile loads it into the
      // book. They are called apart here because a failure in the second still leaves entries to
      // read, while one in the first leaves none.
      const store::CheckedBook checked =
          store::BookReader::openmwsfile(store::locateBook(file), {skipChecks, false});
      try {
        store::BookReader::open1mwsfile(book, checked);
      } catch (const Error& e) {
        note(e, -1);  // the part read stays loaded: read it as the program would show it
      }
    } catch (const Error& e) {
      // Nothing was loaded, so there are no entries to go through.
      note(e, -1);
      return first;
    }
    // The loop goes on after a failing entry, so the others are also tried for exceptions of the
    // wrong type.
    for (int p = 0; p < book.catalog.size(); ++p) {
      try {
        store::EntryData d(book, p);
        d.verify();
        // Each page gets a folder named by its index, so that the files of two pages cannot mix.
        if (d.entry().kind() == static_cast<std::uint8_t>(ContentKind::WebPage))
          d.extractWebPage(extractTo / std::to_string(p));
      } catch (const Error& e) {
        note(e, p);
      }
    }
  } catch (const std::exception& e) {
    // Errors of the program's own type were caught further in, so what arrives here is something
    // like a failed allocation or a string range error that the reader let through.
    ADD_FAILURE() << "not an mzws::Error: " << e.what();
  }
  return first;
}

// The system's message for an error of opening: the notices, or "异常" with the stage.
void expectSystemMessage(const Error& e) {
  const std::string message = text::cp936ToUtf8(e.systemMessage());
  switch (e.kind()) {
    case ErrorKind::Tampered:
      EXPECT_EQ(message, "文件已被非法改法！");
      break;
    case ErrorKind::BadFormat:
      EXPECT_EQ(message, "文件格式错误！");
      break;
    case ErrorKind::Damaged:
    case ErrorKind::Io:
      // rfind with position 0 tests for a prefix: at stage 1 the message has to begin with 异常1，
      // and the rest is free.
      EXPECT_EQ(message.rfind("异常" + std::to_string(e.stage()) + "，", 0), 0u) << message;
      // Stages 2 to 49 are not expected for these files.
      EXPECT_TRUE(e.stage() == 1 || e.stage() >= 50) << e.stage();
      break;
    default:
      ADD_FAILURE() << "unexpected kind " << static_cast<int>(e.kind()) << ": " << e.what();
  }
}

// Cuts the book at every length of its first two kilobytes and its last kilobyte, at each
// section boundary and its neighbours, and in steps between.
std::vector<std::size_t> cutLengths(const std::string& book) {
  std::vector<std::size_t> cuts;
  for (std::size_t n = 0; n < book.size(); ++n) {
    // Adding 1024 to n, rather than taking it from the size, keeps the unsigned arithmetic from
    // wrapping for a book shorter than that.
    if (n < 2048 || n + 1024 >= book.size() || n % 97 == 0) cuts.push_back(n);
  }
  const HeaderRecord h(book.data());
  // Follows the file's layout: a 256-byte header, the notice, 56 bytes for each entry, the packed
  // catalog, the content and link sections, then the 656-byte settings block. With a notice of 100
  // bytes and 5 entries, records start at 356 and the catalog at 636.
  const std::int64_t records = 256 + h.noticeSize(), catalog = records + h.entryCount() * 56;
  const std::int64_t content = catalog + h.catalogSize(),
                     settings = content + h.contentSectionSize() + h.linkSectionSize();
  // Two bytes either side catch comparisons that are off by one. A length may be listed twice,
  // which only repeats a cut, and the full length is left out because that book would be whole.
  for (std::int64_t b :
       {records, catalog, content, content + h.contentSectionSize(), settings, settings + 656})
    for (std::int64_t d = -2; d <= 2; ++d)
      if (b + d >= 0 && b + d < static_cast<std::int64_t>(book.size()))
        cuts.push_back(static_cast<std::size_t>(b + d));
  return cuts;
}

TEST(BadInput, EveryTruncatedBookIsRefusedWithTheSystemsMessage) {
  KindsBook f;
  // The whole book has to read without error first; otherwise the cuts below could be refused for
  // some other reason.
  ASSERT_FALSE(readBack(f.path, false, f.dir / "whole").has_value());
  const fs::path cut = f.dir / "cut.mws";
  for (std::size_t n : cutLengths(f.pristine)) {
    writeFile(cut, f.pristine.substr(0, n));
    // With the checks skipped, the reader must still notice the missing bytes from sizes and
    // offsets alone.
    for (bool skip : {false, true}) {
      SCOPED_TRACE(testing::Message() << "length " << n << (skip ? ", checks skipped" : ""));
      const auto failure = readBack(cut, skip, f.dir / "x");
      ASSERT_TRUE(failure.has_value());
      // A cut has to be noticed while opening, not later when the user turns to an entry.
      EXPECT_EQ(failure->entry, -1) << "opened, then failed reading entry " << failure->entry;
      expectSystemMessage(failure->error);
      // Less than a full header cannot be recognised as a book at all.
      if (n < 256) {
        EXPECT_EQ(failure->error.kind(), ErrorKind::BadFormat);
      }
    }
  }
}

TEST(BadInput, EveryTruncatedExecutableBookIsRefused) {
  KindsBook f;
  std::string program(2048, '\0');
  program.replace(0, 4,
                  "\x7f"
                  "ELF");
  writeFile(f.dir / "program", program);
  store::ExecutableBuilder(f.book).saveexefile(f.dir / "program", f.dir / "book.exe");
  const std::string exe = readFile(f.dir / "book.exe");
  ASSERT_FALSE(readBack(f.dir / "book.exe", false, f.dir / "whole").has_value());
  const fs::path cut = f.dir / "cut.exe";
  // Starting at 4 leaves the magic number whole in each cut. Lengths go up one by one to 1100 and
  // then in steps of 61, to keep the number of runs down.
  for (std::size_t n = 4; n < exe.size(); n += n < 1100 ? 1 : 61) {
    SCOPED_TRACE(n);
    writeFile(cut, exe.substr(0, n));
    const auto failure = readBack(cut, false, f.dir / "x");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->entry, -1);
    // Either no slot yet or a slot reaching past the cut.
    EXPECT_EQ(text::cp936ToUtf8(failure->error.systemMessage()), "文件格式错误！")
        << failure->error.what();
  }
}

// A book file held in memory, its parts found through the header.
struct BookImage {
  // The offsets are worked out once, from the header as it is now, and do not move when a size
  // field is changed later. A case can thus write a wrong size and still find the real sections.
  explicit BookImage(std::string b) : bytes(std::move(b)) {
    const HeaderRecord h = header();
    records = 256 + static_cast<std::size_t>(h.noticeSize());
    catalog = records + static_cast<std::size_t>(h.entryCount()) * 56;
    content = catalog + static_cast<std::size_t>(h.catalogSize());
    link = content + static_cast<std::size_t>(h.contentSectionSize());
    settings = link + static_cast<std::size_t>(h.linkSectionSize());
  }
  HeaderRecord header() const { return HeaderRecord(bytes.data()); }
  // The header methods work on a copy, which has to be put back whole for a change to count.
  void setHeader(const HeaderRecord& h) { bytes.replace(0, 256, h.view()); }
  void setHeaderI32(std::size_t at, std::int32_t v) {
    HeaderRecord h = header();
    h.setI32(at, v);
    setHeader(h);
  }
  CatalogEntry record(int p) const {
    return CatalogEntry(bytes.data() + records + 56 * static_cast<std::size_t>(p));
  }
  // Takes the 56-byte record out, lets the caller change it and writes it back in place, so
  // nothing else in the file moves.
  void changeRecord(int p, const std::function<void(CatalogEntry&)>& change) {
    CatalogEntry e = record(p);
    change(e);
    bytes.replace(records + 56 * static_cast<std::size_t>(p), 56, e.view());
  }
  void setSettingsI32(std::size_t at, std::int32_t v) {
    SettingsBlock s(bytes.data() + settings);
    s.setI32(at, v);
    bytes.replace(settings, 656, s.view());
  }
  // Absolute offset of the entry's content item (its lead word).
  std::size_t contentItem(int p) const {
    // Stored content offsets count from 1: an entry with offset 1 starts at the section's first
    // byte, hence the minus 1.
    return content + static_cast<std::size_t>(record(p).contentOffset()) - 1;
  }
  // Overwrites four bytes without changing the length, so every other offset stays valid.
  void putI32(std::size_t at, std::int32_t v) {
    std::string w;
    store::appendI32(w, v);
    bytes.replace(at, 4, w);
  }
  std::int32_t getI32(std::size_t at) const { return store::getI32(bytes, at); }
  // Puts other catalog text in place of the packed catalog item.
  void setCatalogText(const std::string& text) {
    const std::string item = store::packItem(text);
    const HeaderRecord h = header();
    // The old size is still needed to cut out the old item; only then does the header get the new
    // one. The sections behind stay reachable that way, and the catalog's text is the only thing
    // wrong.
    bytes.replace(catalog, static_cast<std::size_t>(h.catalogSize()), item);
    setHeaderI32(HeaderRecord::kCatalogSize, static_cast<std::int32_t>(item.size()));
  }
  std::size_t find(const std::string& s) const {
    const std::size_t at = bytes.find(s);
    // A case whose name is not found stops here, instead of leaving the book intact and failing
    // with a puzzling result.
    if (at == std::string::npos) throw std::runtime_error("not in the book: " + s);
    return at;
  }

  std::string bytes;
  std::size_t records, catalog, content, link, settings;
};

// How much of the sealing a damaged book gets back.
enum class Seal {
  All,       // password slots, check byte and checksum recomputed: only the damage is left
  Sums,      // check byte and checksum only
  Checksum,  // checksum only
  Nothing,   // as damaged
};

// The order matters: the password slots are part of the header that the check byte is computed
// from, and the checksum is added last, to the file as written. The caller's image gets the new
// header too.
void writeSealed(const fs::path& path, BookImage& image, Seal seal) {
  if (seal == Seal::All) {
    HeaderRecord h = image.header();
    for (auto slot :
         {store::PasswordSlot::Open, store::PasswordSlot::Modify, store::PasswordSlot::Third})
      store::setPasswordSlot(h, slot, {});
    image.setHeader(h);
  }
  if (seal == Seal::All || seal == Seal::Sums) {
    HeaderRecord h = image.header();
    h.updateCheckByte();
    image.setHeader(h);
  }
  writeFile(path, image.bytes);
  if (seal != Seal::Nothing) store::writeChecksum(path);
}

// Rebuilds the catalog text as the book stores it, one line per entry with a tab for each level
// and then the title, after change has edited the lines. Rich, at level 1, becomes a tab, its
// title and a line break.
std::string catalogWith(const KindsBook& f,
                        const std::function<void(std::vector<std::string>&)>& change) {
  std::vector<std::string> lines;
  for (int p = 0; p < f.book.catalog.size(); ++p)
    lines.push_back(std::string(static_cast<std::size_t>(f.book.catalog.level(p)), '\t') +
                    f.book.catalog.title(p));
  change(lines);
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

TEST(BadInput, CraftedDamageIsRefusedWithASensibleError) {
  KindsBook f;
  const int plain = f.plain, rich = f.rich, page = f.page, chunked = f.chunked;
  constexpr int kOpen = -1;
  struct Case {
    const char* name;
    std::function<void(BookImage&)> damage;
    Seal seal;
    int entry;  // kOpen: opening fails; else the entry whose items fail
    ErrorKind kind;
  };
  auto header = [](std::size_t at, std::int32_t v) {
    // Captured by value, because the damage runs from the table long after the helper has
    // returned; the same goes for the helpers below.
    return [=](BookImage& b) { b.setHeaderI32(at, v); };
  };
  auto setting = [](std::size_t at, std::int32_t v) {
    return [=](BookImage& b) { b.setSettingsI32(at, v); };
  };
  auto record = [](int p, std::function<void(CatalogEntry&)> change) {
    return [=](BookImage& b) { b.changeRecord(p, change); };
  };
  // Changes the word found at an offset from the entry's lead word, so a case can be relative,
  // such as one less than the true length. Offset 4 is the unpacked length of a plain item, 12 the
  // size of the first chunk and 14 a name length in the web page's file set.
  auto itemWord = [](int p, std::size_t at, std::function<std::int32_t(std::int32_t)> change) {
    return [=](BookImage& b) {
      b.putI32(b.contentItem(p) + at, change(b.getI32(b.contentItem(p) + at)));
    };
  };
  auto catalog = [&](std::function<void(std::vector<std::string>&)> change) {
    // The text is built while the table is set up, from the intact book; the damage only puts it
    // in place.
    const std::string text = catalogWith(f, change);
    return [=](BookImage& b) { b.setCatalogText(text); };
  };
  // Replaces a file-set name by another of the same length.
  auto rename = [](std::string from, std::string to) {
    // Equal length keeps the stored name lengths and all offsets true, so that the name alone is
    // wrong: page.files and /tmp/evilx both have 10 characters.
    return [=](BookImage& b) { b.bytes.replace(b.find(from), from.size(), to); };
  };
  const std::size_t size = f.pristine.size();
  // The size of the whole file: a plausible positive number, yet added to the start of any section
  // it reaches past the end.
  const auto big = static_cast<std::int32_t>(size);

  // Most cases use Seal::All, as the reader would otherwise stop at the checksum, check byte or
  // password slots and never reach the size or name under test. The first cases leave one of these
  // checks unrepaired on purpose and expect Tampered. An entry count of 4 with Seal::Sums, for
  // example, passes checksum and check byte but no longer fits the slots written for 5 entries.
  const Case cases[] = {
      // The checks of the first stage.
      {"byte changed, checksum left", [](BookImage& b) { b.bytes[300] ^= 1; }, Seal::Nothing, kOpen, ErrorKind::Tampered},
      {"check byte wrong",
       [](BookImage& b) {
         HeaderRecord h = b.header();
         // One more than the right value is wrong for every book; the cast lets 255 wrap to 0.
         h.setU8(HeaderRecord::kCheckByte, static_cast<std::uint8_t>(h.computeCheckByte() + 1));
         b.setHeader(h);
       },
       Seal::Checksum, kOpen, ErrorKind::Tampered},
      {"entry count changed under its password slots", header(HeaderRecord::kEntryCount, 4), Seal::Sums, kOpen,
       ErrorKind::Tampered},
      {"notice past the end", header(HeaderRecord::kNoticeSize, big), Seal::All, kOpen, ErrorKind::Damaged},
      {"negative notice size", header(HeaderRecord::kNoticeSize, -20), Seal::All, kOpen, ErrorKind::Damaged},
      // Counts and sections of the second stage.
      {"entry count past the end", header(HeaderRecord::kEntryCount, 4000), Seal::All, kOpen, ErrorKind::Damaged},
      {"negative entry count", header(HeaderRecord::kEntryCount, -1), Seal::All, kOpen, ErrorKind::Damaged},
      {"entry count over the limit", header(HeaderRecord::kEntryCount, 5001), Seal::All, kOpen, ErrorKind::Damaged},
      {"catalog past the end", header(HeaderRecord::kCatalogSize, big), Seal::All, kOpen, ErrorKind::Damaged},
      {"negative catalog size", header(HeaderRecord::kCatalogSize, -8), Seal::All, kOpen, ErrorKind::Damaged},
      {"catalog inflating past its length",
       [](BookImage& b) { b.putI32(b.catalog, b.getI32(b.catalog) - 1); }, Seal::All, kOpen, ErrorKind::Damaged},
      {"catalog inflating short of its length",
       [](BookImage& b) { b.putI32(b.catalog, b.getI32(b.catalog) + 1); }, Seal::All, kOpen, ErrorKind::Damaged},
      {"catalog with a line more", catalog([](auto& l) { l.push_back("extra"); }), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"catalog with a line fewer", catalog([](auto& l) { l.pop_back(); }), Seal::All, kOpen, ErrorKind::Damaged},
      {"catalog jumping two levels", catalog([](auto& l) { l[1] = "\t\t" + l[1].substr(1); }), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"catalog starting below the top", catalog([](auto& l) { l[0] = "\t" + l[0]; }), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"content section past the end", header(HeaderRecord::kContentSize, big), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"negative content section", header(HeaderRecord::kContentSize, -100), Seal::All, kOpen, ErrorKind::Damaged},
      {"negative link section", header(HeaderRecord::kLinkSize, -1), Seal::All, kOpen, ErrorKind::Damaged},
      {"link section past the end", header(HeaderRecord::kLinkSize, big), Seal::All, kOpen, ErrorKind::Damaged},
      // The settings block's items.
      {"annotations past the end", setting(SettingsBlock::kAnnotationSize, big), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"negative annotation size", setting(SettingsBlock::kAnnotationSize, -4), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"negative cover size", setting(SettingsBlock::kCoverSize, -4), Seal::All, kOpen, ErrorKind::Damaged},
      {"negative banner size", setting(SettingsBlock::kBannerSize, -4), Seal::All, kOpen, ErrorKind::Damaged},
      {"music section after the end", setting(SettingsBlock::kItemsSum, big), Seal::All, kOpen, ErrorKind::Damaged},
      {"negative music section", setting(SettingsBlock::kMusicSize, -1), Seal::All, kOpen, ErrorKind::Damaged},
      {"properties section past the end", setting(SettingsBlock::kPropsSize, big), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"web background past the end", setting(SettingsBlock::kWebBackSize, big), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"negative web background size", setting(SettingsBlock::kWebBackSize, -7), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"negative start-up link size", setting(SettingsBlock::kStartupLinkSize, -1), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"start-up links past the end", setting(SettingsBlock::kStartupLinkSize, 1900), Seal::All, kOpen,
       ErrorKind::Damaged},
      {"background file set past the end", setting(SettingsBlock::kFileSetSize, big), Seal::All, kOpen,
       ErrorKind::Damaged},
      // One entry's records and items.
      {"content past the end", record(plain, [=](CatalogEntry& e) { e.setContentOffset(big); }), Seal::All, plain,
       ErrorKind::Damaged},
      {"content before the section", record(plain, [](CatalogEntry& e) { e.setContentOffset(-5000); }), Seal::All,
       plain, ErrorKind::Damaged},
      {"content size past the end", record(plain, [=](CatalogEntry& e) { e.setContentSize(big); }), Seal::All,
       plain, ErrorKind::Damaged},
      {"packed item inflating past its length", itemWord(plain, 4, [](std::int32_t n) { return n - 1; }), Seal::All,
       plain, ErrorKind::Damaged},
      {"packed item inflating short of its length", itemWord(plain, 4, [](std::int32_t n) { return n + 1; }),
       Seal::All, plain, ErrorKind::Damaged},
      {"packed item stating two gigabytes", itemWord(plain, 4, [](std::int32_t) { return 0x7FFFFFFF; }), Seal::All,
       plain, ErrorKind::Damaged},
      {"packed item with a negative length", itemWord(plain, 4, [](std::int32_t) { return -3; }), Seal::All, plain,
       ErrorKind::Damaged},
      {"packed stream broken", [=](BookImage& b) { b.bytes[b.contentItem(plain) + 12] ^= 0x55; }, Seal::All, plain,
       ErrorKind::Damaged},
      {"text copy larger than the item",
       record(rich, [](CatalogEntry& e) { e.setPlainTextSize(e.contentSize() + 10); }), Seal::All, rich,
       ErrorKind::Damaged},
      {"link table past the end", record(rich, [=](CatalogEntry& e) { e.setLinkOffset(big); }), Seal::All, rich,
       ErrorKind::Damaged},
      {"link table size past the end", record(rich, [=](CatalogEntry& e) { e.setLinkSize(big); }), Seal::All, rich,
       ErrorKind::Damaged},
      {"music past the end", record(plain, [=](CatalogEntry& e) { e.setMusicOffset(big); }), Seal::All, plain,
       ErrorKind::Damaged},
      {"music size past the end", record(plain, [=](CatalogEntry& e) { e.setMusicSize(big); }), Seal::All, plain,
       ErrorKind::Damaged},
      {"properties before their section", record(rich, [](CatalogEntry& e) { e.setPropsOffset(-100000); }),
       Seal::All, rich, ErrorKind::Damaged},
      {"properties size past the end", record(rich, [=](CatalogEntry& e) { e.setPropsSize(big); }), Seal::All,
       rich, ErrorKind::Damaged},
      // Chunk marks: [lead word][mark][size][item]...
      {"chunk size past the end", itemWord(chunked, 12, [=](std::int32_t) { return big; }), Seal::All, chunked,
       ErrorKind::Damaged},
      {"negative chunk size", itemWord(chunked, 12, [](std::int32_t) { return -12; }), Seal::All, chunked,
       ErrorKind::Damaged},
      {"chunk size short of its item", itemWord(chunked, 12, [](std::int32_t n) { return n - 9; }), Seal::All,
       chunked, ErrorKind::Damaged},
      {"chunk size too small for an item", itemWord(chunked, 12, [](std::int32_t) { return 2; }), Seal::All,
       chunked, ErrorKind::Damaged},
      {"second chunk mark broken",
       [=](BookImage& b) {
         // Skips the lead word, the first mark and the first size, 4 + 8 + 4 = 16 bytes, and then
         // the first item, whose length is the word at 12.
         const std::size_t second = b.contentItem(chunked) + 16 + static_cast<std::size_t>(b.getI32(b.contentItem(chunked) + 12));
         b.bytes[second] ^= 1;
       },
       Seal::All, chunked, ErrorKind::Damaged},
      // File-set names that would leave the destination.
      {"file-set folder with ..", rename("page.files", "..\\..\\evil"), Seal::All, page, ErrorKind::Damaged},
      {"file-set folder from the root", rename("page.files", "/tmp/evilx"), Seal::All, page, ErrorKind::Damaged},
      {"file-set folder from the root, backslash", rename("page.files", "\\tmp\\evilx"), Seal::All, page,
       ErrorKind::Damaged},
      {"file-set folder with a drive letter", rename("page.files", "C:\\evil.fi"), Seal::All, page,
       ErrorKind::Damaged},
      {"file-set file with ..", rename("page.htm", "..\\a.htm"), Seal::All, page, ErrorKind::Damaged},
      {"file-set name length past the end", itemWord(page, 14, [=](std::int32_t) { return big; }), Seal::All, page,
       ErrorKind::Damaged},
      {"file-set negative name length", itemWord(page, 14, [](std::int32_t) { return -1; }), Seal::All, page,
       ErrorKind::Damaged},
      {"file-set file size past the end",
       [=](BookImage& b) { b.putI32(b.find("page.htm") + 8, big); }, Seal::All, page, ErrorKind::Damaged},
  };
  const fs::path damaged = f.dir / "damaged.mws";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each case, so that damage does not add up.
    BookImage image(f.pristine);
    c.damage(image);
    writeSealed(damaged, image, c.seal);
    const fs::path out = f.dir / "out";
    // Files left by the case before would be taken for this one's.
    fs::remove_all(out);
    // Two levels down, so that a name climbing with .. still lands under out, where the search
    // below sees it. From out/a/b/2 the name ..\..\evil would lead to out/a/evil.
    const auto failure = readBack(damaged, false, out / "a" / "b");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->entry, c.entry) << failure->error.what();
    EXPECT_EQ(failure->error.kind(), c.kind) << failure->error.what();
    if (c.entry == kOpen) expectSystemMessage(failure->error);
    // Nothing lands beside the destination, nor where a name pointed.
    if (fs::exists(out)) {
      for (const auto& e : fs::recursive_directory_iterator(out)) {
        // The folder a is the one entry allowed above the destination, as it is made on the way
        // there.
        const bool inside =
            e.path() == out / "a" || e.path().string().starts_with((out / "a" / "b").string());
        EXPECT_TRUE(inside) << e.path();
      }
    }
    EXPECT_FALSE(fs::exists("/tmp/evilx"));
  }
}

// Changes one field of the book slot at a time in an intact executable book. Whichever field is
// wrong, opening has to fail with the wrong format message, before any entry is read.
TEST(BadInput, ExecutableSlotsPointingOutsideTheFileAreRefused) {
  KindsBook f;
  std::string program(2048, '\0');
  program.replace(0, 4,
                  "\x7f"
                  "ELF");
  writeFile(f.dir / "program", program);
  store::ExecutableBuilder(f.book).saveexefile(f.dir / "program", f.dir / "book.exe");
  const std::string exe = readFile(f.dir / "book.exe");
  const auto size = static_cast<std::int32_t>(exe.size());
  struct Case {
    const char* name;
    std::size_t field;  // offset inside the slot: 4 book offset, 12 book length
    std::int32_t value;
  } cases[] = {
      {"offset past the end", 4, size}, {"offset inside the program", 4, 100},
      {"negative offset", 4, -2048},    {"length past the end", 12, size},
      {"negative length", 12, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = exe;
    std::string w;
    store::appendI32(w, c.value);
    // Only these four bytes differ from the intact file, so the refusal can come from nothing
    // else.
    bad.replace(static_cast<std::size_t>(store::kBookSlot) + c.field, 4, w);
    writeFile(f.dir / "bad.exe", bad);
    const auto failure = readBack(f.dir / "bad.exe", false, f.dir / "x");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->entry, -1);
    EXPECT_NE(failure->error.kind(), ErrorKind::Usage);
    EXPECT_EQ(text::cp936ToUtf8(failure->error.systemMessage()), "文件格式错误！")
        << failure->error.what();
  }
}

TEST(BadInput, CatalogNestedAsDeepAsTheLimitAllowsOpens) {
  BookFixture f;
  int parent = -1;
  // Makes one entry fewer than the limit, each inside the one before, and the leaf takes the last
  // place. With a limit of 5 this gives levels 0 to 3 and the leaf at level 4, the deepest a book
  // can go, as each level needs an entry of its own.
  for (int i = 0; i + 1 < store::kMaxEntries; ++i)
    parent = f.book.catalog.insert(parent, -1, "n", CatalogEntry::fresh());
  const int leaf = f.addText("leaf", "x", parent);
  auto b = f.reopen(f.save("deep.mws"));
  EXPECT_EQ(b->catalog.level(leaf), store::kMaxEntries - 1);
  // Reading the leaf's text shows that its record was matched to the right catalog line.
  EXPECT_EQ(store::EntryData(*b, leaf).document(), "x");
}

}  // namespace
}  // namespace mzws::test
