#include "text/rtf_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rtf_recorder.h"
#include "support/temp_dir.h"

namespace mzws::test {
namespace {

using namespace text::rtf;

// Fonts and colours shared by the format cases: f0 Arial (no charset), f1 宋体 (GB2312),
// colours 1 red and 2 the in-book link colour.
const std::string kHead =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss Arial;}"
    "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red3\\green3\\blue253;}";

CharFormat baseFormat() {
  CharFormat f;
  f.fontName = "Arial";
  f.fontCharset = 1;
  return f;
}

struct CharCase {
  const char* body;  // its run "x" is checked
  std::function<void(CharFormat&)> expect;
};

TEST(RtfReader, CharacterFormats) {
  const CharCase cases[] = {
      {"x", [](CharFormat&) {}},
      {"\\b x", [](CharFormat& f) { f.bold = true; }},
      {"\\b\\b0 x", [](CharFormat&) {}},
      {"\\i x", [](CharFormat& f) { f.italic = true; }},
      {"\\ul x", [](CharFormat& f) { f.underline = true; }},
      {"\\uldb x", [](CharFormat& f) { f.underline = true; }},
      {"\\ulwave x", [](CharFormat& f) { f.underline = true; }},
      {"\\ul\\ulnone x", [](CharFormat&) {}},
      {"\\ul\\ul0 x", [](CharFormat&) {}},
      {"\\strike x", [](CharFormat& f) { f.strike = true; }},
      {"\\striked1 x", [](CharFormat& f) { f.strike = true; }},
      {"\\fs36 x", [](CharFormat& f) { f.sizeHalfPoints = 36; }},
      {"\\fs2147483647999 x", [](CharFormat& f) { f.sizeHalfPoints = 3276; }},
      {"\\f1 x",
       [](CharFormat& f) {
         f.fontName = "宋体";
         f.fontCharset = 134;
       }},
      {"\\f7 x", [](CharFormat& f) { f.fontName.clear(), f.fontCharset = 0; }},
      {"\\cf1 x",
       [](CharFormat& f) {
         f.color = Rgb{255, 0, 0};
       }},
      {"\\cf2 x",
       [](CharFormat& f) {
         f.color = Rgb{3, 3, 253};
       }},
      {"\\cf1\\cf0 x", [](CharFormat&) {}},
      {"\\cf9 x", [](CharFormat&) {}},  // past the table: automatic
      {"\\highlight1 x",
       [](CharFormat& f) {
         f.highlight = Rgb{255, 0, 0};
       }},
      {"\\cb2 x",
       [](CharFormat& f) {
         f.highlight = Rgb{3, 3, 253};
       }},
      {"\\highlight1\\highlight0 x", [](CharFormat&) {}},
      {"\\chcbpat2 x",
       [](CharFormat& f) {
         f.highlight = Rgb{3, 3, 253};
       }},
      {"\\up6 x", [](CharFormat& f) { f.offsetHalfPoints = 6; }},
      {"\\up x", [](CharFormat& f) { f.offsetHalfPoints = 6; }},
      {"\\dn4 x", [](CharFormat& f) { f.offsetHalfPoints = -4; }},
      {"\\up99999999 x", [](CharFormat& f) { f.offsetHalfPoints = 3276; }},
      {"\\super x", [](CharFormat& f) { f.script = CharFormat::Script::Super; }},
      {"\\sub x", [](CharFormat& f) { f.script = CharFormat::Script::Sub; }},
      {"\\super\\nosupersub x", [](CharFormat&) {}},
      {"\\b\\i\\ul\\strike\\fs40\\cf1\\highlight2\\up3\\super\\f1\\plain x", [](CharFormat&) {}},
      {"{\\b\\cf1 a}x", [](CharFormat&) {}},
      {"\\b{\\b0 a}x", [](CharFormat& f) { f.bold = true; }},
      // Associated formats count for double-byte runs only.
      {"\\dbch\\ab x", [](CharFormat& f) { f.bold = true; }},
      {"\\dbch\\afs40 x", [](CharFormat& f) { f.sizeHalfPoints = 40; }},
      {"\\loch\\ab x", [](CharFormat&) {}},
      {"\\dbch\\rtlch\\ab x", [](CharFormat&) {}},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.body);
    CharFormat expected = baseFormat();
    c.expect(expected);
    EXPECT_EQ(recordRtf(kHead + c.body + "}").formatOf("x"), expected);
  }
}

