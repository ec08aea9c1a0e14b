#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "store/exe_slots.h"
#include "store/office_template.h"

namespace mzws::test {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

class DistTest : public CliTest {
 protected:
  // A stand-in program with a free slot area, and the parts it is to carry.
  void SetUp() override {
    CliTest::SetUp();
    std::string program =
        "\x7f"
        "ELF";
    program.resize(824, 'p');
    program.append(200, '\0');
    program.append(777, 'q');
    file("prog", program);
    file("blank.doc", std::string("\xD0\xCF\x11\xE0", 4) + std::string(900, 'd'));
    file("blank.xls", std::string("\xD0\xCF\x11\xE0", 4) + std::string(700, 'x'));
    ASSERT_EQ(mws({"new", path("help.mws"), file("a.txt", "用户反馈\n正文")}).code, 0);
  }
  std::vector<std::string> args(const std::string& out) {
    return {"dist",    path("prog"),      out,           "--word",        path("blank.doc"),
            "--excel", path("blank.xls"), "--help-book", path("help.mws")};
  }
};

TEST_F(DistTest, WritesTheProgramWithItsBlocksAndPrintsWhereTheyLie) {
  const RunResult r = mws(args(path("dist")));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("word 2048 "));
  const store::InFile dist(path("dist"));
  const auto help = store::readBookSlot(dist, store::kHelpSlot);
  ASSERT_TRUE(help);
  EXPECT_THAT(r.out, HasSubstr("help " + std::to_string(help->offset) + " " +
                               std::to_string(help->length)));
  EXPECT_EQ(readFile(path("dist")).substr(static_cast<std::size_t>(help->offset)),
            readFile(path("help.mws")));
  ASSERT_TRUE(store::readTemplate(dist, store::kExcelTemplateSlot, path("newe.xls")));
  EXPECT_EQ(readFile(path("newe.xls")), readFile(path("blank.xls")));
  // A program that carries its blocks already is not given a second set.
  const RunResult again = mws({"dist", path("dist"), path("dist2"), "--word", path("blank.doc"),
                               "--excel", path("blank.xls"), "--help-book", path("help.mws")});
  EXPECT_EQ(again.code, 1);
  EXPECT_FALSE(fs::exists(path("dist2")));
}

TEST_F(DistTest, WrongCommandLinesAreUsageErrors) {
  std::vector<std::string> noWord = args(path("dist"));
  noWord.erase(noWord.begin() + 3, noWord.begin() + 5);
  for (const std::vector<std::string>& words : {noWord, args(path("prog"))}) {
    const RunResult r = mws(words);
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("usage: mws dist"));
  }
  EXPECT_FALSE(fs::exists(path("dist")));
}

}  // namespace
}  // namespace mzws::test
