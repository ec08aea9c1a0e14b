// The text tools over a small book: clean-up of the shown entry, of all entries and of a
// branch, a branch to plain text, statistics, the number sum, the exports and printing.
#include "content/text_tools.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPrinter>

#include "content/editor_menu.h"
#include "content/text_extractor.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "rich_text_fixture.h"
#include "store/entry_data.h"
#include "store/text_export.h"
#include "text/cp936.h"
#include "text/text_count.h"

namespace mzws::test {
namespace {

using platform::Prompter;
using store::ContentKind;
using store::EntryData;
using store::EntryStore;

std::string cp(const char* utf8) { return text::cp936(utf8); }

class TextToolsTest : public RichTextTest {
 protected:
  TextToolsTest() {
    tools = std::make_unique<content::TextTools>(*session, *area, *engine, *rich);
    tools->setSelectionSource([this] { return selectedPosition; });
    QObject::connect(tools.get(), &content::TextTools::catalogCollapseRequested,
                     [this](int p) { collapsedAt << p; });
  }
  ~TextToolsTest() override { tools.reset(); }

  // A rich-text entry holding the text (its document and its text copy).
  int addRich(const char* utf8, int parent = -1) {
    const std::string t = cp(utf8);
    return addUnder(parent, EntryStore::prepareRichText(rtfOf(t), {}, t));
  }
  int addUnder(int parent, const store::PreparedContent& content) {
    if (parent < 0) return add(content);
    store::Catalog& c = book().catalog;
    const int p = c.insert(parent, static_cast<int>(c.node(parent).children.size()), cp("子目录"),
                           store::CatalogEntry::fresh());
    EntryStore::commit(book(), p, content);
    return p;
  }
  // The text of plain text as the editor stores it.
  std::string rtfOf(const std::string& cp936) {
    platform::RichTextEdit buffer;
    buffer.setTextCp936(cp936);
    return buffer.rtf();
  }
  // The entry's text as stored: its text copy, else its plain document.
  std::string stored(int p) {
    const EntryData d(book(), p);
    return d.hasTextCopy() ? d.textCopy() : d.document();
  }

