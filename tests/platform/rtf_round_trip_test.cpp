#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "document_runs.h"
#include "platform/rtf_document_builder.h"
#include "platform/rtf_writer.h"
#include "platform/text_properties.h"
#include "text/rtf_plain_text.h"

namespace mzws::platform {
namespace {

using test::paragraphsOf;

// Writes the document and reads the RTF back into a fresh one.
std::unique_ptr<QTextDocument> roundTrip(const QTextDocument& document,
                                         std::string* rtfOut = nullptr) {
  std::string rtf = RtfWriter::write(document);
  if (rtfOut) *rtfOut = rtf;
  auto back = std::make_unique<QTextDocument>();
  back->setDefaultFont(document.defaultFont());
  RtfDocumentBuilder::insert(QTextCursor(back.get()), rtf, true);
  return back;
}

QStringList blockTexts(const QTextDocument& document) {
  QStringList out;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) out << b.text();
  return out;
}

QTextCharFormat format(const char* family, double points) {
  QTextCharFormat f;
  f.setFontFamilies({QString::fromUtf8(family)});
  f.setFontPointSize(points);
  return f;
}

class RtfRoundTripText : public ::testing::TestWithParam<const char*> {};

TEST_P(RtfRoundTripText, KeepsParagraphTexts) {
  QString source = QString::fromUtf8(GetParam());
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText(source);  // '\n' starts a paragraph
  std::string rtf;
  auto back = roundTrip(document, &rtf);
  EXPECT_EQ(blockTexts(*back), blockTexts(document)) << rtf;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RtfRoundTripText,
    ::testing::Values("", "plain ASCII", "braces { } and \\ backslash", "墨舟文书，中文。",
                      "mixed 中文 and Latin 文字", "tab\tseparated\tcells",
                      "line\u2028break inside a paragraph", "one\ntwo\n\nfour",
                      "ends with a break\n", "\n\nstarts with two",
                      "outside the code page: \U0001F600 한국어 \u0E01",
                      "beyond the code page and U+FFFF: \U00020000\U0002A6D6 字",
                      "Latin-1 é ü and the euro €", "digits 12345 after \\'41 lookalikes"));

TEST(RtfRoundTrip, KeepsCharacterFormats) {
  QTextDocument document;
  QTextCursor c(&document);
  QTextCharFormat song = format("宋体", 10.5);
  c.insertText(QString::fromUtf8("宋体五号"), song);
  QTextCharFormat arial = format("Arial", 20);
  arial.setFontWeight(QFont::Bold);
  c.insertText("bold Arial ", arial);
  QTextCharFormat mixed = format("Arial", 9);
  mixed.setFontItalic(true);
  mixed.setFontUnderline(true);
  c.insertText(QString::fromUtf8("Arial 里的中文"), mixed);
  QTextCharFormat struck = format("黑体", 14);
  struck.setFontStrikeOut(true);
  struck.setForeground(QColor(200, 10, 30));
  struck.setBackground(QColor(255, 255, 0));
  c.insertText(QString::fromUtf8("删除线"), struck);
  QTextCharFormat raised = format("宋体", 12);
  raised.setProperty(OffsetHalfPointsProperty, 4);
  c.insertText(QString::fromUtf8("上移两点"), raised);
  QTextCharFormat lowered = format("宋体", 12);
  lowered.setProperty(OffsetHalfPointsProperty, -3);
  c.insertText(QString::fromUtf8("下移"), lowered);
  QTextCharFormat super = format("Arial", 12);
  super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  c.insertText("2", super);
  QTextCharFormat sub = format("Arial", 12);
  sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  c.insertText("x", sub);
  QTextCharFormat link = format("Arial", 12);
  link.setAnchor(true);
  link.setAnchorHref("http://example.com/a?b=1");
  link.setFontUnderline(true);
  c.insertText("a link", link);
  c.insertText(" after", format("Arial", 12));

  auto back = roundTrip(document);
  EXPECT_EQ(paragraphsOf(*back), paragraphsOf(document));
}

TEST(RtfRoundTrip, LinkColoursComeBackExactly) {
  const QColor colours[] = {{3, 3, 253}, {3, 4, 252}, {3, 5, 250}, {2, 3, 253}, {0, 0, 253}};
  QTextDocument document;
  QTextCursor c(&document);
  for (const QColor& colour : colours) {
    QTextCharFormat f = format("宋体", 10);
    f.setForeground(colour);
    f.setFontUnderline(true);
    c.insertText(QString::fromUtf8("链接"), f);
    c.insertText(" ", format("宋体", 10));
  }
  auto back = roundTrip(document);
  std::vector<QRgb> seen;
  const std::vector<test::Paragraph> paragraphs = paragraphsOf(*back);
  for (const test::Run& r : paragraphs.front().runs) {
    if (r.color) seen.push_back(r.color);
  }
  std::vector<QRgb> expected;
  for (const QColor& colour : colours) expected.push_back(colour.rgb());
  EXPECT_EQ(seen, expected);
}

struct ParaCase {
  Qt::Alignment align;
  int left, first, right, before, after;  // twips
  int lineHeightType = QTextBlockFormat::SingleHeight;
  double lineHeight = 0;  // twips, or percent when proportional
};

class RtfRoundTripParagraph : public ::testing::TestWithParam<ParaCase> {};

TEST_P(RtfRoundTripParagraph, KeepsParagraphFormat) {
  const ParaCase& p = GetParam();
  QTextDocument document;
  QTextCursor c(&document);
  QTextBlockFormat f;
  f.setAlignment(p.align);
  f.setLeftMargin(p.left / 15.0);
  f.setTextIndent(p.first / 15.0);
  f.setRightMargin(p.right / 15.0);
  f.setTopMargin(p.before / 15.0);
  f.setBottomMargin(p.after / 15.0);
  if (p.lineHeightType == QTextBlockFormat::ProportionalHeight) {
    f.setLineHeight(p.lineHeight, p.lineHeightType);
  } else if (p.lineHeightType != QTextBlockFormat::SingleHeight) {
    f.setLineHeight(p.lineHeight / 15.0, p.lineHeightType);
  }
  c.setBlockFormat(f);
  c.insertText(QString::fromUtf8("段落格式 paragraph"), format("宋体", 10));
  c.insertBlock(QTextBlockFormat());
  c.insertText("a plain paragraph after it", format("宋体", 10));
  auto back = roundTrip(document);
  EXPECT_EQ(paragraphsOf(*back), paragraphsOf(document));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RtfRoundTripParagraph,
    ::testing::Values(
        ParaCase{Qt::AlignLeft, 0, 0, 0, 0, 0}, ParaCase{Qt::AlignHCenter, 0, 0, 0, 20, 20},
        ParaCase{Qt::AlignRight, 0, 0, 400, 0, 0}, ParaCase{Qt::AlignJustify, 720, 360, 0, 0, 0},
        ParaCase{Qt::AlignLeft, 720, -360, 200, 100, 240},
        ParaCase{Qt::AlignLeft, 0, 0, 0, 0, 0, QTextBlockFormat::MinimumHeight, 360},
        ParaCase{Qt::AlignLeft, 0, 0, 0, 0, 0, QTextBlockFormat::FixedHeight, 300},
        ParaCase{Qt::AlignLeft, 0, 0, 0, 0, 0, QTextBlockFormat::ProportionalHeight, 150}));

TEST(RtfRoundTrip, KeepsPicturesAsShown) {
  QImage image(7, 5, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 30, y * 50, 128));
  }
  QTextDocument document;
  document.addResource(QTextDocument::ImageResource, QUrl("picture"), image);
  QTextCursor c(&document);
  c.insertText("before ");
  QTextImageFormat shown;
  shown.setName("picture");
  shown.setWidth(70);
  shown.setHeight(50);
  c.insertImage(shown);
  c.insertText(" after");

  std::string rtf;
  auto back = roundTrip(document, &rtf);
  EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
  EXPECT_NE(rtf.find("\\picwgoal1050\\pichgoal750"), std::string::npos);
  ASSERT_EQ(blockTexts(*back), QStringList{QString("before \uFFFC after")});
  QTextBlock block = back->begin();
  QTextImageFormat read;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().charFormat().isImageFormat())
      read = it.fragment().charFormat().toImageFormat();
  }
  ASSERT_TRUE(read.isValid());
  EXPECT_EQ(read.width(), 70);
  EXPECT_EQ(read.height(), 50);
  QImage again = back->resource(QTextDocument::ImageResource, QUrl(read.name())).value<QImage>();
  EXPECT_EQ(again.convertToFormat(QImage::Format_RGB32), image);
}

