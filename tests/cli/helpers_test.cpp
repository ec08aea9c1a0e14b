#include <gtest/gtest.h>

#include <sstream>

#include "cli/arguments.h"
#include "cli/failure.h"
#include "cli/json_writer.h"
#include "cli/safe_names.h"
#include "cli/text_input.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace {

TEST(TextInput, Utf8IsConvertedAndAnythingElseIsTakenAsCodePage936) {
  struct Case {
    std::string bytes;
    std::string cp936;
    std::size_t replaced;
  };
  const std::vector<Case> cases = {
      {"ascii only", "ascii only", 0},
      {"中文", text::cp936("中文"), 0},
      {"\xEF\xBB\xBF中文", text::cp936("中文"), 0},
      {text::cp936("国标"), text::cp936("国标"), 0},
      {"emoji \xF0\x9F\x98\x80", "emoji ?", 1},
      {"\xC0\xAF", "\xC0\xAF", 0},          // overlong: no UTF-8
      {"\xED\xA0\x80", "\xED\xA0\x80", 0},  // surrogate: no UTF-8
      {"\xE4\xB8", "\xE4\xB8", 0},          // cut short: no UTF-8
  };
  for (const Case& c : cases) {
    const InputText t = inputTextToCp936(c.bytes);
    EXPECT_EQ(t.cp936, c.cp936) << c.bytes;
    EXPECT_EQ(t.replaced, c.replaced) << c.bytes;
  }
}

TEST(SafeNames, TitlesBecomeHarmlessUniqueNames) {
  struct Case {
    std::string title, name;
  };
  const std::vector<Case> cases = {
      {"第一章", "第一章"},      {"a/b/c", "a_b_c"},
      {"..", "未命名"},          {"../../etc", "_.._etc"},
      {".profile", "profile"},   {"", "未命名"},
      {"tab\there", "tab_here"}, {std::string("nul\0x", 5), "nul_x"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeNames::fromTitle(c.title), c.name) << c.title;

  const std::string longTitle(150, 'a');
  EXPECT_LE(SafeNames::fromTitle(
                longTitle + "汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字汉字")
                .size(),
            200u);

  SafeNames names;
  EXPECT_EQ(names.unique("同名", ".txt"), "同名.txt");
  EXPECT_EQ(names.unique("同名", ".txt"), "同名 (2).txt");
  EXPECT_EQ(names.unique("同名", ""), "同名");
  EXPECT_EQ(names.unique("同名", ".txt"), "同名 (3).txt");
}

TEST(JsonWriter, EscapesAndNests) {
  std::ostringstream out;
  JsonWriter json(out);
  json.beginObject();
  json.key("title").value("引号\"\\\n\x01");
  json.key("list").beginArray();
  json.value(1);
  json.value(true);
  json.endArray();
  json.key("empty").beginObject();
  json.endObject();
  json.endObject();
  json.finish();
  EXPECT_EQ(out.str(),
            "{\n  \"title\": \"引号\\\"\\\\\\n\\u0001\",\n  \"list\": [\n    1,\n    true\n  ],\n"
            "  \"empty\": {}\n}\n");
}

TEST(Arguments, OptionsTakeValuesInEitherFormAndEndAtDoubleDash) {
  const OptionSpec spec{{"--force"}, {"--output"}, {{"-o", "--output"}}};
  const Arguments a({"book", "-o", "out", "--force", "--", "--not-an-option"}, spec);
  EXPECT_EQ(a.positional(), (std::vector<std::string>{"book", "--not-an-option"}));
  EXPECT_EQ(a.value("--output"), "out");
  EXPECT_TRUE(a.flag("--force"));
  EXPECT_EQ(Arguments({"--output=x"}, spec).value("--output"), "x");
  EXPECT_THROW(Arguments({"--output"}, spec), UsageError);
  EXPECT_THROW(Arguments({"--outptu", "x"}, spec), UsageError);
  EXPECT_FALSE(asksForHelp({"a", "--", "--help"}));
  EXPECT_TRUE(asksForHelp({"a", "-h"}));
}

}  // namespace
}  // namespace mzws::cli
