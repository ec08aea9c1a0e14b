#include "text/page_background.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mzws::text {
namespace {

TEST(BookBackground, TheBodyTakesTheBooksPictureUnlessItsOwnExists) {
  const std::set<std::string> present = {"own.jpg", "a b.jpg", "pics/c.gif"};
  struct Case {
    const char* page;
    const char* expected;  // "" when the page stays as it is
  } cases[] = {
      {"<html><body>text</body></html>", "<html><body background=mzbkimage.jpg>text</body></html>"},
      {"<BODY bgColor=white>", "<BODY background=mzbkimage.jpg bgColor=white>"},
      {"<body background=\"own.jpg\" text=red>", ""},
      {"<body background=\"gone.jpg\" text=red>", "<body background=mzbkimage.jpg text=red>"},
      {"<body BACKGROUND = old.gif>", "<body background=mzbkimage.jpg>"},
      {"<body bgcolor=white text=black background='a b.jpg'>", ""},
      {"<body\r\nbackground=x.jpg>", "<body\r\nbackground=mzbkimage.jpg>"},
      {"<body background=pics\\c.gif>", ""},
      {"<body background>", "<body background=mzbkimage.jpg>"},
      {"<body style=\"background:red\">",
       "<body background=mzbkimage.jpg style=\"background:red\">"},
      {"<head><style>body { background: url(x.jpg) }</style></head><body>",
       "<head><style>body { background: url(x.jpg) }</style></head>"
       "<body background=mzbkimage.jpg>"},
      {"<html><p>no body</p></html>", ""},
  };
  for (const Case& c : cases) {
    const auto out = withBookBackground(
        c.page, ".jpg", [&](const std::string& name) { return present.count(name) > 0; });
    if (*c.expected == '\0') {
      EXPECT_FALSE(out.has_value()) << c.page;
    } else {
      EXPECT_EQ(out.value_or("(unchanged)"), c.expected) << c.page;
    }
  }
}

}  // namespace
}  // namespace mzws::text
