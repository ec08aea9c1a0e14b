#include "platform/rich_text_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QTextBlock>
#include <QTextLayout>

#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::platform {
namespace {

using test::TempDir;

std::string cp936(const char* utf8) { return text::utf8ToCp936(utf8).bytes; }
QString qs(const char* utf8) { return QString::fromUtf8(utf8); }

// A bold Chinese word between plain text, in three paragraphs.
void fillFormatted(RichTextEdit& edit) {
  edit.setTextCp936(cp936("第一段 plain\r\n第二段 粗体\r\n"));
  edit.setSelection(8, 2);  // 粗体
  CharAttributes bold;
  bold.style = CharAttributes::Bold;
  edit.setCharAttributes(bold, CharAttributes::StyleField);
  edit.setSelection(0, 0);
}

struct FileCase {
  const char* name;
  bool rich;
};

class RichTextEditFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(RichTextEditFiles, SaveAndLoadFollowTheExtension) {
  TempDir dir;
  QString path = QString::fromStdString((dir / GetParam().name).string());
  RichTextEdit edit;
  fillFormatted(edit);
  ASSERT_TRUE(edit.saveToFile(path));

  std::string bytes = test::readFile(dir / GetParam().name);
  if (GetParam().rich) {
    EXPECT_EQ(bytes.rfind("{\\rtf1\\ansi\\ansicpg936", 0), 0u);
  } else {
    EXPECT_EQ(bytes, cp936("第一段 plain\r\n第二段 粗体\r\n"));
  }