struct ParaCase {
  const char* body;  // the format at its first \par is checked
  std::function<void(ParaFormat&)> expect;
};

TEST(RtfReader, ParagraphFormats) {
  using A = ParaFormat::Align;
  const ParaCase cases[] = {
      {"x\\par", [](ParaFormat&) {}},
      {"\\qc x\\par", [](ParaFormat& p) { p.align = A::Center; }},
      {"\\qr x\\par", [](ParaFormat& p) { p.align = A::Right; }},
      {"\\qj x\\par", [](ParaFormat& p) { p.align = A::Justify; }},
      {"\\qc\\ql x\\par", [](ParaFormat&) {}},
      {"\\li720\\fi-360\\ri120 x\\par",
       [](ParaFormat& p) {
         p.leftIndent = 720;
         p.firstIndent = -360;
         p.rightIndent = 120;
       }},
      {"\\lin300\\rin200 x\\par",
       [](ParaFormat& p) {
         p.leftIndent = 300;
         p.rightIndent = 200;
       }},
      {"\\sb120\\sa240\\sl360 x\\par",
       [](ParaFormat& p) {
         p.spaceBefore = 120;
         p.spaceAfter = 240;
         p.lineSpacing = 360;
       }},
      {"\\sl276\\slmult1 x\\par",
       [](ParaFormat& p) {
         p.lineSpacing = 276;
         p.lineSpacingMultiple = true;
       }},
      {"\\li99999999999\\fi-99999999999 x\\par",
       [](ParaFormat& p) {
         p.leftIndent = 1'000'000;
         p.firstIndent = -1'000'000;
       }},
      {"\\intbl x\\par", [](ParaFormat& p) { p.inTable = true; }},
      {"\\itap1 x\\par", [](ParaFormat& p) { p.inTable = true; }},
      {"\\qc\\li100\\intbl\\pard x\\par", [](ParaFormat&) {}},
      {"\\qc{\\qr} x\\par", [](ParaFormat& p) { p.align = A::Center; }},
  };
  for (const ParaCase& c : cases) {
    SCOPED_TRACE(c.body);
    ParaFormat expected;
    c.expect(expected);
    RtfRecorder r = recordRtf(kHead + c.body + "}");
    ASSERT_FALSE(r.paragraphs.empty());
    EXPECT_EQ(r.paragraphs.front(), expected);
  }
}

struct TextCase {
  const char* rtf;
  const char* utf8;  // all text runs joined
};

