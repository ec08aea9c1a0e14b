#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/book_codes.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/passwords.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::HeaderRecord;
using store::PasswordSlot;

// A saved book larger than two checksum blocks: 10 KB of hard-to-pack text.
fs::path bigBook(BookFixture& f) {
  std::string noise;
  unsigned x = 1;
  for (int i = 0; i < 12000; ++i)
    noise.push_back(static_cast<char>('a' + ((x = x * 1103515245 + 12345) >> 16) % 26));
  f.addText("a", noise);
  return f.save("big.mws");
}

void flipByte(const fs::path& path, std::int64_t at) {
  std::string b = store::InFile(path).readAt(at, 1);
  b[0] = static_cast<char>(b[0] ^ 0x5A);
  store::OutFile out(path, store::OutFile::Mode::Update);
  out.writeAt(at, b);
  out.close();
}

ErrorKind openKind(BookFixture& f, const fs::path& path) {
  try {
    f.reopen(path);
  } catch (const Error& e) {
    return e.kind();
  }
  return ErrorKind::Usage;  // opened
}

TEST(Checks, ChangedByteInsideTheCoveredBlocksFailsTheChecksum) {
  BookFixture f;
  const fs::path path = bigBook(f);
  const auto size = static_cast<std::int64_t>(fs::file_size(path));
  ASSERT_GT(size, 8192);
  ASSERT_LT(size, 3 * 4096);
  for (std::int64_t at : {std::int64_t{300}, std::int64_t{5000}, std::int64_t{8191}}) {
    flipByte(path, at);
    try {
      f.reopen(path);
      FAIL() << at;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Tampered);
      EXPECT_EQ(text::cp936ToUtf8(e.systemMessage()), "文件已被非法改法！");
    }
    flipByte(path, at);
  }
  EXPECT_EQ(openKind(f, path), ErrorKind::Usage);
  // Bytes after floor(L / 4096) blocks are not covered: the book opens (its content is damaged).
  flipByte(path, 8192 + 10);
  EXPECT_NE(openKind(f, path), ErrorKind::Tampered);
}

TEST(Checks, HeaderCheckByteMismatchIsRejectedEvenWithAGoodChecksum) {
  BookFixture f;
  f.addText("a", "b");
  const fs::path path = f.save("c.mws");
  HeaderRecord h = readHeader(path);
  h.setU8(HeaderRecord::kCheckByte, static_cast<std::uint8_t>(h.u8(HeaderRecord::kCheckByte) + 1));
  {
    store::OutFile out(path, store::OutFile::Mode::Update);
    out.writeAt(0, h.view());
    out.close();
  }
  store::writeChecksum(path);
  EXPECT_EQ(openKind(f, path), ErrorKind::Tampered);
}

TEST(Checks, ForeignMarkersAreNotBooksAndSiblingsAre) {
  BookFixture f;
  f.addText("a", "b");
  const fs::path path = f.save("m.mws");
  struct Case {
    const char* marker;
    ErrorKind result;
  } cases[] = {{"!!!mqachina!!!", ErrorKind::Usage},
               {"!!!mrbchina!!!", ErrorKind::Usage},
               {"!!!mscchina!!!", ErrorKind::Usage},
               {"!!!xxxchina!!!", ErrorKind::BadFormat}};
  for (const Case& c : cases) {
    std::string field(1, static_cast<char>(14));
    field += c.marker;
    patchBook(path, HeaderRecord::kMarker, field);
    EXPECT_EQ(openKind(f, path), c.result) << c.marker;
  }
  // The help book skips the checksum and marker checks.
  store::Book b(*f.work);
  store::BookReader::open(b, {path, 0, false}, {}, {.skipChecks = true});
  EXPECT_EQ(b.catalog.size(), 1);
}

