#include "text/html_text.h"

#include <gtest/gtest.h>

#include "text/cp936.h"

namespace mzws::text {
namespace {

TEST(HtmlCharset, IsTheFirstDeclarationNearTheStartOrInTheHead) {
  struct Case {
    std::string page;
    const char* charset;
  } cases[] = {
      {"<html><head><meta charset=\"UTF-8\"></head>", "utf-8"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "gb2312"},
      {"<META HTTP-EQUIV=content-type CONTENT='text/html;charset= Big5'>", "big5"},
      {"<meta name=\"GENERATOR\" content=\"charset=utf-8\"><meta charset=gbk>", "gbk"},
      {"<!-- <meta charset=utf-8> --><meta charset=gbk>", "gbk"},
      {"<script>'<meta charset=utf-8>'</script><title><meta charset=big5></title>", ""},
      {"<body><meta charset=utf-8>", "utf-8"},
      // Past the first kilobyte, only in the head.
      {"<html><p>text</p>" + std::string(1024, ' ') + "<meta charset=utf-8>", ""},
      {"<html><head>" + std::string(1024, ' ') + "<meta charset=utf-8>", "utf-8"},
      {"<html><head><title>none</title></head><body>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(htmlCharset(c.page), c.charset) << c.page;
}

TEST(HtmlTextCopy, IsCodePage936WithCrLfLinesAndPlainSpaces) {
  const std::string page = "<meta charset=\"utf-8\"><p>第一段</p><p>a&nbsp;b<br>€😀</p>";
  EXPECT_EQ(htmlText(page),
            "第一段\n\na\xC2\xA0"
            "b\n€😀");
  EXPECT_EQ(htmlTextCopy(page), cp936("第一段\r\n\r\na b\r\n€?"));
}

}  // namespace
}  // namespace mzws::text