  std::unique_ptr<content::TextTools> tools;
  int selectedPosition = -1;
  QList<int> collapsedAt;
};

TEST_F(TextToolsTest, CleanShownRewritesTheEditorTextByTheCleanUpPhases) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  } cases[] = {
      {"two Chinese lines join", "标题\r\n第一行\r\n第二行", "标题\r\n第一行第二行"},
      {"sentence end keeps one break", "标题\r\n句子。\r\n\r\n下一行", "标题\r\n句子。\r\n下一行"},
      {"ASCII word keeps one break", "标题\r\nword\r\n\r\nnext", "标题\r\nword\r\nnext"},
      {"space between Chinese vanishes", "标题\r\n中 文", "标题\r\n中文"},
      {"two ASCII spaces shrink", "标题\r\na  b", "标题\r\na b"},
      {"leading spaces keep the first", "  标题", " 标题"},
      {"no double-byte text", "word \r\nnext", "word next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->getdata(addPlain(c.before));
    ASSERT_FALSE(display().textChanged);
    prompter.answer(Prompter::Answer::Yes);
    tools->cleanShown();
    EXPECT_EQ(editor().textCp936(), cp(c.after));
    EXPECT_TRUE(display().textChanged);
    EXPECT_EQ(editor().selectionStart(), 0);
    EXPECT_EQ(editor().selectionLength(), 0);
  }
  ASSERT_FALSE(prompter.asked().isEmpty());
  EXPECT_EQ(prompter.asked().last().text, QStringLiteral("是否删除文档硬回车和空格？"));

  // Every character and paragraph format gives way to the software default.
  showRich("{\\rtf1\\ansi {\\fonttbl{\\f0 x;}}\\f0\\b\\fs48 bold\\par\\qc line\\par}");
  ASSERT_TRUE(editor().charAttributesAt(1).style & platform::CharAttributes::Bold);
  prompter.answer(Prompter::Answer::Yes);
  tools->cleanShown();
  EXPECT_EQ(editor().textCp936(), "bold\r\nline");
  EXPECT_FALSE(editor().charAttributesAt(1).style & platform::CharAttributes::Bold);
  editor().setSelection(6, 0);
  EXPECT_NE(editor().paragraphAttributes().align, platform::ParagraphAttributes::Align::Center);

  // No leaves the text alone.
  engine->getdata(addPlain("标题\r\n一\r\n二"));
  prompter.answer(Prompter::Answer::No);
  tools->cleanShown();
  EXPECT_EQ(editor().textCp936(), cp("标题\r\n一\r\n二"));
  EXPECT_FALSE(display().textChanged);
}

TEST_F(TextToolsTest, CleanAllStoresEveryTextEntryCleanedAndShowsTheFirst) {
  const int a = addRich("甲\r\n一行\r\n二行");
  const int child = addRich("丙\r\n五\r\n六", a);
  const int plain = addPlain("乙\r\n三\r\n四");
  const int picture = addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  const int empty = addEmpty();
  const store::CatalogEntry pictureBefore = book().catalog.entry(picture);
  engine->getdata(plain);
  book().state = 1;

  prompter.answer(Prompter::Answer::Yes);
  tools->cleanAll();
  EXPECT_EQ(prompter.asked().last().text, QStringLiteral("是否删除全部目录的文档硬回车和空格?"));
  EXPECT_EQ(stored(a), cp("甲\r\n一行二行"));
  EXPECT_EQ(stored(plain), cp("乙\r\n三四"));
  EXPECT_EQ(stored(child), cp("丙\r\n五六"));
  EXPECT_EQ(book().catalog.entry(picture).view(), pictureBefore.view());
  EXPECT_EQ(book().catalog.entry(empty).contentSize(), 0);
  EXPECT_EQ(book().state, 2);
  EXPECT_EQ(collapsedAt, QList<int>{0});
  EXPECT_EQ(book().currentEntry, 0);
  EXPECT_EQ(editor().textCp936(), cp("甲\r\n一行二行"));

  // No still collapses and shows the first entry, storing nothing.
  engine->getdata(child);
  const std::string before = stored(child);
  prompter.answer(Prompter::Answer::No);
  tools->cleanAll();
  EXPECT_EQ(collapsedAt, (QList<int>{0, 0}));
  EXPECT_EQ(book().currentEntry, 0);
  EXPECT_EQ(stored(child), before);
}

TEST_F(TextToolsTest, BranchCommandsTouchOnlyTheSelectedEntrysDescendants) {
  const int top = addRich("甲\r\n一\r\n二");
  const int first = addRich("乙\r\n三\r\n四", top);
  const int second = addRich("丙\r\n五\r\n六", top);
  const int after = addRich("丁\r\n七\r\n八");
  ASSERT_EQ(first, top + 1);
  ASSERT_EQ(second, top + 2);
  engine->getdata(after);

  selectedPosition = top;
  prompter.answer(Prompter::Answer::Yes);
  tools->cleanBranch();
  EXPECT_EQ(prompter.asked().last().text, QStringLiteral("是否删除当前目录下的文档硬回车和空格?"));
  EXPECT_EQ(stored(top), cp("甲\r\n一\r\n二"));
  EXPECT_EQ(stored(first), cp("乙\r\n三四"));
  EXPECT_EQ(stored(second), cp("丙\r\n五六"));
  EXPECT_EQ(stored(after), cp("丁\r\n七\r\n八"));
  EXPECT_EQ(collapsedAt, QList<int>{top});
  EXPECT_EQ(book().currentEntry, top);

  // An entry without sub-entries: nothing cleaned, the entry shown again.
  selectedPosition = after;
  prompter.answer(Prompter::Answer::Yes);
  tools->cleanBranch();
  EXPECT_EQ(stored(after), cp("丁\r\n七\r\n八"));
  EXPECT_EQ(collapsedAt, (QList<int>{top, after}));
  EXPECT_EQ(book().currentEntry, after);

  // To plain text: the descendants get the marker and lose their text copy.
  session->options().plainTextStorage = false;
  selectedPosition = top;
  prompter.answer(Prompter::Answer::Yes);
  tools->branchToPlainText();
  EXPECT_EQ(prompter.asked().last().text,
            QStringLiteral("是否将当前目录下的文本格式文档转换成纯文本格式?"));
  EXPECT_FALSE(session->options().plainTextStorage);
  EXPECT_FALSE(book().catalog.entry(top).plainTextMarker());
  EXPECT_TRUE(EntryData(book(), top).hasTextCopy());
  for (int p : {first, second}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(book().catalog.entry(p).plainTextMarker());
    EXPECT_FALSE(EntryData(book(), p).hasTextCopy());
    EXPECT_EQ(book().catalog.entry(p).linkSize(), 0);
  }
  EXPECT_EQ(EntryData(book(), first).document(), cp("乙\r\n三四"));
  EXPECT_FALSE(book().catalog.entry(after).plainTextMarker());
  EXPECT_EQ(book().currentEntry, top);
}

TEST_F(TextToolsTest, CharacterCountWalksDoubleByteCharactersWhole) {
  struct Case {
    std::string text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"ab", 2},
      {cp("中文"), 2},
      {cp("中\r\n文"), 3},
      {"\x81\x40", 1},      // a GBK character whose trail byte is below 0x80
      {"\x81\x40\r\n", 2},  // strsinglelen says 3 here
      {"\x81", 1},          // a lead byte at the end
      {"a\rb\nc", 5},       // lone CR and LF are characters of their own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(content::TextTools::characterCount(c.text), c.count);
  }
  EXPECT_NE(text::strsinglelen("\x81\x40\r\n"), 2u);
}

