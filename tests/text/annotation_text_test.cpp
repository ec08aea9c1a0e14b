#include "text/annotation_text.h"

#include <gtest/gtest.h>

#include "text/cp936.h"

namespace mzws::text {
namespace {

// Two records in code page 936, 北京市 first, as a book keeps them.
const std::string kTwo =
    cp936("..北京市\r\n首都\r\n第二行\r\n....\r\n..北京\r\n简称京\r\n....\r\n");

TEST(AnnotationText, FindsTheFirstRecordTheNameBeginsAndStopsAtWhatTheTextHolds) {
  struct Case {
    const char* what;
    std::string text, name;
    std::optional<std::string> found;
  } cases[] = {
      {"a longer name that comes first wins", kTwo, cp936("北京"), cp936("首都\r\n第二行")},
      {"the exact name", kTwo, cp936("北京市"), cp936("首都\r\n第二行")},
      {"a name that is not there", kTwo, cp936("上海"), std::nullopt},
      {"a later record", "..a\r\nx\r\n....\r\n..b\r\ny\r\n....\r\n", "b", "y"},
      {"an empty text", "..a\r\n....\r\n", "a", ""},
      {"no closing line: all that follows", "..a\r\nx\r\ny\r\n", "a", "x\r\ny"},
      {"no closing line and no line break", "..a\r\nx", "a", "x"},
      {"only the name line", "..a", "a", ""},
      {"the next record closes nothing: its lines are text", "..a\r\nx\r\n..b\r\ny", "a",
       "x\r\n..b\r\ny"},
      {"four dots inside a line do not close", cp936("..a\r\n等等....了\r\n....\r\n"), "a",
       cp936("等等....了")},
      {"lines ending in LF alone", "..a\nx\n....\n", "a", "x"},
      {"the name found inside a line", "see ..a there\r\nx\r\n....", "a", "x"},
      {"no annotation text", "", "a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(findAnnotation(c.text, c.name), c.found) << c.what;
}

TEST(AnnotationText, ListsRecordsInOrderAndKeepsWhatAnUnclosedOneHas) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Annotation> records;
  } cases[] = {
      {"two records",
       kTwo,
       {{cp936("北京市"), cp936("首都\r\n第二行")}, {cp936("北京"), cp936("简称京")}}},
      {"lines outside records are passed over",
       "junk\r\n....\r\n..a\r\nx\r\n....\r\ntail",
       {{"a", "x"}}},
      {"an unclosed last record",
       "..a\r\nx\r\n....\r\n..b\r\ny\r\nz",
       {{"a", "x"}, {"b", "y\r\nz"}}},
      {"a name line at the very end", "..a\r\nx\r\n....\r\n..b", {{"a", "x"}, {"b", ""}}},
      {"an empty name", "..\r\nx\r\n....\r\n", {{"", "x"}}},
      {"nothing", "", {}},
      {"only closing lines", "....\r\n....", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(listAnnotations(c.text), c.records) << c.what;
}

TEST(AnnotationText, ReplacingANameRemovesOnlyItsOwnRecordAndAppendsTheNewOneLast) {
  std::string text = kTwo;
  // 北京 is 北京市's beginning, but only the record named 北京 goes.
  ASSERT_TRUE(removeAnnotation(text, cp936("北京")));
  appendAnnotation(text, cp936("北京"), cp936("新的\r\n两行"));
  EXPECT_EQ(text,
            cp936("..北京市\r\n首都\r\n第二行\r\n....\r\n..北京\r\n新的\r\n两行\r\n....\r\n"));
  EXPECT_FALSE(removeAnnotation(text, cp936("上海")));
  ASSERT_TRUE(removeAnnotation(text, cp936("北京市")));
  EXPECT_EQ(listAnnotations(text),
            (std::vector<Annotation>{{cp936("北京"), cp936("新的\r\n两行")}}));

  // An unclosed record goes to the end; a text without a final line break gets one first.
  std::string unclosed = "..a\r\nx\r\n....\r\n..b\r\ny";
  ASSERT_TRUE(removeAnnotation(unclosed, "b"));
  EXPECT_EQ(unclosed, "..a\r\nx\r\n....\r\n");
  std::string edited = "..a\r\nx\r\n....";
  appendAnnotation(edited, "c", "z");
  EXPECT_EQ(edited, "..a\r\nx\r\n....\r\n..c\r\nz\r\n....\r\n");
  EXPECT_EQ(findAnnotation(edited, "c"), "z");
}

}  // namespace
}  // namespace mzws::text
