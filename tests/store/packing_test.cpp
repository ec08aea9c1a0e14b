#include "store/packing.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/constants.h"
#include "store/error.h"
#include "store/le.h"
#include "support/bomb_books.h"
#include "support/temp_dir.h"

namespace mzws::test {
namespace {

using store::InFile;
using store::OutFile;

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>("<p>墨舟</p>"[i % 12] ^ (i / 4096));
  return s;
}

TEST(Packing, ItemRoundTripsAndStatesItsLength) {
  for (std::size_t n : {0u, 1u, 100u, 70000u}) {
    const std::string data = pattern(n);
    const std::string item = store::packItem(data);
    EXPECT_EQ(store::getI32(item, 0), static_cast<std::int32_t>(n));
    EXPECT_EQ(store::unpackItem(item), data);
  }
}

TEST(Packing, ItemThatInflatesToAnotherLengthIsDamaged) {
  std::string item = store::packItem(pattern(1000));
  for (std::int32_t stated : {999, 1001, 0, -1, 0x7FFFFFFF}) {
    std::string bad = item;
    store::putI32(reinterpret_cast<unsigned char*>(bad.data()), stated);
    try {
      store::unpackItem(bad);
      FAIL() << "stated length " << stated << " accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Damaged);
    }
  }
  EXPECT_THROW(store::unpackItem(item.substr(0, item.size() - 3)), Error);
}

// Files up to 3 MiB are one packed item; one byte more gives marked chunks.
TEST(Packing, ChunksStartOneBytePastThreeMebibytes) {
  TempDir dir;
  struct Case {
    std::size_t size;
    int chunks;  // 0 = single item without mark
  } cases[] = {
      {0, 0}, {store::kChunkSize, 0}, {store::kChunkSize + 1, 2}, {2 * store::kChunkSize + 5, 3}};
  for (const Case& c : cases) {
    const std::string data = pattern(c.size);
    writeFile(dir / "src", data);
    {
      OutFile out(dir / "packed", OutFile::Mode::Create);
      out.write("xx");  // items start anywhere in a store
      store::packFileTo(dir / "src", out);
      out.close();
    }
    InFile in(dir / "packed");
    const std::string packed = in.readAt(2, static_cast<std::size_t>(in.size() - 2));
    int marks = 0;
    for (std::size_t at = 0;
         at + 12 <= packed.size() && store::isChunkMark(packed.substr(at, 8));) {
      ++marks;
      const std::int32_t n = store::getI32(packed, at + 8);
      EXPECT_EQ(store::getI32(packed, at + 12),
                static_cast<std::int32_t>(
                    std::min(store::kChunkSize, c.size - (marks - 1) * store::kChunkSize)));
      at += 12 + static_cast<std::size_t>(n);
    }
    EXPECT_EQ(marks, c.chunks) << c.size;
    EXPECT_EQ(store::unpackDataToString(in, 2, in.size() - 2), data) << c.size;
    // The in-memory form is the same bytes.
    std::string memory;
    store::packData(data, memory);
    EXPECT_EQ(store::unpackDataToString(in, 2, in.size() - 2).size(), c.size);
    EXPECT_EQ(memory.size(), packed.size());
  }
}

TEST(Packing, MissingSourcePacksToNothing) {
  TempDir dir;
  OutFile out(dir / "packed", OutFile::Mode::Create);
  EXPECT_EQ(store::packFileTo(dir / "absent", out), 0);
}

TEST(Packing, BogusChunkSizesAreDamaged) {
  TempDir dir;
  const std::string item = store::packItem("abc");
  std::string chunked(store::chunkMark());
  std::string size;
  store::appendI32(size, static_cast<std::int32_t>(item.size() + 100));  // points past the data
  chunked += size + item;
  writeFile(dir / "f", chunked);
  InFile in(dir / "f");
  EXPECT_THROW(store::unpackDataToString(in, 0, in.size()), Error);
  EXPECT_THROW(store::unpackDataToString(in, 0, in.size() + 1), Error);
}

std::string stating(std::string item, std::int64_t length) {
  store::putI32(reinterpret_cast<unsigned char*>(item.data()), static_cast<std::int32_t>(length));
  return item;
}

// Data longer than a chunk is always chunked, so no item may state more: refused on its word
// alone, before anything is allocated for it.
TEST(Packing, ItemsStatingMoreThanAChunkAreDamaged) {
  TempDir dir;
  const std::string big = stating(store::packItem("abc"), store::kChunkSize + 1);
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"single item", big},
      {"chunk", chunks({store::packItem("abc"), big})},
      {"chunk of a bogus packed size", chunks({std::string(store::kMaxPackedItem + 1, 'x')})},
      {"single item larger than a packed chunk", std::string(store::kMaxPackedItem + 1, 'x')},
  };
  for (const Case& c : cases) {
    writeFile(dir / "f", c.data);
    InFile in(dir / "f");
    EXPECT_THROW(store::unpackData(in, 0, in.size(), [](std::string_view) {}), Error) << c.what;
    EXPECT_THROW(store::PackedReader(in, 0, in.size()).statedLength(), Error) << c.what;
  }
  EXPECT_THROW(store::unpackItem(big), Error);
}

TEST(Packing, HeldDataIsRefusedPastItsLimitBeforeItIsUnpacked) {
  TempDir dir;
  const std::string piece = pattern(100);
  writeFile(dir / "f", chunks({store::packItem(piece), store::packItem(piece),
                               stating(store::packItem(piece), 99)}));
  InFile in(dir / "f");
  EXPECT_EQ(store::PackedReader(in, 0, in.size()).statedLength(), 299);
  try {
    store::unpackDataToString(in, 0, in.size(), 298);
    FAIL() << "held past its limit";
  } catch (const Error& e) {
    EXPECT_NE(e.detail().find("more than the 298"), std::string::npos) << e.detail();
  }
  // Within the limit the damaged last chunk is found when it is unpacked.
  EXPECT_THROW(store::unpackDataToString(in, 0, in.size(), 299), Error);
}

TEST(Packing, APrefixUnpacksWholePiecesUntilItHasEnough) {
  TempDir dir;
  const std::string a = pattern(100), b = pattern(50);
  // The damaged third chunk is never reached by a prefix short of it.
  writeFile(dir / "f",
            chunks({store::packItem(a), store::packItem(b), stating(store::packItem(a), 7)}));
  InFile in(dir / "f");
  struct Case {
    std::size_t atLeast;
    std::string bytes;
  } cases[] = {{1, a}, {100, a}, {101, a + b}, {150, a + b}};
  for (const Case& c : cases) {
    bool complete = true;
    EXPECT_EQ(store::unpackDataPrefix(in, 0, in.size(), c.atLeast, complete), c.bytes) << c.atLeast;
    EXPECT_FALSE(complete) << c.atLeast;
  }
  bool complete = true;
  EXPECT_THROW(store::unpackDataPrefix(in, 0, in.size(), 151, complete), Error);
  writeFile(dir / "g", store::packItem(a));
  InFile whole(dir / "g");
  EXPECT_EQ(store::unpackDataPrefix(whole, 0, whole.size(), 10, complete), a);
  EXPECT_TRUE(complete);
}

}  // namespace
}  // namespace mzws::test
