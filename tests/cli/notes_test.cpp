#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

class NotesTest : public CliTest {
 protected:
  std::filesystem::path bookWith(const std::string& name, const std::string& annotationsUtf8) {
    StoreBook b(path("work-" + name));
    b.addText("一", "甲");
    b.book.annotations = text::cp936(annotationsUtf8);
    b.save(path(name));
    return path(name);
  }
};

TEST_F(NotesTest, PrintsEachAnnotationsNameAndTextAsTheBookKeepsThem) {
  struct Case {
    const char* what;
    std::string annotations, out, json;
  } cases[] = {
      {"two records", "..北京市\r\n首都\r\n第二行\r\n....\r\n..北京\r\n简称京\r\n....\r\n",
       "北京市\n  首都\n  第二行\n北京\n  简称京\n",
       "[\n  {\n    \"name\": \"北京市\",\n    \"text\": \"首都\\n第二行\"\n  },\n"
       "  {\n    \"name\": \"北京\",\n    \"text\": \"简称京\"\n  }\n]\n"},
      {"an unclosed record shows what it has", "..甲\r\n一\r\n二", "甲\n  一\n  二\n",
       "[\n  {\n    \"name\": \"甲\",\n    \"text\": \"一\\n二\"\n  }\n]\n"},
      {"an empty text", "..空\r\n....\r\n", "空\n",
       "[\n  {\n    \"name\": \"空\",\n    \"text\": \"\"\n  }\n]\n"},
      {"no annotations", "", "", "[]\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto book = bookWith("b" + std::to_string(n++) + ".mws", c.annotations);
    const RunResult plain = mws({"notes", book.string()});
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out, c.out);
    EXPECT_EQ(plain.err, "");
    const RunResult json = mws({"notes", book.string(), "--json"});
    EXPECT_EQ(json.code, 0);
    EXPECT_EQ(json.out, c.json);
  }
  const RunResult missing = mws({"notes", path("none.mws").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace mzws::test