TEST(RtfRoundTrip, KeepsMetafileBytesUnchanged) {
  // Not a real metafile: Qt cannot draw either kind, so the bytes only have to survive.
  const std::string rtf =
      "{\\rtf1\\ansi{\\pict\\emfblip\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 "
      "0102030405fffe}{\\pict\\wmetafile8\\picw100\\pich100 d7cdc69a00}}";
  QTextDocument document;
  RtfDocumentBuilder::insert(QTextCursor(&document), rtf, true);
  std::string written = RtfWriter::write(document);
  EXPECT_NE(
      written.find("\\emfblip\\picw2540\\pich1270\\picwgoal1440\\pichgoal720\n0102030405fffe}"),
      std::string::npos)
      << written;
  EXPECT_NE(written.find("\\wmetafile8\\picw100\\pich100"), std::string::npos) << written;
  EXPECT_NE(written.find("d7cdc69a00}"), std::string::npos) << written;
}

TEST(RtfWriter, DeclaresCodePage936AndEscapesByCodePage) {
  QTextDocument document;
  QTextCursor c(&document);
  c.insertText(QString::fromUtf8("中"), format("宋体", 10));
  c.insertText(QString::fromUtf8("A\u0E01"), format("Arial", 10));
  std::string rtf = RtfWriter::write(document);
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg936", 0), 0u);
  EXPECT_NE(rtf.find("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;"), std::string::npos) << rtf;  // 宋体
  EXPECT_NE(rtf.find("\\fcharset0 Arial;"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\'d6\\'d0"), std::string::npos) << rtf;  // 中
  EXPECT_NE(rtf.find("A\\u3585?"), std::string::npos) << rtf;   // Thai ko kai
  EXPECT_NE(rtf.find("\\uc1"), std::string::npos);
}

TEST(RtfWriter, ChineseTextInALatinFaceGetsACodePage936Entry) {
  QTextDocument document;
  QTextCursor(&document).insertText(QString::fromUtf8("Arial 中文"), format("Arial", 10));
  std::string rtf = RtfWriter::write(document);
  EXPECT_NE(rtf.find("\\fcharset134 Arial;"), std::string::npos) << rtf;
  EXPECT_EQ(text::rtf::rtfToPlainText(rtf), "Arial \xd6\xd0\xce\xc4");
}

}  // namespace
}  // namespace mzws::platform