  RichTextEdit again;
  ASSERT_TRUE(again.loadFromFile(path));
  EXPECT_EQ(again.textCp936(), cp936("第一段 plain\r\n第二段 粗体\r\n"));
  again.setSelection(8, 1);
  EXPECT_EQ(again.charAttributes().style & CharAttributes::Bold, GetParam().rich ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Extensions, RichTextEditFiles,
                         ::testing::Values(FileCase{"entry.txt", false},
                                           FileCase{"ENTRY.TXT", false},
                                           FileCase{"entry.rtf", true}, FileCase{"rtf.tmp", true},
                                           FileCase{"entry.doc", true},
                                           FileCase{"no_extension", true}));

TEST(RichTextEdit, RichLoadTakesPlainTextThatIsNotRtf) {
  TempDir dir;
  test::writeFile(dir / "a.rtf", cp936("不是 RTF\r\n第二行"));
  test::writeFile(dir / "b.txt", "{\\rtf1 {\\b shown as source}}");
  RichTextEdit edit;
  ASSERT_TRUE(edit.loadFromFile(QString::fromStdString((dir / "a.rtf").string())));
  EXPECT_EQ(edit.textCp936(), cp936("不是 RTF\r\n第二行"));
  ASSERT_TRUE(edit.loadFromFile(QString::fromStdString((dir / "b.txt").string())));
  EXPECT_EQ(edit.textCp936(), "{\\rtf1 {\\b shown as source}}");
  EXPECT_FALSE(edit.loadFromFile(QString::fromStdString((dir / "missing.rtf").string())));
}

TEST(RichTextEdit, LoadsFromMemoryAsRtfOrPlainText) {
  RichTextEdit edit;
  edit.loadFromMemory("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4\\par second\\par}");
  EXPECT_EQ(edit.textCp936(), cp936("中文\r\nsecond"));
  edit.loadFromMemory(cp936("纯文本\r\nplain"));
  EXPECT_EQ(edit.textCp936(), cp936("纯文本\r\nplain"));
  EXPECT_EQ(edit.lineCount(), 2);
}

TEST(RichTextEdit, PlainTextUsesCrLfAndCodePage936) {
  RichTextEdit edit;
  edit.setTextCp936(cp936("一\r\n二\rthree\nfour\r\n"));
  EXPECT_EQ(edit.textCp936(), cp936("一\r\n二\r\nthree\r\nfour\r\n"));
  EXPECT_EQ(edit.document()->blockCount(), 5);

  edit.setPlainText(qs("outside \u0E01 the code page"));
  std::size_t replaced = 0;
  EXPECT_EQ(edit.textCp936(&replaced), "outside ? the code page");
  EXPECT_EQ(replaced, 1u);
}

struct LinesCase {
  const char* text;
  int lines;
};

class RichTextEditLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(RichTextEditLines, CountsLinesWithoutAnEmptyLastOne) {
  RichTextEdit edit;
  edit.setTextCp936(GetParam().text);
  EXPECT_EQ(edit.lineCount(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, RichTextEditLines,
                         ::testing::Values(LinesCase{"", 0}, LinesCase{"a", 1},
                                           LinesCase{"a\r\n", 1}, LinesCase{"a\r\nb", 2},
                                           LinesCase{"\r\n\r\n", 2}));

TEST(RichTextEdit, InsertsALineAtTheTopAndClears) {
  RichTextEdit edit;
  edit.setTextCp936("second");
  edit.insertLineAtTop(cp936("第一"));
  EXPECT_EQ(edit.textCp936(), cp936("第一\r\nsecond"));
  edit.insertLineAtTop("");
  EXPECT_EQ(edit.textCp936(), cp936("\r\n第一\r\nsecond"));
  edit.clearLines();
  EXPECT_EQ(edit.textCp936(), "");
  EXPECT_EQ(edit.lineCount(), 0);
}

TEST(RichTextEdit, SelectionCountsCharactersAndOneForABreak) {
  RichTextEdit edit;
  edit.setTextCp936(cp936("中文\r\nab"));
  edit.setSelection(1, 3);
  EXPECT_EQ(edit.selectionStart(), 1);
  EXPECT_EQ(edit.selectionLength(), 3);
  EXPECT_EQ(edit.selectedTextCp936(), cp936("文\r\na"));
  edit.setSelection(3, 100);  // clamped to the end
  EXPECT_EQ(edit.selectedTextCp936(), "ab");
  EXPECT_EQ(edit.selectionLength(), 2);
}

TEST(RichTextEdit, ReplacesTheSelectionWithRtfOrPlainText) {
  RichTextEdit edit;
  edit.setTextCp936("one TWO three");
  edit.setSelection(4, 3);
  edit.replaceSelection("{\\rtf1\\ansi\\ansicpg936 {\\b \\'b4\\'d6}}");  // 粗 in bold
  EXPECT_EQ(edit.textCp936(), cp936("one 粗 three"));
  EXPECT_EQ(edit.selectionStart(), 5);
  EXPECT_EQ(edit.selectionLength(), 0);
  EXPECT_EQ(edit.charAttributesAt(4).style, CharAttributes::Bold);
  EXPECT_EQ(edit.charAttributesAt(5).style, 0);

  edit.setSelection(0, 3);
  edit.replaceSelection(cp936("{不是 RTF\r\n新行"));
  EXPECT_EQ(edit.textCp936(), cp936("{不是 RTF\r\n新行 粗 three"));
  edit.undo();
  EXPECT_EQ(edit.textCp936(), cp936("one 粗 three"));
}

TEST(RichTextEdit, InsertsThePictureImportForm) {
  // A 2x1 24-bit DIB (red, blue) as picture import writes it: upper-case hex digits.
  std::string dib =
      "28000000020000000100000001001800000000000800000000000000000000000000000000000000"
      "0000FFFF00000000";
  RichTextEdit edit;
  edit.setTextCp936("ab");
  edit.setSelection(1, 0);
  edit.replaceSelection("{\\rtf1 {\\pict\\dibitmap " + dib + " }}");
  QString text = edit.document()->begin().text();
  ASSERT_EQ(text, QString("a\uFFFCb"));
  QTextCursor c(edit.document());
  c.setPosition(2);
  QTextImageFormat image = c.charFormat().toImageFormat();
  ASSERT_TRUE(image.isValid());
  EXPECT_EQ(image.width(), 2);
  QImage shown =
      edit.document()->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
  ASSERT_EQ(shown.size(), QSize(2, 1));
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(edit.textCp936(), "ab");  // pictures have no text
  EXPECT_NE(edit.rtf().find("\\pngblip"), std::string::npos);
}

TEST(RichTextEdit, CharacterAttributesOfTheSelection) {
  RichTextEdit edit;
  edit.setTextCp936(cp936("普通文字 plain"));
  edit.setSelection(0, 4);
  CharAttributes a;
  a.faceName = cp936("黑体");
  a.style = CharAttributes::Bold | CharAttributes::Underline | CharAttributes::StrikeOut;
  a.color = QColor(3, 4, 252);
  a.sizePoints = 14;
  a.offsetPoints = 2;
  edit.setCharAttributes(a);
  CharAttributes read = edit.charAttributes();
  EXPECT_EQ(read.faceName, a.faceName);
  EXPECT_EQ(read.style, a.style);
  EXPECT_EQ(read.color, a.color);
  EXPECT_EQ(read.sizePoints, 14);
  EXPECT_EQ(read.offsetPoints, 2);
  EXPECT_EQ(edit.charAttributesAt(5).style, 0);
  EXPECT_EQ(edit.charAttributesAt(5).color, edit.palette().color(QPalette::Text));

  // Only the chosen field changes.
  CharAttributes italic;
  italic.style = CharAttributes::Italic;
  edit.setCharAttributes(italic, CharAttributes::StyleField);
  EXPECT_EQ(edit.charAttributes().style, CharAttributes::Italic);
  EXPECT_EQ(edit.charAttributes().color, a.color);

  // The offset survives RTF.
  RichTextEdit copy;
  copy.loadFromMemory(edit.rtf());
  EXPECT_EQ(copy.charAttributesAt(0).offsetPoints, 2);
  EXPECT_EQ(copy.charAttributesAt(0).color, QColor(3, 4, 252));
}

TEST(RichTextEdit, FaceNamesKeepAtMost32Bytes) {
  RichTextEdit edit;
  edit.setTextCp936("x");
  edit.setSelection(0, 1);
  CharAttributes a;
  a.faceName = cp936("一二三四五六七八九十一二三四五六七");  // 34 bytes
  edit.setCharAttributes(a, CharAttributes::FaceField);
  EXPECT_EQ(edit.charAttributes().faceName, cp936("一二三四五六七八九十一二三四五六"));
}

TEST(RichTextEdit, AttributesWithoutASelectionApplyToTyping) {
  RichTextEdit edit;
  edit.setTextCp936("ab");
  edit.setSelection(1, 0);
  CharAttributes a;
  a.color = QColor(2, 3, 253);
  edit.setCharAttributes(a, CharAttributes::ColorField);
  EXPECT_EQ(edit.charAttributes().color, QColor(2, 3, 253));
  edit.replaceSelection("x");
  EXPECT_EQ(edit.charAttributesAt(1).color, QColor(2, 3, 253));
  EXPECT_NE(edit.charAttributesAt(0).color, QColor(2, 3, 253));
}

TEST(RichTextEdit, ParagraphAttributesInPoints) {
  RichTextEdit edit;
  edit.setTextCp936("one\r\ntwo\r\nthree");
  edit.setSelection(2, 3);  // touches "one" and "two"
  ParagraphAttributes p;
  p.align = ParagraphAttributes::Align::Center;
  p.startIndent = 20;
  p.offset = 10;
  p.rightIndent = 5;
  p.spaceBefore = 3;
  p.spaceAfter = 1;
  edit.setParagraphAttributes(p);
  ParagraphAttributes read = edit.paragraphAttributes();
  EXPECT_EQ(read.align, p.align);
  EXPECT_EQ(read.startIndent, 20);
  EXPECT_EQ(read.offset, 10);
  EXPECT_EQ(read.rightIndent, 5);
  EXPECT_EQ(read.spaceBefore, 3);
  EXPECT_EQ(read.spaceAfter, 1);
  // Following lines at 30 points, the first at 20: \li600\fi-200 in twips.
  std::string rtf = edit.rtf();
  EXPECT_NE(rtf.find("\\pard\\qc\\li600\\fi-200\\ri100\\sb60\\sa20"), std::string::npos) << rtf;
  edit.setSelection(8, 0);
  EXPECT_EQ(edit.paragraphAttributes().align, ParagraphAttributes::Align::Left);

  // Changing the start indent alone keeps the offset.
  edit.setSelection(0, 0);
  ParagraphAttributes start;
  start.startIndent = 0;
  edit.setParagraphAttributes(start, ParagraphAttributes::StartIndentField);
  EXPECT_EQ(edit.paragraphAttributes().startIndent, 0);
  EXPECT_EQ(edit.paragraphAttributes().offset, 10);
}

TEST(RichTextEdit, ChangeFiresForProgrammaticChangesToo) {
  RichTextEdit edit;
  edit.setReadOnly(true);
  int changes = 0;
  QObject::connect(&edit, &RichTextEdit::changed, [&] { ++changes; });
  edit.setTextCp936("abc");
  EXPECT_GE(changes, 1);
  changes = 0;
  edit.loadFromMemory("{\\rtf1 x\\par}");
  EXPECT_GE(changes, 1);
  changes = 0;
  edit.setSelection(0, 1);
  edit.replaceSelection("y");
  EXPECT_GE(changes, 1);
  changes = 0;
  edit.setSelection(0, 1);
  EXPECT_EQ(changes, 0);  // selecting is no change
}

void sendKey(QWidget& target, int key, const QString& text, Qt::KeyboardModifiers mods = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(&target, &press);
}

TEST(RichTextEdit, KeyDownMayReplaceOrSwallowTheKey) {
  RichTextEdit edit;
  edit.setTextCp936("");
  int swallowed = Qt::Key_C;
  QObject::connect(&edit, &RichTextEdit::keyDown, [&](int& key, Qt::KeyboardModifiers) {
    if (key == swallowed) key = 0;
    if (key == Qt::Key_A) key = Qt::Key_B;
  });
  sendKey(edit, Qt::Key_X, "x");
  sendKey(edit, Qt::Key_C, "c");
  sendKey(edit, Qt::Key_A, "a");
  EXPECT_EQ(edit.textCp936(), "xb");
}

// The centre of the character at a document position, in viewport coordinates.
QPoint pointOf(RichTextEdit& edit, int position) {
  QTextCursor c(edit.document());
  c.setPosition(position);
  QRect left = edit.cursorRect(c);
  c.setPosition(position + 1);
  QRect right = edit.cursorRect(c);
  return QPoint((left.x() + right.x()) / 2, left.center().y());
}

void sendMouse(RichTextEdit& edit, QEvent::Type type, QPoint at,
               Qt::MouseButton button = Qt::LeftButton) {
  Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  if (type == QEvent::MouseMove) held = Qt::NoButton;
  QMouseEvent event(type, QPointF(at), edit.viewport()->mapToGlobal(QPointF(at)), button, held, {});
  QApplication::sendEvent(edit.viewport(), &event);
}

TEST(RichTextEdit, ClickOnADetectedAddressComesBeforeMouseUp) {
  RichTextEdit edit;
  edit.resize(600, 200);
  edit.show();
  edit.setTextCp936(cp936("请看 http://example.com/a?b=1. 结束"));
  QApplication::processEvents();
  std::vector<std::string> events;
  QObject::connect(&edit, &RichTextEdit::linkClicked,
                   [&](const QString& a) { events.push_back("link " + a.toStdString()); });
  QObject::connect(
      &edit, &RichTextEdit::mouseDown,
      [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { events.push_back("down"); });
  QObject::connect(&edit, &RichTextEdit::mouseUp,
                   [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { events.push_back("up"); });

  QPoint onAddress = pointOf(edit, 10);
  sendMouse(edit, QEvent::MouseButtonPress, onAddress);
  sendMouse(edit, QEvent::MouseButtonRelease, onAddress);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "link http://example.com/a?b=1", "up"}));

  events.clear();
  QPoint onText = pointOf(edit, 1);
  sendMouse(edit, QEvent::MouseButtonPress, onText);
  sendMouse(edit, QEvent::MouseButtonRelease, onText);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));