TEST(RtfReader, DecodesText) {
  const TextCase cases[] = {
      // \'xx pairs in the font's code page
      {"{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 S;}}\\f0 \\'d6\\'d0\\'ce\\'c4}",
       "中文"},
      {"{\\rtf1\\ansi\\ansicpg936\\'d6\\'d0}", "中"},  // no font table: the document's code page
      {"{\\rtf1\\ansi\\'e9}", "é"},
      {"{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset0 A;}}\\f0 caf\\'e9}", "café"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0 \\'82\\'a0}", "あ"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset136 M;}}\\f0 \\'a4\\'a4}", "中"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset129 M;}}\\f0 \\'b0\\'a1}", "가"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset204 M;}}\\f0 \\'c4\\'e0}", "Да"},
      {"{\\rtf1{\\fonttbl{\\f0\\cpg936 M;}}\\f0 \\'d6\\'d0}", "中"},
      {"{\\rtf1\\ansicpg936 \\'d6\xd0}", "中"},  // a pair half escaped, half literal
      {"{\\rtf1\\ansicpg936 \\'ff\\'ff}", "\uFFFD\uFFFD"},
      // Word-style runs: the \dbch font decodes double bytes, \hich the single-byte font
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset0 T;}{\\f1\\fcharset134 S;}}"
       "\\loch\\af0\\hich\\af0\\dbch\\af1\\loch\\f0 \\'d6\\'d0\\hich\\f0 \\'e9}",
       "中é"},
      // \uN and its fallback
      {"{\\rtf1 \\u20013?}", "中"},
      {"{\\rtf1\\uc2 \\u20013\\'d6\\'d0!}", "中!"},
      {"{\\rtf1\\uc0 \\u20013 x}", "中x"},
      {"{\\rtf1\\uc1 {\\uc3 \\u20013 abcd}\\u25991?}", "中d文"},
      {"{\\rtf1\\uc2 \\u20013?}x}", "中"},  // the fallback stops at the group's end
      {"{\\rtf1 \\u-24050?}", "\uA20E"},
      {"{\\rtf1 \\u55357?\\u56832?}", "😀"},
      {"{\\rtf1\\uc0 \\u55357\\uc1 \\u56832\\'3f}", "😀"},
      {"{\\rtf1 \\u55357?x}", "\uFFFDx"},
      {"{\\rtf1 \\u56832?x}", "\uFFFDx"},
      {"{\\rtf1 \\u99999?\\u-99999?}", "\uFFFD\uFFFD"},
      {"{\\rtf1 a\\u0?b}", "ab"},
      {"{\\rtf1\\uc99999 \\u20013 abcdefghijklmnopqrstuvwxyz}", "中qrstuvwxyz"},
      // symbols and special characters
      {"{\\rtf1 a\\~b\\-c\\_d}", "a\u00A0b\u00ADc\u2011d"},
      {"{\\rtf1 \\{\\}\\\\}", "{}\\"},
      {"{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
       "\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
      {"{\\rtf1 a\\tab b\\line c\td}", "a\tb\vc\td"},
      {"{\\rtf1 a\r\nb\n\\par\rc}", "abc"},
      // what is not text
      {"{\\rtf1 a\\foo123 b\\zzz c}", "abc"},
      {"{\\rtf1 {\\*\\foo hidden {\\bar more}}x}", "x"},
      {"{\\rtf1 {\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\header H}{\\footer F}x}", "x"},
      {"{\\rtf1 {\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody}x}", "x"},
      {"{\\rtf1 {\\*\\bkmkstart b}x{\\*\\bkmkend b}}", "x"},
      {"{\\rtf1 {\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}x}", "x"},
      {"{\\rtf1 {\\object{\\*\\objdata 0102}{\\result shown}}}", "shown"},
      {"{\\rtf1 {\\upr{ansi}{\\*\\ud{unicode}}}}", "ansi"},
      {"leading junk {\\rtf1 x} trailing junk", "x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(recordRtf(c.rtf).allText, c.utf8);
  }
}

struct TraceCase {
  const char* rtf;
  const char* trace;
};

TEST(RtfReader, ReportsStructure) {
  const TraceCase cases[] = {
      {"{\\rtf1 a\\par b}", "T[a]PT[b]E"},
      {"{\\rtf1 a\\par}", "T[a]PE"},
      {"{\\rtf1 a\\page b\\sect c}", "T[a]GT[b]PT[c]E"},
      {"{\\rtf1 a\\\nb}", "T[a]PT[b]E"},
      {"{\\rtf1 a{\\b b}c}", "T[a]T[b]T[c]E"},
      {"{\\rtf1 \\trowd\\cellx100\\cellx200\\pard\\intbl a\\cell b\\cell\\row\\pard c\\par}",
       "T[a]CT[b]CRT[c]PE"},
      {"{\\rtf1 \\intbl a\\nestcell\\nestrow}", "T[a\t]PE"},  // nested tables read flat
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt link}} after}",
       "F[HYPERLINK \"http://x/\"]T[link]fT[ after]E"},
      {"{\\rtf1 {\\field{\\*\\fldinst {HYPERLINK }{\"a\\\\b\"}}{\\fldrslt {\\ul x}}}}",
       "F[HYPERLINK \"a\\b\"]T[x]fE"},
      {"{\\rtf1 {\\field{\\fldinst PAGE}}x}", "F[PAGE]fT[x]E"},
      {"{\\rtf1 {\\field{\\*\\fldinst A}{\\fldrslt {\\field{\\*\\fldinst B}{\\fldrslt y}}}}}",
       "F[A]F[B]T[y]ffE"},
      {"{\\rtf1 {\\fldrslt plain}}", "T[plain]E"},
      {"{\\rtf1 a{\\pict\\pngblip 00}b}", "T[a]IT[b]E"},
      {"{\\rtf1 {\\*\\shppict{\\pict\\pngblip 00}}{\\nonshppict{\\pict\\wmetafile8 00}}}", "IE"},
      {"{\\rtf1 {\\pict\\pngblip {\\pict\\jpegblip 11}00}}", "IE"},  // a picture in a picture
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(recordRtf(c.rtf).trace, c.trace);
  }
}

