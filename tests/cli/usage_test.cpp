#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/command.h"
#include "cli_fixture.h"

namespace mzws::test {
namespace {
using ::testing::HasSubstr;
using ::testing::StartsWith;

class UsageTest : public CliTest {};

TEST_F(UsageTest, HelpGoesToStandardOutputWithExitZero) {
  const RunResult overview = mwsBinary({"--help"});
  EXPECT_EQ(overview.code, 0);
  for (const cli::Command& c : cli::commandTable()) {
    EXPECT_THAT(overview.out, HasSubstr(std::string("  ") + c.name)) << c.name;
    const RunResult help = mws({c.name, "--help"});
    EXPECT_EQ(help.code, 0) << c.name;
    EXPECT_THAT(help.out, StartsWith(std::string("usage: mws ") + c.name)) << c.name;
    EXPECT_EQ(help.err, "");
  }
}

TEST_F(UsageTest, MistakesPrintTheUsageWithExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"list"},
      {"list", "a.mws", "b.mws"},
      {"info", "a.mws", "--bogus"},
      {"info", "a.mws", "--password-file"},
      {"merge", "a.mws", "b.mws"},
      {"merge", "a.mws", "b.mws", "-o", "x", "--output", "y"},
      {"publish", "a.mws"},
      {"new", "out.mws"},
      {"cat", "a.mws"},
      {"extract", "a.mws", "dir", "--force=yes"},
  };
  for (const auto& args : cases) {
    const RunResult r = mws(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.code, 2) << shown;
    EXPECT_THAT(r.err, HasSubstr("usage: mws")) << shown;
    EXPECT_EQ(r.out, "") << shown;
  }
  EXPECT_EQ(mwsBinary({"list"}).code, 2);
}

}  // namespace
}  // namespace mzws::test
