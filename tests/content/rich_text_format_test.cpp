// The editor's formatting: tool bar styles, font and colour dialogs, the paragraph dialog
// "间距设置", picture import, word wrap and paste.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>

#include "content/paragraph_dialog.h"
#include "content/picture_import.h"
#include "rich_text_fixture.h"
#include "store/entry_data.h"
#include "text/bytes.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

using content::ParagraphValues;
using platform::CharAttributes;
using platform::ParagraphAttributes;
using R = store::TextFormatRecord;

const char* const kRtf =
    "{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0 x;}}\\f0 hello {\\i bold}\\par second\\par}";

void press(QWidget& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(&w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(&w, &up);
}

TEST(ParagraphValuesTest, ConvertBetweenTheBoxesAndTheControl) {
  struct Case {
    double start, offset, right, before, after, raise;
    ParagraphValues values;
  } cases[] = {
      {0, 0, 0, 0, 1, 1, {0, 0, 0, 0, 1, 1}},
      // A first line indented 20 beyond a left indent of 10.
      {30, -20, 5, 3, 4, 2, {20, 10, 5, 3, 4, 2}},
      // A hanging first line.
      {0, 10, 0, 0, 0, 0, {-10, 10, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ParagraphAttributes a;
    a.startIndent = c.start;
    a.offset = c.offset;
    a.rightIndent = c.right;
    a.spaceBefore = c.before;
    a.spaceAfter = c.after;
    EXPECT_EQ(ParagraphValues::fromAttributes(a, c.raise), c.values);
    const ParagraphAttributes back = c.values.toAttributes();
    EXPECT_EQ(back.startIndent, c.start);
    EXPECT_EQ(back.offset, c.offset);
    EXPECT_EQ(back.rightIndent, c.right);
    EXPECT_EQ(back.spaceBefore, c.before);
    EXPECT_EQ(back.spaceAfter, c.after);
  }
  const int expected[] = {0, 1, 2, 3, 3, 3};
  const int values[] = {0, 1, 2, 3, 99, -1};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(content::ParagraphDialog::spacingIndex(values[i]), expected[i]);
}

class ParagraphDialogTest : public RichTextTest {
 protected:
  // Shows a text whose first paragraph has known values and opens the dialog on it.
  content::ParagraphDialog& open() {
    showRich(kRtf);
    editor().setSelection(0, 5);
    ParagraphAttributes a;
    a.startIndent = 30;
    a.offset = -20;
    a.rightIndent = 5;
    a.spaceBefore = 3;
    a.spaceAfter = 4;
    editor().setParagraphAttributes(
        a, ParagraphAttributes::AllFields & ~ParagraphAttributes::AlignField);
    CharAttributes raise;
    raise.offsetPoints = 2;
    editor().setCharAttributes(raise, CharAttributes::OffsetField);
    rich->paragraphDialog();
    return *rich->paragraphWindow();
  }
  QStringList boxes(content::ParagraphDialog& d) {
    QStringList out;
    for (int i = 0; i < 6; ++i) out << d.box(i).text();
    return out;
  }
};

TEST_F(ParagraphDialogTest, OpensOnTheSelectionsValues) {
  content::ParagraphDialog& d = open();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.windowTitle(), QStringLiteral("间距设置"));
  EXPECT_EQ(d.palette().color(QPalette::Window), QColor(180, 220, 160));
  EXPECT_EQ(boxes(d), (QStringList{"20", "10", "5", "3", "4", "2"}));
  EXPECT_EQ(d.spacingList().currentText(), QStringLiteral("2倍行距"));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.box(i).maxLength(), 2);
  d.close();
}

TEST_F(ParagraphDialogTest, OkAppliesTheValuesAndEmptyBoxesCountAsZero) {
  content::ParagraphDialog& d = open();
  editor().selectAll();
  d.box(0).clear();
  d.box(1).setText("15");
  d.box(2).setText("7");
  d.box(3).clear();
  d.box(4).setText("9");
  d.box(5).setText("6");
  d.okButton().click();
  EXPECT_FALSE(d.isVisible());
  for (int position : {0, 12}) {
    editor().setSelection(position, 1);
    const ParagraphAttributes a = editor().paragraphAttributes();
    EXPECT_EQ(a.startIndent, 15);
    EXPECT_EQ(a.offset, 0);
    EXPECT_EQ(a.rightIndent, 7);
    EXPECT_EQ(a.spaceBefore, 0);
    EXPECT_EQ(a.spaceAfter, 9);
    // The line-spacing value raises the characters; the line spacing itself stays single.
    EXPECT_EQ(editor().charAttributes().offsetPoints, 6);
    EXPECT_EQ(editor().document()->findBlock(position).blockFormat().lineHeightType(),
              QTextBlockFormat::SingleHeight);
  }
  EXPECT_TRUE(display().textChanged);
}

TEST_F(ParagraphDialogTest, CancelLeavesTheSelectionAlone) {
  content::ParagraphDialog& d = open();
  const std::string before = editor().rtf();
  d.box(1).setText("40");
  d.box(5).setText("9");
  d.cancelButton().click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(editor().rtf(), before);
}

TEST_F(ParagraphDialogTest, DefaultsGoToTheSoftwareAndTheBookAndTheDialogStays) {
  content::ParagraphDialog& d = open();
  int written = 0;
  QObject::connect(session.get(), &session::Session::softwareDefaultsChanged, [&] { ++written; });
  d.box(0).setText("8");
  d.box(1).setText("2");
  d.box(2).setText("1");
  d.box(3).setText("");
  d.box(4).setText("5");
  d.box(5).setText("12");
  d.defaultsButton().click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(written, 1);
  // start = first + left, offset = -first, right, before, after, line-spacing value
  const std::int32_t expected[6] = {10, -8, 1, 0, 5, 12};
  for (const R* record : {&session->options().textFormat, &book().textFormat})
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record->i32(R::kPara + 4 * i), expected[i]) << i;
  d.close();
}