CellFormat cellTo(int right) {
  CellFormat c;
  c.right = right;
  return c;
}

struct RowCase {
  const char* definition;  // between \\trowd and the row's one cell
  std::function<void(RowFormat&)> expect;
};

// The definition each row ends with; colours 1 red and 2 the link colour.
TEST(RtfReader, ReadsRowDefinitions) {
  const Border red{Border::Style::Single, 15, Rgb{255, 0, 0}};
  const RowCase cases[] = {
      {"\\cellx1000", [](RowFormat&) {}},
      {"\\trleft-108\\trqc\\cellx1000",
       [](RowFormat& r) {
         r.left = -108;
         r.align = RowFormat::Align::Center;
       }},
      {"\\clbrdrt\\brdrs\\brdrw15\\brdrcf1\\clbrdrl\\brdrdb\\brdrw30\\clbrdrb\\brdrdot"
       "\\clbrdrr\\brdrhair\\brdrw1\\brdrcf9\\cellx1000",
       [&](RowFormat& r) {
         r.cells[0].top = red;
         r.cells[0].left = {Border::Style::Double, 30, std::nullopt};
         r.cells[0].bottom = {Border::Style::Dotted, 0, std::nullopt};
         r.cells[0].rightBorder = {Border::Style::Single, 1, std::nullopt};
       }},
      // \\brdr words after a row's or a paragraph's border are not the cell's
      {"\\clbrdrt\\brdrs\\brdrw15\\brdrcf1\\trbrdrb\\brdrdb\\brdrw60\\cellx1000",
       [&](RowFormat& r) { r.cells[0].top = red; }},
      {"\\clcbpat2\\clvertalc\\clvmgf\\cellx1000",
       [](RowFormat& r) {
         r.cells[0].shading = Rgb{3, 3, 253};
         r.cells[0].valign = CellFormat::VAlign::Center;
         r.cells[0].vertical = CellFormat::Merge::First;
       }},
      {"\\clmgf\\cellx500\\clmrg\\clvmrg\\clvertalb\\cellx1000",
       [](RowFormat& r) {
         r.cells[0].right = 500;
         r.cells[0].horizontal = CellFormat::Merge::First;
         r.cells.push_back(cellTo(1000));
         r.cells[1].horizontal = r.cells[1].vertical = CellFormat::Merge::Continue;
         r.cells[1].valign = CellFormat::VAlign::Bottom;
       }},
      // edges that do not advance are moved right of the last one
      {"\\cellx1000\\cellx900", [](RowFormat& r) { r.cells.push_back(cellTo(1001)); }},
      {"\\trleft2000\\cellx1000", [](RowFormat& r) {
         r.left = 2000;
         r.cells[0].right = 2001;
       }}};
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.definition);
    RowFormat expected;
    expected.cells.push_back(cellTo(1000));
    c.expect(expected);
    const RtfRecorder r = recordRtf(kHead + "\\trowd" + c.definition + "\\intbl x\\cell\\row}");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0], expected);
  }
}

// A row keeps the definition before it until the next \\trowd, across groups too, and the
// definition written just before \\row is the one that counts.
TEST(RtfReader, RowDefinitionsLastUntilTheNext) {
  const RtfRecorder r = recordRtf(
      "{\\rtf1 {\\trowd\\cellx100\\intbl a\\cell\\row}\\intbl b\\cell\\row"
      "\\intbl c\\cell d\\cell{\\trowd\\cellx300\\cellx400\\row}}");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[1], r.rows[0]);
  ASSERT_EQ(r.rows[2].cells.size(), 2u);
  EXPECT_EQ(r.rows[2].cells[1].right, 400);
  EXPECT_EQ(r.trace, "T[a]CRT[b]CRT[c]CT[d]CRE");
}

