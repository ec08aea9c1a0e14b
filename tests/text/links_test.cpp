#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp936.h"
#include "text/link_colours.h"
#include "text/link_rules.h"
#include "text/link_runs.h"
#include "text/link_table.h"

namespace mzws::text {
namespace {

std::string rec(const std::string& textUtf8, const std::string& targetUtf8) {
  return LinkTable::record(cp936(textUtf8), cp936(targetUtf8));
}

TEST(LinkTable, RecordsAreWrittenWithThreeDigitLengthsAndFoundByTextAndSeparator) {
  EXPECT_EQ(LinkTable::record("abc", "  http://a.b "), "??link!!abc!@010http://a.b!!end??");
  EXPECT_EQ(LinkTable::record(cp936("北京"), cp936("首都")),
            "??link!!" + cp936("北京") + "!@004" + cp936("首都") + "!!end??");
  const LinkTable table("Haslink" + rec("北京市", "城市") + rec("北京", "首都") + rec("x", ""));
  struct Case {
    std::string text, target;
    bool found;
  } cases[] = {
      {"北京", "首都", true},   {" 北京\r\n", "首都", true},  // the text is trimmed
      {"北京市", "城市", true}, {"北", "北", false},          // a text needs its separator
      {"x", "", true},          {"Haslink", "Haslink", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.find(cp936(c.text)).has_value(), c.found) << c.text;
    EXPECT_EQ(cp936ToUtf8(table.targetOf(cp936(c.text))), c.target) << c.text;
  }
  EXPECT_EQ(table.records(),
            (std::vector<LinkRecord>{
                {cp936("北京市"), cp936("城市")}, {cp936("北京"), cp936("首都")}, {"x", ""}}));
}

TEST(LinkTable, ChangesTouchOnlyTheirOwnRecord) {
  const std::string before = rec("甲", "第一章"), after = rec("丙", "第三章");
  LinkTable table(before + rec("中华人民", "第二章") + after);
  EXPECT_TRUE(table.replace(cp936("中华人民"), cp936("第二十二章")));
  EXPECT_EQ(table.bytes(), before + rec("中华人民", "第二十二章") + after);
  EXPECT_TRUE(table.remove(cp936("中华人民")));
  EXPECT_EQ(table.bytes(), before + after);
  EXPECT_FALSE(table.remove(cp936("中华人民")));
  EXPECT_FALSE(table.replace(cp936("中华人民"), "x"));
  EXPECT_TRUE(table.append("a", "b"));
  EXPECT_EQ(table.bytes(), before + after + LinkTable::record("a", "b"));

  // Three digits hold 999 bytes and no more; a refused change leaves the table as it was.
  const std::string longest(999, 'x'), tooLong(1000, 'x');
  EXPECT_TRUE(table.append("long", longest));
  EXPECT_EQ(table.targetOf("long"), longest);
  const std::string kept = table.bytes();
  EXPECT_FALSE(table.append("longer", tooLong));
  EXPECT_FALSE(table.replace("long", tooLong));
  EXPECT_EQ(table.bytes(), kept);

  LinkTable empty;
  empty.markIfEmpty(LinkTable::kDialogMarker);
  empty.markIfEmpty(LinkTable::kInsertMarker);
  EXPECT_EQ(empty.bytes(), "Haslink");
}

TEST(LinkTable, DamagedTablesAreReadAsFarAsTheyAreWellFormed) {
  const std::string good = LinkTable::record("a", "xyz");
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t records;
  } cases[] = {
      {"length past the end", good + "??link!!b!@009xy!!end??", 1},
      {"missing closing marker", good + "??link!!b!@002xy!!en" + good, 1},
      {"non-digits in the length", good + "??link!!b!@0x2xy!!end??", 1},
      {"length without its digits", good + "??link!!b!@", 1},
      {"garbage between records", good + "junk" + good, 1},
      {"marker then garbage", "haslinkjunk" + good, 0},
      {"separator inside the text", "??link!!a!@b!@003xyz!!end??" + good, 2},
      {"record whose length overflows into the next", "??link!!b!@999" + good, 0},
  };
  for (const Case& c : cases) {
    const LinkTable table(c.bytes);
    EXPECT_EQ(table.records().size(), c.records) << c.what;
    EXPECT_EQ(table.targetOf("a"), "xyz") << c.what;
    EXPECT_FALSE(LinkTable(c.bytes).find("b")) << c.what;
  }
  // Cut at every byte, a table never yields a record it does not hold whole.
  const std::string two = good + LinkTable::record(cp936("链接"), cp936("目标"));
  for (std::size_t n = 0; n <= two.size(); ++n) {
    const LinkTable cut(two.substr(0, n));
    const std::size_t whole = n >= two.size() ? 2 : n >= good.size() ? 1 : 0;
    EXPECT_EQ(cut.records().size(), whole) << n;
    EXPECT_EQ(cut.find(cp936("链接")).has_value(), whole == 2) << n;
  }
}

TEST(LinkRules, PageWordsAndInBookTargets) {
  struct Case {
    std::string target;
    PageWord word;
  } cases[] = {
      {"前一页", PageWord::Previous},
      {" 上一页 ", PageWord::Previous},
      {"--WebBot-Prev--", PageWord::Previous},
      {"后一页", PageWord::Next},
      {"下一页", PageWord::Next},
      {"--webbot-next--", PageWord::Next},
      {"首页", PageWord::Home},
      {"首页 2", PageWord::None},
      {"第一章", PageWord::None},
  };
  for (const Case& c : cases) EXPECT_EQ(pageWord(cp936(c.target)), c.word) << c.target;

  EXPECT_EQ(inBookTarget(cp936("第一章")), cp936("第一章"));
  EXPECT_EQ(inBookTarget("http://ml-x/"), "tp://ml-x");
  EXPECT_EQ(inBookTarget(cp936("//标题题")), cp936("标题"));  // characters, not bytes
  EXPECT_EQ(inBookTarget("//"), "");
}

TEST(LinkRules, AddressesGoToTheDesktopOrTheBrowserAsTheirFormSays) {
  EXPECT_EQ(strtohexstr(cp936("北京")), "%B1%B1%BE%A9");
  EXPECT_EQ(strtohexstr("a+b c"), "a%2Bb c");

  struct Way {
    const char* address;
    bool newWindow;
    AddressWay way;
  } ways[] = {
      {"mailto:a@b.c", true, AddressWay::Desktop}, {"MAILTO:a@b.c", false, AddressWay::Desktop},
      {"http://a.b", false, AddressWay::Desktop},  {"https://a.b", false, AddressWay::Desktop},
      {"WWW.a.b", false, AddressWay::Desktop},     {"http://a.b", true, AddressWay::Browser},
      {"a.b", false, AddressWay::Browser},         {"ftp://a.b", false, AddressWay::Browser},
  };
  for (const Way& w : ways)
    EXPECT_EQ(addressWay(w.address, w.newWindow), w.way) << w.address << " " << w.newWindow;

  const std::string lookup = "http://kw.test/cns.dll?fw=cm2&name=";
  struct Browse {
    std::string address;
    bool browser;
    std::string given;
  } browses[] = {
      {"北京", true, lookup + "%B1%B1%BE%A9"},
      {"a+b", true, lookup + "a%2Bb"},
      {"www.a.b", true, "www.a.b"},
      {"http://a.b", true, "http://a.b"},
      {"HTTPS://a.b", true, "HTTPS://a.b"},
      {"www.a.b", false, "http://www.a.b"},
      {"北京", false, "http://北京"},
      {"http://a.b", false, "http://a.b"},
  };
  for (const Browse& b : browses)
    EXPECT_EQ(cp936ToUtf8(browserAddress(cp936(b.address), b.browser, "kw.test")), b.given)
        << b.address << " " << b.browser;
}

TEST(LinkRuns, RunsReachAsFarAsTheColourAndTheirLimits) {
  // One letter per character: its colour.
  auto bounds = [](const std::string& line, std::size_t index) {
    const RunBounds r = linkRunBounds(
        index, line.size(), [&](std::size_t i) { return static_cast<std::uint32_t>(line[i]); });
    return line.substr(r.begin, r.end - r.begin);
  };
  struct Case {
    std::string line;
    std::size_t index;
    std::string run;
  } cases[] = {
      {"aaBBBcc", 3, "BBB"}, {"aaBBBcc", 2, "BBB"}, {"aaBBBcc", 4, "BBB"},
      {"BBB", 0, "BBB"},     {"aBa", 1, "B"},       {"aaBBBcc", 0, "aa"},
  };
  for (const Case& c : cases) EXPECT_EQ(bounds(c.line, c.index), c.run) << c.line << c.index;

  const std::string longLine(3000, 'B');
  const RunBounds r = linkRunBounds(1500, longLine.size(), [](std::size_t) { return 1u; });
  EXPECT_EQ(r.begin, 1500 - kRunBackward);
  EXPECT_EQ(r.end, 1500 + kRunForward + 1);
  EXPECT_EQ(linkRunBounds(5, 5, [](std::size_t) { return 1u; }).end, 5u);
}

TEST(LinkRuns, RtfRunsOfTheFourColoursWithinALine) {
  EXPECT_EQ(linkKindOf(rgbOf(3, 3, 253)), LinkKind::Entry);
  EXPECT_EQ(linkKindOf(rgbOf(3, 4, 252)), LinkKind::Web);
  EXPECT_EQ(linkKindOf(rgbOf(3, 5, 250)), LinkKind::File);
  EXPECT_EQ(linkKindOf(rgbOf(2, 3, 253)), LinkKind::Note);
  EXPECT_EQ(linkKindOf(kNearLinkColour), LinkKind::None);

  const std::string colours =
      "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}"
      "{\\colortbl ;\\red3\\green3\\blue253;\\red3\\green4\\blue252;\\red3\\green5\\blue250;"
      "\\red2\\green3\\blue253;\\red0\\green0\\blue253;}";
  struct Case {
    const char* what;
    std::string body;
    std::vector<LinkRun> runs;
  } cases[] = {
      {"one link amid text",
       "plain \\cf1 \\'b5\\'da\\'d2\\'bb\\'d5\\'c2\\cf0  more\\par}",
       {{LinkKind::Entry, cp936("第一章")}}},
      {"adjacent kinds",
       "\\cf2 www.a.b\\cf3 c:\\\\x.txt\\cf4 note\\par}",
       {{LinkKind::Web, "www.a.b"}, {LinkKind::File, "c:\\x.txt"}, {LinkKind::Note, "note"}}},
      {"a run over several groups", "\\cf1 ab{\\b cd}ef\\cf0\\par}", {{LinkKind::Entry, "abcdef"}}},
      {"lines end runs",
       "\\cf1 ab\\line cd\\par ef\\par}",
       {{LinkKind::Entry, "ab"}, {LinkKind::Entry, "cd"}, {LinkKind::Entry, "ef"}}},
      {"blank runs and near colours", "\\cf1    \\cf5 blue\\cf0\\par}", {}},
      {"trimmed", "\\cf2   www.a.b  \\par}", {{LinkKind::Web, "www.a.b"}}},
      {"cut off", "\\cf1 ab", {{LinkKind::Entry, "ab"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(rtf::linkRuns(colours + c.body), c.runs) << c.what;
}

}  // namespace
}  // namespace mzws::text