TEST_F(TextToolsTest, StatisticsCountTheShownTextAndEveryTextEntry) {
  EXPECT_EQ(tools->statisticsText(),
            QStringLiteral("当前文档字数大约：0\n当前文档行数：0\n文书总目录数：0\n文书总字数：0"));

  const int shown = addRich("中文ab\r\n第二行");  // 5 + 1 + 3
  addPlain("甲乙丙");                             // 3
  addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  addEmpty();
  addRich("丂", shown);  // GBK 81 40: its trail byte is below 0x80
  engine->getdata(shown);
  EXPECT_EQ(tools->statisticsText().toUtf8().toStdString(),
            QStringLiteral("当前文档字数大约：8\n当前文档行数：2\n文书总目录数：5\n文书总字数：12")
                .toUtf8()
                .toStdString());
  tools->statistics();
  EXPECT_EQ(prompter.asked().last().caption, QStringLiteral("提示"));
  EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("当前文档字数大约：8\n")));
}

TEST_F(TextToolsTest, NumberSumOfTheEditorSelection) {
  struct Case {
    const char* selection;
    const char* sum;
  } cases[] = {
      {"3-2", "5"}, {".5", "5"}, {"+.5", "0.5"}, {"1,234.5", "235.5"},
      {"--5", "5"}, {"", "0"},   {"１２", "0"},  {"价格 12.5 元，数量 3", "15.5"},
  };
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    engine->getdata(addPlain(c.selection));
    editor().selectAll();
    tools->numberSum();
    EXPECT_EQ(prompter.messages().last(),
              QStringLiteral("所选的数字总和为: ") + QString::fromUtf8(c.sum));
  }
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(TextToolsTest, NumberSumOfAWebSelectionAndOfACopiedOfficeSelection) {
  const int page = addWebPage("<html><body><p>1 2 3.5</p></body></html>");
  ASSERT_TRUE(showAndWait(page));
  ASSERT_FALSE(area->textInFront());
  bool selected = false;
  area->webView().runScript(QStringLiteral("document.execCommand('selectAll'); 1"),
                            [&](const QVariant&) { selected = true; });
  ASSERT_TRUE(waitFor([&] { return selected; }));
  const int before = prompter.messages().size();
  tools->numberSum();
  ASSERT_TRUE(waitFor([&] { return prompter.messages().size() > before; }));
  EXPECT_EQ(prompter.messages().last(), QStringLiteral("所选的数字总和为: 6.5"));

  display().currentPageFile = run() + "/doc1.doc";
  QApplication::clipboard()->clear();
  tools->numberSum();
  EXPECT_EQ(prompter.messages().last(),
            QStringLiteral("Word或Excel文件求和先选中要计算的数据,再按右键复制!"));
  QApplication::clipboard()->setText(QStringLiteral("10\t20\n30"));
  tools->numberSum();
  EXPECT_EQ(prompter.messages().last(),
            QStringLiteral("Word或Excel文档求和先选中要计算的数据,再按右键复制，再求和!\n"
                           "所选的数字总和为: 60"));
}