TEST(Passwords, SlotsRoundTrip) {
  HeaderRecord h = HeaderRecord::fresh();
  h.setI32(HeaderRecord::kEntryCount, 7);
  h.setI32(HeaderRecord::kContentSize, 123456);
  const std::string cases[] = {"", "a", "abcdefghijkl", text::cp936("墨舟文书密码"), "\x01\xFF"};
  for (const std::string& pw : cases) {
    for (auto slot : {PasswordSlot::Open, PasswordSlot::Modify, PasswordSlot::Third}) {
      store::setPasswordSlot(h, slot, pw);
      EXPECT_EQ(store::mwsmeji(h, slot), pw);
    }
  }
  store::setPasswordSlot(h, PasswordSlot::Open, "abcdefghijklmnop");  // cut to 12
  EXPECT_EQ(store::mwsmeji(h, PasswordSlot::Open), "abcdefghijkl");
}

TEST(Passwords, TwelveCharacterPasswordSurvivesSaveAndReopen) {
  BookFixture f;
  f.addText("a", "b");
  f.book.openPassword = "Abc-123_xyz!";
  f.book.modifyPassword = "MODIFY123456";
  const fs::path path = f.save("p.mws");
  EXPECT_THROW(f.reopen(path, "Abc-123_xyz"), Error);
  auto b = f.reopen(path, "Abc-123_xyz!");
  EXPECT_EQ(b->modifyPassword, "MODIFY123456");
  EXPECT_TRUE(b->locked());
  const auto checked = store::BookReader::openmwsfile({path, 0, false});
  EXPECT_EQ(checked.openPassword, "Abc-123_xyz!");
}

TEST(Passwords, SlotCopiedIntoAnotherBookIsDamaged) {
  BookFixture f;
  f.addText("a", "b");
  f.book.openPassword = "secret";
  const fs::path one = f.save("one.mws");
  f.book.openPassword.clear();
  f.addText("c", "d");
  const fs::path two = f.save("two.mws");
  const HeaderRecord h1 = readHeader(one);
  patchBook(two, HeaderRecord::kOpenSlot,
            std::string(h1.view().substr(HeaderRecord::kOpenSlot, 20)));
  try {
    f.reopen(two, "secret");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Tampered);
  }
}

TEST(Passwords, UpgradeSlotRoundTrips) {
  store::SettingsBlock s;
  for (const std::string& pw :
       {std::string(), std::string("u"), std::string("seventeen-bytes!!"), text::cp936("升级")}) {
    store::setUpgradePassword(s, pw);
    EXPECT_EQ(store::upgradePassword(s), pw);
    EXPECT_EQ(s.u8(store::SettingsBlock::kUpgradeSlot) > 50, !pw.empty());
  }
}

TEST(Codes, ModeBytesAndHiddenFlagsDecodeAsWritten) {
  HeaderRecord h = HeaderRecord::fresh();
  store::Random random(42);
  for (int trial = 0; trial < 200; ++trial) {
    for (int noCopy : {1, 2}) {
      for (auto mode :
           {store::OpenMode::Normal, store::OpenMode::ReadOnly, store::OpenMode::Browse}) {
        store::encodeModeBytes(h, {noCopy, mode}, random);
        const auto d = store::decodeModeBytes(h);
        ASSERT_EQ(d.noCopy, noCopy);
        ASSERT_EQ(d.mode, mode);
      }
    }
  }
  store::SettingsBlock s;
  store::clearHiddenFlags(s, random);
  for (int i = 0; i < store::kHiddenFlagCount; ++i) EXPECT_FALSE(store::hiddenFlag(s, i));
  store::setHiddenFlag(s, 3, true);
  store::setHiddenFlag(s, 16, true);
  store::rebaseHiddenFlags(s, random);
  for (int i = 0; i < store::kHiddenFlagCount; ++i)
    EXPECT_EQ(store::hiddenFlag(s, i), i == 3 || i == 16) << i;
  EXPECT_EQ(store::unscrambleStartupLinks(store::scrambleStartupLinks("http://x;;;y")),
            "http://x;;;y");
}

}  // namespace
}  // namespace mzws::test