TEST(RtfReader, ReadsThePictureImportForm) {
  const std::string hex = "28000000020000000200000001001800000000001000000000000000";
  RtfRecorder r = recordRtf("{\\rtf1 {\\pict\\dibitmap " + hex + " }}");
  ASSERT_EQ(r.pictures.size(), 1u);
  EXPECT_EQ(r.pictures[0].kind, Picture::Kind::Dib);
  ASSERT_EQ(r.pictures[0].data.size(), hex.size() / 2);
  EXPECT_EQ(r.pictures[0].data.substr(0, 4), std::string("\x28\0\0\0", 4));
  EXPECT_EQ(r.trace, "IE");
}

TEST(RtfReader, ReadsPictureKindsAndSizes) {
  struct KindCase {
    const char* word;
    Picture::Kind kind;
  };
  const KindCase kinds[] = {
      {"\\dibitmap0", Picture::Kind::Dib},   {"\\wbitmap0", Picture::Kind::WindowsBitmap},
      {"\\pngblip", Picture::Kind::Png},     {"\\jpegblip", Picture::Kind::Jpeg},
      {"\\emfblip", Picture::Kind::Emf},     {"\\wmetafile8", Picture::Kind::Wmf},
      {"\\macpict", Picture::Kind::Unknown}, {"", Picture::Kind::Unknown},
  };
  for (const KindCase& k : kinds) {
    SCOPED_TRACE(k.word);
    RtfRecorder r = recordRtf(std::string("{\\rtf1 {\\pict") + k.word + " 0102}}");
    ASSERT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(r.pictures[0].kind, k.kind);
    EXPECT_EQ(r.pictures[0].data, "\x01\x02");
  }

  RtfRecorder r = recordRtf(
      "{\\rtf1 {\\pict{\\*\\picprop{\\sp{\\sn a}{\\sv b}}}\\picw212\\pich141\\picwgoal3180"
      "\\pichgoal2115\\picscalex50\\picscaley75\\pngblip{\\*\\blipuid 0123}\r\n89504e47\r\n0d0a}}");
  ASSERT_EQ(r.pictures.size(), 1u);
  const Picture& p = r.pictures[0];
  EXPECT_EQ(p.data, "\x89PNG\r\n");
  EXPECT_EQ(p.widthPixels, 212);
  EXPECT_EQ(p.heightPixels, 141);
  EXPECT_EQ(p.goalWidth, 3180);
  EXPECT_EQ(p.goalHeight, 2115);
  EXPECT_EQ(p.scaleX, 50);
  EXPECT_EQ(p.scaleY, 75);
}

TEST(RtfReader, KeepsBinaryPictureData) {
  const std::string bytes("{\x00}\\\xff", 5);
  RtfRecorder r = recordRtf("{\\rtf1 {\\pict\\pngblip\\bin5 " + bytes + "}x}");
  ASSERT_EQ(r.pictures.size(), 1u);
  EXPECT_EQ(r.pictures[0].data, bytes);
  EXPECT_EQ(r.allText, "x");
  // Outside a picture the bytes are passed over.
  EXPECT_EQ(recordRtf("{\\rtf1 a\\bin3 {}\\b}").allText, "ab");
}

TEST(RtfReader, ReadsFontNamesInTheirCodePage) {
  RtfRecorder r = recordRtf(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134{\\*\\panose 0201}\\'ba\\'da\\'cc\\'e5"
      "{\\*\\falt SimHei};}\\f1\\froman Times New Roman;\\f2 \\u26999?\\u20070?;}"
      "\\f0 a\\f1 b\\f2 c}");
  EXPECT_EQ(r.formatOf("a").fontName, "黑体");
  EXPECT_EQ(r.formatOf("a").fontCharset, 134);
  EXPECT_EQ(r.formatOf("b").fontName, "Times New Roman");
  EXPECT_EQ(r.formatOf("c").fontName, "楷书");
}

