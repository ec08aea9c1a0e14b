#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "cli_fixture.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class DamagedTest : public CliTest {
 protected:
  // A book whose first entry is a 3 MB picture of random bytes, so that its packed item lies
  // partly beyond the blocks the file checksum covers, then a text entry.
  fs::path bigBook() {
    std::mt19937 random(7);
    std::string picture(3'000'000, '\0');
    for (char& c : picture) c = static_cast<char>(random());
    const auto jpg = file("big.jpg", picture);
    const auto txt = file("note.txt", "说明\n文字");
    const RunResult r = mws({"new", path("big.mws"), jpg, txt});
    if (r.code != 0) ADD_FAILURE() << r.err;
    return path("big.mws");
  }

  void flipByte(const fs::path& book, std::size_t at) {
    std::string bytes = readFile(book);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    writeFile(book, bytes);
  }
};

TEST_F(DamagedTest, GoodBookVerifiesAndShowsItsInfo) {
  SampleTree::make(path("src"));
  ASSERT_EQ(mws({"new", path("book.mws"), path("src")}).code, 0);
  const RunResult verify = mwsBinary({"verify", path("book.mws").string()});
  EXPECT_EQ(verify.code, 0) << verify.err;
  EXPECT_EQ(verify.out, "ok\n");

  const RunResult info = mws({"info", path("book.mws")});
  ASSERT_EQ(info.code, 0) << info.err;
  for (const char* line :
       {"version:         5.2.7", "entries:         7", "open mode:       normal",
        "copying:         allowed", "passwords:       none", "settings: none"})
    EXPECT_THAT(info.out, HasSubstr(line));

  const RunResult json = mws({"info", path("book.mws"), "--json"});
  ASSERT_EQ(json.code, 0);
  EXPECT_THAT(json.out, HasSubstr("\"entries\": 7"));
  EXPECT_THAT(json.out, HasSubstr("\"passwords\": []"));
  EXPECT_THAT(json.out, HasSubstr("\"records\": 392"));
}

TEST_F(DamagedTest, FlippedByteInTheCheckedBlocksIsTampering) {
  SampleTree::make(path("src"));
  ASSERT_EQ(mws({"new", path("book.mws"), path("src")}).code, 0);
  const std::size_t size = fs::file_size(path("book.mws"));
  for (std::size_t at : {std::size_t{10}, std::size_t{300}, size / 2, size - 1}) {
    fs::copy_file(path("book.mws"), path("flip.mws"), fs::copy_options::overwrite_existing);
    flipByte(path("flip.mws"), at);
    for (const char* command : {"verify", "info", "list"}) {
      const RunResult r = mwsBinary({command, path("flip.mws").string()});
      EXPECT_EQ(r.code, 1) << command << " at " << at;
      EXPECT_THAT(r.err, HasSubstr("文件已被非法改法！")) << command << " at " << at;
    }
  }
}

TEST_F(DamagedTest, ItemDamageBeyondTheChecksumIsFoundByVerifyOnly) {
  const fs::path book = bigBook();
  flipByte(book, 2'500'000);
  EXPECT_EQ(mws({"info", book}).code, 0) << "opening reads no entry content";
  const RunResult r = mwsBinary({"verify", book.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("entry 0 \"big\""));
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("entry 1")));
  EXPECT_EQ(r.out, "");
}

TEST_F(DamagedTest, TruncatedBooksAreRefusedCleanly) {
  const fs::path book = bigBook();
  const std::string whole = readFile(book);
  for (std::size_t length :
       {std::size_t{0}, std::size_t{100}, std::size_t{255}, std::size_t{256}, std::size_t{1000},
        std::size_t{2'100'000}, whole.size() - 400, whole.size() - 1}) {
    writeFile(path("cut.mws"), whole.substr(0, length));
    const RunResult r = mwsBinary({"verify", path("cut.mws").string()});
    EXPECT_EQ(r.code, 1) << "cut at " << length << ": " << r.err;
    EXPECT_FALSE(r.err.empty()) << "cut at " << length;
  }
}

TEST_F(DamagedTest, MissingBookIsAFailureNotAUsageError) {
  const RunResult r = mws({"list", path("none.mws")});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace mzws::test