TEST_F(ParagraphDialogTest, BoxesTakeDigitsOnlyAndTheListFillsTheValue) {
  content::ParagraphDialog& d = open();
  QLineEdit& box = d.box(0);
  box.clear();
  press(box, Qt::Key_A, Qt::NoModifier, "a");
  press(box, Qt::Key_Minus, Qt::NoModifier, "-");
  press(box, Qt::Key_7, Qt::NoModifier, "7");
  press(box, Qt::Key_5, Qt::KeypadModifier, "5");
  press(box, Qt::Key_9, Qt::NoModifier, "9");  // a third character does not fit
  EXPECT_EQ(box.text(), "75");
  press(box, Qt::Key_Backspace);
  EXPECT_EQ(box.text(), "7");
  EXPECT_FALSE(box.isReadOnly());

  for (int index : {0, 1, 2}) {
    emit d.spacingList().activated(index);
    EXPECT_EQ(d.box(5).text(), QString::number(index));
  }
  emit d.spacingList().activated(3);
  EXPECT_EQ(d.focusWidget(), &d.box(5));
  d.close();
}

TEST_F(ParagraphDialogTest, ClosesWhenItLosesTheFocus) {
  content::ParagraphDialog& d = open();
  d.activateWindow();
  if (!waitFor([&] { return d.isActiveWindow(); }, 2000)) GTEST_SKIP() << "no window activation";
  QWidget other;
  other.show();
  other.activateWindow();
  EXPECT_TRUE(waitFor([&] { return !d.isVisible(); }, 2000));
}

// Fonts, colours and styles ----------------------------------------------------------------