TEST_F(TextToolsTest, ExportsWriteTheEditorTextAllTextEntriesAndTheCatalog) {
  const int a = addRich("甲\r\n第一篇");
  addFile("p.jpg", jpegBytes(), ContentKind::JpegPicture);
  add(EntryStore::preparePlainText(cp("乙\r\n第二篇")),
      "很长的标题很长的标题很长的标题很长的标题很长的标题很长的标题");
  addRich("丙", a);
  engine->getdata(a);

  const QString txt = QString::fromStdString((dir / "shown.txt").string());
  const QString rtf = QString::fromStdString((dir / "shown.RTF").string());
  prompter.answerFile(txt);
  tools->exportShown();
  EXPECT_EQ(prompter.asked().last().caption, QStringLiteral("导出文档"));
  EXPECT_EQ(prompter.asked().last().text,
            QStringLiteral("文本文件(*.txt)|*.TXT|RTF文件(*.rtf)|*.RTF"));
  EXPECT_EQ(fileBytes(txt), editor().textCp936());
  prompter.answerFile(rtf);
  tools->exportShown();
  EXPECT_EQ(fileBytes(rtf), editor().rtf());

  const QString all = QString::fromStdString((dir / "all.txt").string());
  writeFile(all.toStdString(), "old contents that must go");
  prompter.answerFile(all);
  tools->exportAllText();
  EXPECT_EQ(prompter.asked().last().caption, QStringLiteral("导出文件"));
  EXPECT_EQ(fileBytes(all), store::TextExport(book()).allText());
  EXPECT_NE(fileBytes(all).find(cp("第二篇")), std::string::npos);

  const QString catalog = QString::fromStdString((dir / "catalog.txt").string());
  prompter.answerFile(catalog);
  tools->exportCatalog();
  EXPECT_EQ(prompter.asked().last().caption, QStringLiteral("导出目录"));
  EXPECT_EQ(fileBytes(catalog), store::TextExport(book()).catalogText());
}

TEST_F(TextToolsTest, ExportOfAllTextIsRefusedWithoutADialog) {
  tools->exportAllText();
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("没数据可导出!")});

  // A file that cannot be written: the system's reason, and nothing left behind.
  addRich("甲");
  const QString unwritable = QString::fromStdString((dir / "missing" / "all.txt").string());
  prompter.answerFile(unwritable);
  tools->exportAllText();
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_FALSE(prompter.messages().last().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(unwritable));

  book().isLocked = true;
  prompter.clear();
  tools->exportAllText();
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.messages(),
            QStringList{QStringLiteral("当前文件要处于可修改模式下才可导出文件!")});
}

TEST_F(TextToolsTest, PrintingWritesTheEditorTextToAPdfFile) {
  engine->getdata(addRich("甲\r\n打印的文字"));
  const QString pdf = QString::fromStdString((dir / "printed.pdf").string());
  QString jobTitle;
  bool answer = false;
  tools->setPrinterSetup([&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return answer;
  });
  tools->print();  // cancelled
  EXPECT_FALSE(QFileInfo::exists(pdf));

  answer = true;
  for (auto command : {&content::TextTools::print, &content::TextTools::printEditor}) {
    QFile::remove(pdf);
    (tools.get()->*command)();
    EXPECT_EQ(fileBytes(pdf).substr(0, 5), "%PDF-");
  }

  // With the web pane in front the main menu's command prints the page.
  QFile::remove(pdf);
  ASSERT_TRUE(showAndWait(addWebPage("<html><body><p>网页</p></body></html>")));
  ASSERT_FALSE(area->textInFront());
  tools->print();
  EXPECT_TRUE(waitFor([&] { return fileBytes(pdf).substr(0, 5) == "%PDF-"; }));
}

TEST_F(TextToolsTest, EditorMenuItemsFollowTheirRules) {
  tools->addEditorMenuItems();
  content::EditorMenu& menu = rich->editorMenu();
  const QString exportItem = QStringLiteral("导出文档(&O)"), print = QStringLiteral("打印(&P)"),
                tidy = QStringLiteral("文档整理(&Z)");
  struct Case {
    const char* name;
    content::MenuState state;
    bool exported, printed, tidied;
  } cases[] = {
      {"editing", {.editing = true}, true, true, true},
      {"reading, copy allowed", {.copyAllowed = true, .readOnly = true}, true, true, false},
      {"reading, no copy", {.readOnly = true}, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menu.update(c.state);
    const QStringList shown = menu.shownItems();
    EXPECT_EQ(shown.contains(exportItem), c.exported);
    EXPECT_EQ(shown.contains(print), c.printed);
    EXPECT_EQ(shown.contains(tidy), c.tidied);
  }
}

}  // namespace
}  // namespace mzws::test
