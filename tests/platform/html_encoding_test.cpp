#include "platform/html_encoding.h"

#include <gtest/gtest.h>

#include "text/cp936.h"

namespace mzws::platform {
namespace {

struct EncodingCase {
  const char* charset;
  const char* html;      // UTF-8
  const char* expected;  // UTF-8; converted to code page 936 when cp936 is set
  bool cp936;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.charset << ' ' << c.html; }

class HtmlEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(HtmlEncoding, WritesThePageCharsetWithoutLosingCharacters) {
  const EncodingCase& c = GetParam();
  QByteArray got = encodeHtml(QString::fromUtf8(c.html), QString::fromLatin1(c.charset));
  std::string want = c.cp936 ? text::utf8ToCp936(c.expected).bytes : std::string(c.expected);
  EXPECT_EQ(got.toStdString(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, HtmlEncoding,
    ::testing::Values(
        EncodingCase{"GBK", "<p>中文 abc</p>", "<p>中文 abc</p>", true},
        EncodingCase{"gb2312", "<p>€中</p>", "<p>€中</p>", true},
        // Characters code page 936 lacks become references, the rest stays double-byte.
        EncodingCase{"GBK", "<p>中\U0001F600文한</p>", "<p>中&#128512;文&#54620;</p>", true},
        EncodingCase{"gb18030", "a\U0001F600", "a&#128512;", true},
        EncodingCase{"UTF-8", "<p>中\U0001F600</p>", "<p>中\U0001F600</p>", false},
        EncodingCase{"UTF-16LE", "<p>中</p>", "<p>中</p>", false},
        EncodingCase{"windows-1252", "<p>caf\u00e9 中</p>", "<p>caf&#233; &#20013;</p>", false},
        EncodingCase{"Big5", "<p>abc</p>", "<p>abc</p>", false}));

TEST(HtmlEncodingNames, KnowsTheCodePage936Family) {
  for (const char* name : {"GBK", "gb2312", "GB18030", "x-gbk", " cp936 "})
    EXPECT_TRUE(isCp936Charset(QString::fromLatin1(name))) << name;
  for (const char* name : {"UTF-8", "Big5", "windows-1252", ""})
    EXPECT_FALSE(isCp936Charset(QString::fromLatin1(name))) << name;
}

TEST(HtmlDecoding, ReadsAPageFileInTheCharsetItDeclares) {
  struct Case {
    std::string bytes;
    const char* charset;  // the name decodeHtml gives
    const char* text;     // UTF-8
  } cases[] = {
      {text::utf8ToCp936("<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">中")
           .bytes,
       "gb2312", "<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">中"},
      {"<meta charset='utf-8'><p>\xE4\xB8\xAD</p>", "utf-8", "<meta charset='utf-8'><p>中</p>"},
      {"\xEF\xBB\xBF<p>\xE4\xB8\xAD</p>", "UTF-8", "<p>中</p>"},
      // Nothing declared: code page 936, as the engine reads such pages.
      {text::utf8ToCp936("<p>中文</p>").bytes, "GBK", "<p>中文</p>"},
      {"<meta charset=windows-1252><p>caf\xE9</p>", "windows-1252",
       "<meta charset=windows-1252><p>caf\u00e9</p>"},
      {text::utf8ToCp936("<meta charset=no-such-set>中").bytes, "GBK",
       "<meta charset=no-such-set>中"},
  };
  for (const Case& c : cases) {
    QString charset;
    const QString text = decodeHtml(QByteArray::fromStdString(c.bytes), &charset);
    EXPECT_EQ(charset, QString::fromLatin1(c.charset)) << c.text;
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace mzws::platform