  events.clear();
  sendMouse(edit, QEvent::MouseButtonPress, onAddress, Qt::RightButton);
  sendMouse(edit, QEvent::MouseButtonRelease, onAddress, Qt::RightButton);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
}

TEST(RichTextEdit, HyperlinkFieldsAreClickable) {
  RichTextEdit edit;
  edit.resize(600, 200);
  edit.show();
  edit.loadFromMemory(
      "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"http://example.org/\"}}{\\fldrslt{here}}}}");
  QApplication::processEvents();
  QStringList clicked;
  QObject::connect(&edit, &RichTextEdit::linkClicked, [&](const QString& a) { clicked << a; });
  QPoint on = pointOf(edit, 5);
  sendMouse(edit, QEvent::MouseButtonPress, on);
  sendMouse(edit, QEvent::MouseButtonRelease, on);
  EXPECT_EQ(clicked, QStringList{"http://example.org/"});
}

TEST(RichTextEdit, AddressesAreUnderlinedOnlyOnScreen) {
  RichTextEdit edit;
  edit.setTextCp936("mail mailto:someone@example.com now");
  QApplication::processEvents();
  QTextLayout* layout = edit.document()->begin().layout();
  bool underlined = false;
  for (const QTextLayout::FormatRange& r : layout->formats()) {
    if (r.start == 5 && r.length == 26 && r.format.fontUnderline()) underlined = true;
  }
  EXPECT_TRUE(underlined);
  EXPECT_EQ(edit.charAttributesAt(6).style & CharAttributes::Underline, 0);
  EXPECT_EQ(edit.rtf().find("\\ul"), std::string::npos);
}

TEST(RichTextEdit, PointerOverAnAddressShowsTheHand) {
  RichTextEdit edit;
  edit.resize(600, 200);
  edit.show();
  edit.setTextCp936("text www.example.com text");
  edit.setMouseCursor(Qt::WaitCursor);
  QApplication::processEvents();
  sendMouse(edit, QEvent::MouseMove, pointOf(edit, 8));
  EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(edit.mouseCursor().shape(), Qt::WaitCursor);
  sendMouse(edit, QEvent::MouseMove, pointOf(edit, 1));
  EXPECT_EQ(edit.viewport()->cursor().shape(), Qt::WaitCursor);
}

TEST(RichTextEdit, MouseAndFocusSignalsCarryTheirDetails) {
  RichTextEdit edit;
  edit.resize(300, 100);
  edit.show();
  edit.setTextCp936("some text");
  QApplication::processEvents();
  std::vector<std::string> seen;
  auto record = [&seen](const char* what, int button, QPoint p) {
    seen.push_back(std::string(what) + " " + std::to_string(button) + " " + std::to_string(p.x()) +
                   "," + std::to_string(p.y()));
  };
  QObject::connect(
      &edit, &RichTextEdit::mouseDown,
      [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) { record("down", b, p); });
  QObject::connect(&edit, &RichTextEdit::mouseMove,
                   [&](Qt::MouseButtons b, Qt::KeyboardModifiers, QPoint p) {
                     record("move", static_cast<int>(b), p);
                   });
  QObject::connect(&edit, &RichTextEdit::mouseUp,
                   [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) { record("up", b, p); });
  QObject::connect(&edit, &RichTextEdit::focusEntered, [&] { seen.push_back("in"); });
  QObject::connect(&edit, &RichTextEdit::focusLeft, [&] { seen.push_back("out"); });
  QPoint at(12, 7);
  sendMouse(edit, QEvent::MouseButtonPress, at, Qt::RightButton);
  sendMouse(edit, QEvent::MouseMove, at + QPoint(3, 0));
  sendMouse(edit, QEvent::MouseButtonRelease, at, Qt::RightButton);
  QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(&edit, &focusIn);
  QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(&edit, &focusOut);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"down 2 12,7", "move 0 15,7", "up 2 12,7", "in", "out"}));
}

