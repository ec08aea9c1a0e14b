#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/program_blocks.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class PublishTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_EQ(mws({"new", path("book.mws"), SampleTree::make(path("tree"))}).code, 0);
  }

  static store::Span slotOf(const fs::path& exe) {
    auto span = store::readBookSlot(store::InFile(exe));
    if (!span) ADD_FAILURE() << exe << " carries no book";
    return span.value_or(store::Span{});
  }
};

TEST_F(PublishTest, ProgramWithoutBookGetsTheBookAppended) {
  const RunResult r = mwsBinary({"publish", path("book.mws").string(), "-o",
                                 path("book.exe").string(), "--program", binary().string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const store::Span slot = slotOf(path("book.exe"));
  EXPECT_EQ(slot.offset, static_cast<std::int64_t>(fs::file_size(binary())));
  EXPECT_EQ(slot.offset + slot.length, static_cast<std::int64_t>(fs::file_size(path("book.exe"))));

  const RunResult list = mws({"list", path("book.exe")});
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_THAT(list.out, HasSubstr("5     PdfDocument"));
  EXPECT_EQ(mws({"cat", path("book.exe"), "6"}).out, SampleTree::kJpg);
  EXPECT_EQ(mws({"verify", path("book.exe")}).code, 0);
  EXPECT_THAT(mws({"info", path("book.exe")}).out, HasSubstr("executable:      yes"));
  EXPECT_TRUE((fs::status(path("book.exe")).permissions() & fs::perms::owner_exec) !=
              fs::perms::none);
}

TEST_F(PublishTest, PublishingFromAnExecutableBookReplacesItsBook) {
  ASSERT_EQ(mws({"publish", path("book.mws"), "-o", path("first.exe"), "--program", binary()}).code,
            0);
  ASSERT_EQ(mws({"new", path("small.mws"), file("only.txt", "唯一\n")}).code, 0);
  const RunResult r =
      mws({"publish", path("small.mws"), "-o", path("second.exe"), "--program", path("first.exe")});
  ASSERT_EQ(r.code, 0) << r.err;
  const store::Span first = slotOf(path("first.exe")), second = slotOf(path("second.exe"));
  EXPECT_EQ(second.offset, first.offset);
  EXPECT_EQ(second.offset + second.length,
            static_cast<std::int64_t>(fs::file_size(path("second.exe"))));
  // Everything before the old book is kept, the slot's own bytes aside.
  const std::string a = readFile(path("first.exe")), b = readFile(path("second.exe"));
  for (std::size_t i = 0; i < static_cast<std::size_t>(first.offset); ++i) {
    if (i >= store::kBookSlot && i < store::kBookSlot + 16) continue;
    ASSERT_EQ(a[i], b[i]) << "byte " << i;
  }
  EXPECT_EQ(mws({"cat", path("second.exe"), "0"}).out, "唯一\n");

  // An executable book is also a BOOK to publish from: its own book goes into a new copy.
  ASSERT_EQ(
      mws({"publish", path("second.exe"), "-o", path("third.exe"), "--program", binary()}).code, 0);
  EXPECT_EQ(mws({"list", path("third.exe")}).out, mws({"list", path("small.mws")}).out);
}

TEST_F(PublishTest, MissingDefaultProgramIsExplained) {
  // In-process the running program is this test binary, with no mzws beside it.
  const RunResult r = mws({"publish", path("book.mws"), "-o", path("book.exe")});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("mzws"));
  EXPECT_THAT(r.err, HasSubstr("--program"));
  EXPECT_FALSE(fs::exists(path("book.exe")));
}

// Without --program, mws publishes with the program beside it, the distributed one when it is
// there, and says which.
TEST_F(PublishTest, TheDefaultProgramIsTheDistributedOneWhenItIsBeside) {
  const fs::path help = path("help.mws");
  ASSERT_EQ(mws({"new", help, file("help.txt", "帮助\n")}).code, 0);
  const store::ProgramBlocks blocks{file("blank.doc", "word"), file("blank.xls", "excel"), help};
  struct Case {
    const char* name;
    bool plain, distributed;  // "mzws" and "mzws-dist" beside mws
    const char* used;         // nullptr: refused
  };
  for (const Case& c :
       {Case{"both", true, true, "mzws-dist"},
        Case{"only the distributed", false, true, "mzws-dist"},
        Case{"only the plain", true, false, "mzws"}, Case{"none", false, false, nullptr}}) {
    const fs::path bin = path(std::string("bin-") + c.name);
    fs::create_directories(bin);
    // mws finds its folder from the running file, so it is a file of its own there.
    std::error_code ec;
    fs::create_hard_link(binary(), bin / "mws", ec);
    if (ec) fs::copy_file(binary(), bin / "mws");
    if (c.plain) fs::create_symlink(binary(), bin / "mzws");
    if (c.distributed) store::attachProgramBlocks(binary(), blocks, bin / "mzws-dist");
    const fs::path out = bin / "book.exe";
    const RunResult r = runProgram(bin / "mws", {"publish", path("book.mws"), "-o", out});
    if (!c.used) {
      EXPECT_EQ(r.code, 1) << c.name;
      EXPECT_THAT(r.err, HasSubstr("--program")) << c.name;
      continue;
    }
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    const fs::path used = bin / c.used;
    EXPECT_EQ(r.err, "using program " + used.string() + "\n") << c.name;
    EXPECT_EQ(slotOf(out).offset, static_cast<std::int64_t>(fs::file_size(used))) << c.name;
    EXPECT_EQ(store::readBookSlot(store::InFile(out), store::kHelpSlot).has_value(), c.distributed)
        << c.name;
  }
}

TEST_F(PublishTest, TheBuildTreesMwsPublishesWithTheDistributedProgram) {
  const fs::path distributed = binary().parent_path() / store::kDistributedProgramName;
  if (!fs::exists(distributed)) GTEST_SKIP() << "built without the desktop program";
  const RunResult r =
      mwsBinary({"publish", path("book.mws").string(), "-o", path("book.exe").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "using program " + distributed.string() + "\n");
  EXPECT_TRUE(store::readBookSlot(store::InFile(path("book.exe")), store::kHelpSlot));
}

TEST_F(PublishTest, ProgramWhoseSlotAreaIsInUseIsRefused) {
  std::string program = readFile(binary());
  for (std::size_t i = 824; i < 868; ++i) program[i] = 'x';
  const auto bad = file("bad-program", program);
  const RunResult r = mws({"publish", path("book.mws"), "-o", path("book.exe"), "--program", bad});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("824..1023"));
  EXPECT_FALSE(fs::exists(path("book.exe")));
}

TEST_F(PublishTest, AFailedWriteSaysWhyAndLeavesNothingBehind) {
  const RunResult r = mws(
      {"publish", path("book.mws"), "-o", path("gone/book.exe").string(), "--program", binary()});
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.err, HasSubstr("No such file or directory"));
  EXPECT_THAT(r.err, Not(HasSubstr("Success")));
  EXPECT_TRUE(workFolderLeftovers().empty());
}

}  // namespace
}  // namespace mzws::test
