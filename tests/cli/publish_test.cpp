#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "store/exe_slots.h"
#include "store/file_io.h"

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