TEST(RichTextEdit, CopyAndPasteKeepFormatsThroughRtf) {
  RichTextEdit from;
  from.setTextCp936(cp936("链接 text"));
  from.setSelection(0, 2);
  CharAttributes link;
  link.color = QColor(3, 5, 250);
  link.style = CharAttributes::Underline;
  from.setCharAttributes(link, CharAttributes::ColorField | CharAttributes::StyleField);
  from.setSelection(0, 3);
  from.copy();
  ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("text/rtf"));

  RichTextEdit to;
  to.setTextCp936("[]");
  to.setSelection(1, 0);
  to.paste();
  EXPECT_EQ(to.textCp936(), cp936("[链接 ]"));
  EXPECT_EQ(to.charAttributesAt(1).color, QColor(3, 5, 250));
  EXPECT_EQ(to.charAttributesAt(1).style, CharAttributes::Underline);
  EXPECT_NE(to.charAttributesAt(3).color, QColor(3, 5, 250));

  from.setSelection(0, 9);
  from.cut();
  EXPECT_EQ(from.textCp936(), "");
  from.undo();
  EXPECT_EQ(from.textCp936(), cp936("链接 text"));

  // Plain clipboard text takes the format typing would use.
  auto* plain = new QMimeData;
  plain->setText(qs("纯"));
  QApplication::clipboard()->setMimeData(plain);
  to.setSelection(0, 0);
  CharAttributes red;
  red.color = QColor(255, 0, 0);
  to.setCharAttributes(red, CharAttributes::ColorField);
  to.paste();
  EXPECT_EQ(to.textCp936(), cp936("纯[链接 ]"));
  EXPECT_EQ(to.charAttributesAt(0).color, QColor(255, 0, 0));
}