TEST(LinkColourTest, LinkColoursCannotBeGivenToText) {
  struct Case {
    QColor chosen, given;
  } cases[] = {
      {QColor(2, 3, 253), QColor(0, 0, 253)}, {QColor(3, 3, 253), QColor(0, 0, 253)},
      {QColor(3, 4, 252), QColor(0, 0, 253)}, {QColor(3, 5, 250), QColor(0, 0, 253)},
      {QColor(3, 5, 251), QColor(3, 5, 251)}, {QColor(0, 0, 255), QColor(0, 0, 255)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(content::RichTextContent::textColourFor(c.chosen), c.given)
        << c.chosen.name().toStdString();
}

TEST_F(RichTextTest, TheColourDialogColoursTheSelection) {
  showRich(kRtf);
  editor().setSelection(0, 5);
  chooser.colour = QColor(3, 4, 252);
  rich->colourDialog();
  EXPECT_EQ(chooser.colourShown, QColor(0, 0, 0));
  EXPECT_EQ(editor().charAttributesAt(2).color, QColor(0, 0, 253));
  EXPECT_NE(editor().charAttributesAt(7).color, QColor(0, 0, 253));
  chooser.colour.reset();
  rich->colourDialog();
  EXPECT_EQ(editor().charAttributesAt(2).color, QColor(0, 0, 253));
}

TEST_F(RichTextTest, TheFontDialogStylesTheSelection) {
  showRich(kRtf);
  editor().setSelection(0, 5);
  content::FontChoice choice;
  choice.attributes.faceName = text::cp936("黑体");
  choice.attributes.sizePoints = 16;
  choice.attributes.style = CharAttributes::Bold;
  choice.attributes.color = QColor(200, 0, 0);
  choice.colourChosen = true;
  chooser.font = choice;
  rich->fontDialog();
  EXPECT_TRUE(chooser.colourPreset);
  EXPECT_EQ(chooser.fontPreset.faceName, "x");
  const CharAttributes styled = editor().charAttributesAt(1);
  EXPECT_EQ(styled.faceName, text::cp936("黑体"));
  EXPECT_EQ(styled.sizePoints, 16);
  EXPECT_EQ(styled.style, CharAttributes::Bold);
  EXPECT_EQ(styled.color, QColor(200, 0, 0));
  EXPECT_EQ(editor().charAttributesAt(8).style, CharAttributes::Italic);
  EXPECT_EQ(editor().selectionLength(), 5);
}

TEST_F(RichTextTest, AReaderRestylesTheWholeTextWithoutStoringIt) {
  showRich(kRtf);
  book().isLocked = true;
  editor().setReadOnly(true);
  editor().setSelection(3, 0);
  content::FontChoice choice;
  choice.attributes.faceName = "x";
  choice.attributes.sizePoints = 20;
  chooser.font = choice;  // no colour chosen
  rich->fontDialog();
  EXPECT_FALSE(chooser.colourPreset);
  for (int position : {0, 8, 14}) {
    EXPECT_EQ(editor().charAttributesAt(position).sizePoints, 20);
    EXPECT_EQ(editor().charAttributesAt(position).color, QColor(0, 0, 0));
  }
  EXPECT_EQ(editor().selectionStart(), 3);
  EXPECT_EQ(editor().selectionLength(), 0);
  EXPECT_FALSE(display().textChanged);
  EXPECT_FALSE(rich->hasUnsavedEdits());
}

TEST_F(RichTextTest, StyleButtonsFlipOneBitOfTheSelection) {
  showRich(kRtf);
  editor().setSelection(4, 4);  // "o bo": plain, then italic
  rich->flipStyle(CharAttributes::Bold);
  EXPECT_EQ(editor().charAttributesAt(4).style, CharAttributes::Bold);
  EXPECT_EQ(editor().charAttributesAt(7).style, CharAttributes::Bold | CharAttributes::Italic);
  rich->flipStyle(CharAttributes::Bold);
  EXPECT_EQ(editor().charAttributesAt(4).style, 0);
  EXPECT_EQ(editor().charAttributesAt(7).style, CharAttributes::Italic);
  rich->flipStyle(CharAttributes::Underline);
  EXPECT_EQ(editor().charAttributesAt(4).style, CharAttributes::Underline);
  rich->align(ParagraphAttributes::Align::Center);
  EXPECT_EQ(editor().paragraphAttributes().align, ParagraphAttributes::Align::Center);

  // Neither acts on a read-only editor or behind the web pane.
  editor().setReadOnly(true);
  rich->flipStyle(CharAttributes::Bold);
  rich->align(ParagraphAttributes::Align::Right);
  editor().setReadOnly(false);
  area->bringWebForward();
  rich->flipStyle(CharAttributes::Bold);
  area->bringTextForward();
  EXPECT_EQ(editor().charAttributesAt(4).style, CharAttributes::Underline);
  EXPECT_EQ(editor().paragraphAttributes().align, ParagraphAttributes::Align::Center);
}

TEST_F(RichTextTest, PasteGivesPlainTextTheSoftwareDefault) {
  const int p = showRich("{\\rtf1 }");
  (void)p;
  editor().clear();
  session->options().textFormat.setI32(R::kSize, 20);
  session->options().textFormat.setI32(R::kPara + 20, 2);
  QApplication::clipboard()->setText(QStringLiteral("粘贴"));
  rich->paste();
  EXPECT_EQ(editor().toPlainText(), QStringLiteral("粘贴"));
  const CharAttributes pasted = editor().charAttributesAt(0);
  EXPECT_EQ(pasted.sizePoints, 20);
  EXPECT_EQ(pasted.faceName, text::cp936("宋体"));
  EXPECT_EQ(pasted.offsetPoints, 2);
  EXPECT_EQ(editor().paragraphAttributes().spaceAfter, 1);
}

// Pictures and word wrap -------------------------------------------------------------------

TEST(PictureImportTest, WritesTheBitmapAsUpperCaseHexHeaderFirst) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(0x11, 0x22, 0xAB));
  const std::string hex = content::PictureImport::dibHex(image);
  // BITMAPINFOHEADER: size 40, width 3, height 2, one plane, 24 bits, rows of 12 bytes.
  EXPECT_EQ(hex.substr(0, 32), "28000000030000000200000001001800");
  EXPECT_EQ(hex.size(), 2u * (40 + 2 * 12));
  EXPECT_EQ(hex.substr(80, 18), "AB2211AB2211AB2211");  // blue, green, red
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  const std::string rtf = content::PictureImport::rtf(image);
  EXPECT_EQ(rtf, "{\\rtf1 {\\pict\\dibitmap " + hex + " }}");
}