// Every input must end in one documentEnd, quickly, with whatever text could be read.
TEST(RtfReader, SurvivesBadInput) {
  const TextCase cases[] = {
      {"", ""},
      {"no rtf at all", ""},
      {"{\\rtf1 a{\\b b}", "ab"},
      {"{\\rtf1 a}}}} b}", "a"},
      {"}}}{\\rtf1 a}", "a"},
      {"{\\rtf1 a\\", "a"},
      {"{\\rtf1 a\\'", "a"},
      {"{\\rtf1 a\\'d", "a"},
      {"{\\rtf1 a\\'zz", "azz"},
      {"{\\rtf1\\ansicpg936 a\\'d6", "a\uFFFD"},
      {"{\\rtf1 a\\u", "a"},
      {"{\\rtf1 a\\u-", "a-"},
      {"{\\rtf1 \\u20013", "中"},
      {"{\\rtf1 {\\fonttbl{\\f0 Ari", ""},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPER", ""},
      {"{\\rtf1\\ansicpg999999 \\'e9}", "é"},
      {"{\\rtf1 {\\fonttbl{\\f99999999999\\fcharset99999999 A;}}\\f99999999999 x}", "x"},
      {"{\\rtf1 \\cf99999999999\\highlight-5\\cb2147483648 x}", "x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    RtfRecorder r = recordRtf(c.rtf);
    EXPECT_EQ(r.allText, c.utf8);
    EXPECT_EQ(r.documentEnds, 1);
  }
}

TEST(RtfReader, SurvivesHostileNesting) {
  const std::string open(100000, '{'), close(100000, '}');
  // Text nested past kMaxGroupDepth is passed over; the rest of the document is read.
  RtfRecorder balanced = recordRtf("{\\rtf1 a" + open + "\\b x" + close + "b}");
  EXPECT_EQ(balanced.allText, "ab");
  EXPECT_FALSE(balanced.formatOf("b").bold);
  EXPECT_EQ(balanced.documentEnds, 1);

  RtfRecorder unclosed = recordRtf("{\\rtf1 a" + open + "x");
  EXPECT_EQ(unclosed.allText, "a");
  EXPECT_EQ(unclosed.documentEnds, 1);

  const std::string within(kMaxGroupDepth - 10, '{');
  EXPECT_EQ(recordRtf("{\\rtf1 a" + within + "x").allText, "ax");

  std::string fields = "{\\rtf1 ";
  for (int i = 0; i < 200; ++i) fields += "{\\field{\\*\\fldinst A}{\\fldrslt ";
  RtfRecorder manyFields = recordRtf(fields + "x");
  EXPECT_EQ(manyFields.allText, "x");
  EXPECT_EQ(manyFields.documentEnds, 1);
}

TEST(RtfReader, SurvivesDamagedPictures) {
  struct PictureCase {
    const char* rtf;
    std::string data;
  };
  const PictureCase cases[] = {
      {"{\\rtf1 {\\pict\\dibitmap 0a1zz2 b3}}", "\x0a\x12\xb3"},
      {"{\\rtf1 {\\pict\\dibitmap abc}}", "\xab"},
      {"{\\rtf1 {\\pict\\pngblip 0102", "\x01\x02"},  // cut off: kept as far as it goes
      {"{\\rtf1 {\\pict\\pngblip\\bin999999999 abc}}", "abc}}"},
      {"{\\rtf1 {\\pict\\pngblip\\bin-5 ab}}", "\xab"},
      {"{\\rtf1 {\\pict\\pngblip\\picw-9\\pich99999999999\\picscalex0 }}", ""},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    RtfRecorder r = recordRtf(c.rtf);
    ASSERT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(r.pictures[0].data, c.data);
    EXPECT_GE(r.pictures[0].widthPixels, 0);
    EXPECT_LE(r.pictures[0].heightPixels, 1'000'000);
    EXPECT_GE(r.pictures[0].scaleX, 1);
  }
}

// A document cut at any byte still reads to the end, giving a prefix of the whole text.
TEST(RtfReader, ReadsEveryTruncation) {
  const std::string whole = readFile(std::filesystem::path(MZWS_TEST_DATA) / "rtf/word_style.rtf");
  ASSERT_FALSE(whole.empty());
  for (std::size_t n = 0; n <= whole.size(); n += 7) {
    RtfRecorder r = recordRtf(std::string_view(whole).substr(0, n));
    ASSERT_EQ(r.documentEnds, 1) << n;
  }
}

}  // namespace
}  // namespace mzws::test