TEST(RichTextEdit, WordWrapFollowsTheSetting) {
  RichTextEdit edit;
  edit.resize(120, 200);
  edit.show();
  edit.setTextCp936("a line long enough to wrap several times at this narrow width");
  QApplication::processEvents();
  edit.setWordWrap(false);
  EXPECT_FALSE(edit.wordWrap());
  EXPECT_EQ(edit.document()->begin().layout()->lineCount(), 1);
  edit.setWordWrap(true);
  QApplication::processEvents();
  EXPECT_TRUE(edit.wordWrap());
  EXPECT_GT(edit.document()->begin().layout()->lineCount(), 1);
}

TEST(RichTextEdit, PrintsTheWholeTextAsOneJob) {
  TempDir dir;
  RichTextEdit edit;
  std::string text;
  for (int i = 0; i < 200; ++i) text += cp936("打印测试 print test line\r\n");
  edit.setTextCp936(text);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  QString pdf = QString::fromStdString((dir / "out.pdf").string());
  printer.setOutputFileName(pdf);
  edit.printDocument(printer, qs("文书打印"));
  EXPECT_EQ(printer.docName(), qs("文书打印"));
  std::string bytes = test::readFile(dir / "out.pdf");
  ASSERT_GT(bytes.size(), 2000u);
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  std::size_t pages = 0;
  for (std::size_t at = bytes.find("/Type /Page\n"); at != std::string::npos;
       at = bytes.find("/Type /Page\n", at + 1)) {
    ++pages;
  }
  EXPECT_GT(pages, 1u);
}

}  // namespace
}  // namespace mzws::platform