TEST_F(RichTextTest, AnImportedPictureTakesThePlaceOfTheSelection) {
  const auto picture = dir / "p.jpg";
  writeFile(picture, jpegBytes());
  const int p = showRich(kRtf);
  editor().setSelection(2, 3);  // "llo"
  prompter.answerFile(QString::fromStdString(picture.string()));
  rich->importPicture();
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].caption, QStringLiteral("导入图片"));
  EXPECT_EQ(prompter.asked()[0].text, content::PictureImport::filter());
  EXPECT_EQ(editor().toPlainText().left(4),
            QStringLiteral("he") + QChar::ObjectReplacementCharacter + " ");
  EXPECT_EQ(editor().selectionStart(), 3);
  EXPECT_EQ(editor().selectionLength(), 0);

  rich->savedata(p);
  EXPECT_TRUE(text::containsBytes(store::EntryData(book(), p).document(), "\\pict"));

  // Something that is no picture changes nothing.
  const auto notPicture = dir / "n.jpg";
  writeFile(notPicture, "not a picture");
  EXPECT_FALSE(rich->insertPicture(QString::fromStdString(notPicture.string())));
  EXPECT_EQ(editor().toPlainText().left(4),
            QStringLiteral("he") + QChar::ObjectReplacementCharacter + " ");
}

TEST_F(RichTextTest, WordWrapFlipsTheEntrysDigitWithoutChangingTheBook) {
  struct Case {
    std::uint8_t before;
    bool wrapsAfter;
    std::uint8_t after;
  } cases[] = {{0, false, 10}, {10, true, 0}, {1, false, 11}, {11, true, 1}};
  for (const Case& c : cases) {
    const int p = showRich(kRtf);
    book().catalog.entry(p).setMusicStoreWrap(c.before);
    engine->getdata(p);
    book().state = 1;
    EXPECT_EQ(rich->wordWrapTicked(), c.before < 10);
    rich->toggleWordWrap();
    EXPECT_EQ(rich->wordWrapTicked(), c.wrapsAfter);
    EXPECT_EQ(editor().wordWrap(), c.wrapsAfter);
    EXPECT_EQ(book().catalog.entry(p).musicStoreWrap(), c.after);
    EXPECT_EQ(book().state, 1);
  }
}

}  // namespace
}  // namespace mzws::test
