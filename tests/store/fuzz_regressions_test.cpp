#include <gtest/gtest.h>
#include <sys/resource.h>

#include "book_fixture.h"
#include "store/book_codes.h"
#include "store/error.h"
#include "store/packing.h"
#include "store/passwords.h"

// Damaged books that once made the reader crash, hang or allocate far more than the file holds.

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::HeaderRecord;

long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Puts `text` packed in place of a saved book's catalog item, and seals the book again.
void replaceCatalog(const fs::path& path, const std::string& text) {
  std::string bytes = readFile(path);
  HeaderRecord h(bytes.data());
  const std::size_t at = 256 + static_cast<std::size_t>(h.noticeSize()) +
                         static_cast<std::size_t>(h.entryCount()) * 56;
  const std::string item = store::packItem(text);
  bytes.replace(at, static_cast<std::size_t>(h.catalogSize()), item);
  h.setI32(HeaderRecord::kCatalogSize, static_cast<std::int32_t>(item.size()));
  h.updateCheckByte();
  bytes.replace(0, 256, h.view());
  writeFile(path, bytes);
  store::writeChecksum(path);
}

// A catalog of millions of empty lines packs to a few kilobytes; the reader split it into a
// vector of lines before comparing their count with the records, some forty bytes per line.
TEST(FuzzRegressions, CatalogOfMillionsOfLinesIsRefusedBeforeItIsSplit) {
  BookFixture f;
  f.addText("a", "b");
  const fs::path path = f.save("lines.mws");
  constexpr std::size_t kLines = 16u << 20;
  replaceCatalog(path, std::string(kLines, '\n'));
  ASSERT_LT(fs::file_size(path), 64u << 10);
  const long before = peakRssKb();
  try {
    f.reopen(path);
    FAIL() << "opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Damaged);
    EXPECT_GE(e.stage(), 50);
  }
  // The text itself is 16 MB; its lines as strings would be over 600 MB.
  EXPECT_LT(peakRssKb() - before, 256 * 1024);
}

}  // namespace
}  // namespace mzws::test
