// Storing the text pane and the web pane into entries, the text-changed mark, find, and the
// editor's context menu and copy protection.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "content/editor_menu.h"
#include "content/find_dialog.h"
#include "content/text_finder.h"
#include "platform/rich_text_edit.h"
#include "rich_text_fixture.h"
#include "session/deferred_notice.h"
#include "store/entry_data.h"
#include "text/bytes.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

using store::ContentKind;
using store::EntryData;
using store::EntryStore;

const char* const kRtf =
    "{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0 x;}}\\f0 hello \\b bold\\b0\\par}";

std::uint8_t kindOf(ContentKind k) { return static_cast<std::uint8_t>(k); }

TEST_F(RichTextTest, SavedataStoresTheTextWithItsLinkTableAndTextCopyOrAsPlainText) {
  struct Case {
    const char* name;
    bool plainStorage;
    const char* typed;     // appended to the shown text; nullptr empties the editor
    const char* links;     // the link buffer's text
    const char* document;  // the stored document begins with this
    const char* textCopy;
    const char* linkTable;
  } cases[] = {
      {"rich", false, "世界", "链接1\r\n链接2", "{\\rtf", "hello bold世界", "链接1\r\n链接2"},
      {"rich without links", false, "!", "", "{\\rtf", "hello bold!", ""},
      {"plain", true, "世界", "链接1", "hello bold世界", "", ""},
      {"empty rich", false, nullptr, "链接1", "{\\rtf", "", ""},
      {"empty plain", true, nullptr, "链接1", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session->options().plainTextStorage = c.plainStorage;
    const int p = showRich(kRtf);
    book().state = 1;
    engine->linkBuffer().setTextCp936(text::cp936(c.links));
    editor().moveCursor(QTextCursor::End);
    if (c.typed) {
      type(c.typed);
    } else {
      editor().clear();
    }
    ASSERT_TRUE(display().textChanged);
    int stateSignals = 0;
    auto counter = QObject::connect(session.get(), &session::Session::bookStateChanged,
                                    [&] { ++stateSignals; });
    rich->savedata(p);
    QObject::disconnect(counter);

    EXPECT_FALSE(display().textChanged);
    EXPECT_EQ(book().state, 2);
    EXPECT_EQ(stateSignals, 1);
    const EntryData data(book(), p);
    const store::CatalogEntry& e = data.entry();
    EXPECT_EQ(e.kind(), 0);
    EXPECT_EQ(e.contentStore(), 1);
    EXPECT_EQ(e.plainTextMarker(), c.plainStorage);
    EXPECT_EQ(data.document().rfind(text::cp936(c.document), 0), 0u) << data.document();
    EXPECT_EQ(data.textCopy(), text::cp936(c.textCopy));
    EXPECT_EQ(e.plainTextSize() > 0, *c.textCopy != '\0');
    EXPECT_EQ(data.linkTable(), text::cp936(c.linkTable));
    if (!c.typed) {
      EXPECT_TRUE(engine->linkBuffer().document()->isEmpty());
    }
  }
}

TEST_F(RichTextTest, StoredTextShowsAgainAsItWasWritten) {
  const int rtfEntry = showRich(kRtf);
  editor().setSelection(6, 4);
  rich->flipStyle(platform::CharAttributes::Italic);
  rich->savedata(rtfEntry);

  session->options().plainTextStorage = true;
  book().textFormat.setI32(store::TextFormatRecord::kSize, 20);
  const int plainEntry = showRich(kRtf);
  type("x");
  rich->savedata(plainEntry);

  engine->getdata(rtfEntry);
  EXPECT_EQ(editor().toPlainText().trimmed(), "hello bold");
  editor().setSelection(7, 1);
  EXPECT_EQ(editor().charAttributes().style,
            platform::CharAttributes::Bold | platform::CharAttributes::Italic);

  // Plain storage drops the formatting; the book's default format comes back instead.
  engine->getdata(plainEntry);
  EXPECT_EQ(editor().toPlainText().trimmed(), "xhello bold");
  editor().setSelection(7, 1);
  EXPECT_EQ(editor().charAttributes().style, 0);
  EXPECT_EQ(editor().charAttributes().sizePoints, 20);
}

TEST_F(RichTextTest, TextOutsideTheCodePageIsStoredWholeEvenWithPlainStorage) {
  // Korean, an emoji (a surrogate pair) and a character of CJK Extension B.
  const QString typed = QString::fromUtf8("한국어 😀 𠀀 中文");
  book().textFormat.setI32(store::TextFormatRecord::kSize, 20);
  for (const bool plainStorage : {true, false}) {
    SCOPED_TRACE(plainStorage);
    session->options().plainTextStorage = plainStorage;
    const int p = showRich(kRtf);
    editor().clear();
    editor().insertPlainText(typed);
    rich->savedata(p);
    const EntryData data(book(), p);
    EXPECT_FALSE(data.entry().plainTextMarker());
    EXPECT_EQ(data.document().rfind("{\\rtf", 0), 0u);
    // The text copy keeps what the code page has.
    EXPECT_EQ(data.textCopy(), text::cp936("??? ? ? 中文"));

    engine->getdata(addPlain("another"));
    engine->getdata(p);
    EXPECT_EQ(editor().toPlainText(), typed);
    // Stored without its formatting, the text shows in the book's format as plain text does.
    editor().setSelection(1, 1);
    if (plainStorage) {
      EXPECT_EQ(editor().charAttributes().sizePoints, 20);
    }
  }
  // Text the code page holds stays plain text.
  session->options().plainTextStorage = true;
  const int p = showRich(kRtf);
  type("中");
  rich->savedata(p);
  EXPECT_TRUE(EntryData(book(), p).entry().plainTextMarker());
}

TEST_F(RichTextTest, SavedataStoresNothingWithoutAChangeOrACatalog) {
  rich->savedata(0);  // empty catalog
  EXPECT_EQ(book().storeEnd(store::Store::Content), 0);

  const int p = showRich(kRtf);
  const std::int64_t end = book().storeEnd(store::Store::Content);
  const std::int32_t offset = book().catalog.entry(p).contentOffset();
  rich->savedata(p);
  EXPECT_EQ(book().storeEnd(store::Store::Content), end);
  EXPECT_EQ(book().catalog.entry(p).contentOffset(), offset);
}

TEST_F(RichTextTest, TheWebPaneStoresItsPageAFileOrAnEmptyArchive) {
  const auto page = dir / "site" / "page.htm";
  writeFile(page, "<html><body><img src=\"page.files/pic.jpg\">page</body></html>");
  writeFile(dir / "site" / "page.files" / "pic.jpg", jpegBytes());
  const auto pdf = dir / "doc.pdf";
  writeFile(pdf, pdfBytes());

  struct Case {
    const char* name;
    QString pageFile;
    ContentKind kind;
  } cases[] = {
      {"page", QString::fromStdString(page.string()), ContentKind::WebPage},
      {"file", QString::fromStdString(pdf.string()), ContentKind::PdfDocument},
      {"none", QString(), ContentKind::WebArchive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int p = showRich(kRtf);
    EntryStore::commit(book(), p, EntryStore::prepareRichText(kRtf, "links"));
    book().state = 1;
    area->bringWebForward();
    display().view = session::View::Web;
    display().currentPageFile = c.pageFile;
    const std::int64_t end = book().storeEnd(store::Store::Content);
    rich->savedata(p);

    const EntryData data(book(), p);
    EXPECT_EQ(data.entry().kind(), kindOf(c.kind));
    EXPECT_EQ(data.entry().linkOffset(), 0);
    EXPECT_EQ(data.entry().contentOffset(), end + 1);
    EXPECT_EQ(book().state, 2);
    switch (c.kind) {
      case ContentKind::WebPage: {
        const auto shown = data.extractWebPage(dir / "out");
        EXPECT_EQ(readFile(shown), readFile(page));
        EXPECT_EQ(readFile(shown.parent_path() / "page.files" / "pic.jpg"), jpegBytes());
        break;
      }
      case ContentKind::PdfDocument:
        EXPECT_EQ(data.document(), pdfBytes());
        break;
      default:
        EXPECT_EQ(data.entry().contentSize(), 0);
        break;
    }
    area->bringTextForward();
    display().view = session::View::Text;
  }
}

TEST_F(RichTextTest, AFailedStoreKeepsTheTextAndTheMark) {
  const int p = showRich(kRtf);
  type("更多");
  std::filesystem::remove(session->work().storePath(store::Store::Content));
  const std::int32_t offset = book().catalog.entry(p).contentOffset();
  rich->savedata(p);
  EXPECT_TRUE(display().textChanged);
  EXPECT_TRUE(editor().toPlainText().contains(QStringLiteral("更多")));
  EXPECT_EQ(book().catalog.entry(p).contentOffset(), offset);
  ASSERT_TRUE(waitFor([&] { return !prompter.messages().isEmpty(); }, 3000));
  EXPECT_EQ(prompter.messages(),
            QStringList{QStringLiteral("保存数据出错，可能是数据文件被删除！")});
}

TEST_F(RichTextTest, TheMarkFollowsTheWritableEditor) {
  const int text = showRich(kRtf);
  EXPECT_FALSE(display().textChanged);
  EXPECT_FALSE(rich->hasUnsavedEdits());
  type("a");
  EXPECT_TRUE(display().textChanged);
  EXPECT_TRUE(rich->hasUnsavedEdits());
  engine->getdata(text);  // showing clears it
  EXPECT_FALSE(display().textChanged);

  // Changes of a read-only editor are no edits.
  editor().setReadOnly(true);
  editor().setSelection(0, 5);
  rich->fontDialog();
  editor().selectAll();
  editor().setCharAttributes(platform::CharAttributes{{}, platform::CharAttributes::Bold},
                             platform::CharAttributes::StyleField);
  EXPECT_FALSE(display().textChanged);
  editor().setReadOnly(false);

  // Entries launched outside the editor never count.
  const int program = add(EntryStore::prepareRichText(kRtf));
  book().catalog.entry(program).setKind(ContentKind::ProgramFile);
  book().currentEntry = program;
  type("b");
  EXPECT_TRUE(display().textChanged);
  EXPECT_FALSE(rich->hasUnsavedEdits());
  book().currentEntry = text;
  EXPECT_TRUE(rich->hasUnsavedEdits());
  editor().setReadOnly(true);
  EXPECT_FALSE(rich->hasUnsavedEdits());
  editor().setReadOnly(false);

  // Pending edits are the text's, so they are stored from the text pane even when the web
  // pane was brought forward.
  area->bringWebForward();
  display().view = session::View::Web;
  rich->storePendingEdits();
  EXPECT_TRUE(area->textInFront());
  EXPECT_FALSE(display().textChanged);
  EXPECT_EQ(EntryData(book(), text).entry().kind(), 0);
  EXPECT_TRUE(text::containsBytes(EntryData(book(), text).textCopy(), "b"));
}

TEST_F(RichTextTest, ConfirmingStoresChangedTextAndDropsTheMarkOfOtherPanes) {
  const int p = showRich(kRtf);
  rich->confirmEdits();
  EXPECT_EQ(book().catalog.entry(p).plainTextSize(), 0);  // nothing changed: nothing stored
  type("z");
  rich->confirmEdits();
  EXPECT_FALSE(display().textChanged);
  EXPECT_EQ(EntryData(book(), p).textCopy(), "zhello bold");

  // A page entry shown in the web pane: the mark is dropped and nothing is stored.
  const int page = addWebPage("<html><body>page</body></html>");
  book().currentEntry = page;
  area->bringWebForward();
  display().textChanged = true;
  const std::int64_t end = book().storeEnd(store::Store::Content);
  rich->confirmEdits();
  EXPECT_FALSE(display().textChanged);
  EXPECT_EQ(book().storeEnd(store::Store::Content), end);
}

TEST(TextFinderTest, SearchesForwardFromTheLastMatchAndStartsOverAfterTheEnd) {
  struct Step {
    bool hasSelection;
    std::optional<int> start;  // in characters; nothing: "查找结束!"
  };
  struct Case {
    const char* text;
    const char* find;
    std::vector<Step> steps;
  } cases[] = {
      // Overlapping matches are each found; the next search starts at the last byte.
      {"aaa", "aa", {{false, 0}, {true, 1}, {true, std::nullopt}, {false, 0}}},
      {"中文abc中文ABC", "aBc", {{false, 2}, {true, 7}, {true, std::nullopt}}},
      {"一\r\n二x", "x", {{false, 3}}},
      // The trail byte of "癮" is 'a', which is no match.
      {"癮a", "A", {{false, 1}, {true, std::nullopt}}},
      // A one-byte find text moves on to the next occurrence.
      {"xyx", "X", {{false, 0}, {true, 2}, {true, std::nullopt}, {false, 0}}},
      {"abc", "", {{false, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    content::TextFinder finder;
    const std::string text = text::cp936(c.text), find = text::cp936(c.find);
    for (const Step& s : c.steps) {
      const auto match = finder.next(text, find, s.hasSelection);
      ASSERT_EQ(match.has_value(), s.start.has_value());
      if (match) {
        EXPECT_EQ(match->start, *s.start);
      }
      if (!match) {
        EXPECT_EQ(finder.matchOffset(), 0u);
      }
    }
  }
}

TEST(TextFinderTest, PresetsTakeWholeCharactersOfTheFirstTwentyBytes) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"short", "short"},
      {"0123456789abcdefghijKLMN", "0123456789abcdefghij"},
      {"0123456789abcdefghi中文", "0123456789abcdefghi"},
      {"一二三四五六七八九十百千", "一二三四五六七八九十"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(content::TextFinder::leadingBytes(text::cp936(c.text), 20), text::cp936(c.expected));
}

TEST_F(RichTextTest, FindSelectsEachMatchAndSaysWhenItIsDone) {
  showRich("{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0 x;}}\\f0 aaa\\par {\\b \\'d6\\'d0}aa\\par}");
  editor().setSelection(0, 0);
  struct Step {
    int start, length;
  } steps[] = {{0, 2}, {1, 2}, {5, 2}, {5, 0}, {0, 2}};
  for (const Step& s : steps) {
    const bool found = rich->findNext(QStringLiteral("AA"));
    EXPECT_EQ(found, s.length > 0);
    EXPECT_EQ(editor().selectionStart(), s.start);
    EXPECT_EQ(editor().selectionLength(), s.length);
  }
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("查找结束!")});
}

TEST_F(RichTextTest, TheFindDialogOpensWithTheSelectionAndSearchesTheEditor) {
  showRich(
      "{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0 x;}}\\f0 "
      "\\'d6\\'d0\\'ce\\'c4 one two \\'d6\\'d0\\'ce\\'c4\\par}");
  editor().setSelection(0, 2);
  rich->find();
  content::FindDialog* dialog = rich->findWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findText(), QStringLiteral("中文"));
  dialog->nextButton().click();
  EXPECT_EQ(editor().selectionStart(), 11);
  dialog->nextButton().click();
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("查找结束!")});
  dialog->close();
}

// Copy protection --------------------------------------------------------------------------

struct MenuCase {
  const char* name;
  bool locked;
  store::OpenMode mode;
  int bookNoCopy;
  bool entryNoCopy;
  bool fontSettings;
  QStringList shown;
  QStringList disabled;
};

TEST_F(RichTextTest, TheContextMenuFollowsTheLockAndTheCopyPermission) {
  const QStringList all = {"字体颜色(&L)", "剪切(&T)", "复制(&C)",     "粘贴(&P)",   "撤消(&U)",
                           "恢复(&R)",     "全选(&A)", "导入图片(&T)", "插入表格..."};
  const QStringList copying = {"剪切(&T)", "复制(&C)", "粘贴(&P)", "全选(&A)"};
  const QString modify = QStringLiteral("输入修改密码(&I)");
  using store::OpenMode;
  const MenuCase cases[] = {
      {"writable", false, OpenMode::Normal, 1, false, false, all, {}},
      {"writable, no copy", false, OpenMode::Normal, 2, true, false, all, {}},
      {"read-only mode, copy allowed",
       true,
       OpenMode::ReadOnly,
       1,
       false,
       false,
       copying,
       {"剪切(&T)", "粘贴(&P)"}},
      {"read-only mode, book forbids copying", true, OpenMode::ReadOnly, 2, false, false, {}, {}},
      {"browse mode, entry forbids copying", true, OpenMode::Browse, 1, true, false, {}, {}},
      {"modify lock, no copy", true, OpenMode::Normal, 2, false, false, {modify}, {}},
      {"modify lock, copy allowed",
       true,
       OpenMode::Normal,
       1,
       false,
       false,
       copying + QStringList{modify},
       {"剪切(&T)", "粘贴(&P)"}},
      {"browse mode, no copy, font settings",
       true,
       OpenMode::Browse,
       2,
       false,
       true,
       {"字体设置(&F)"},
       {}},
  };
  // Other features add their items by rule, as the main window does with this one.
  QAction modifyItem(modify);
  rich->editorMenu().addItem(&modifyItem, content::MenuRule::ModifyPassword);
  const int p = showRich(kRtf);
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    book().isLocked = c.locked;
    book().openMode = c.mode;
    book().noCopy = c.bookNoCopy;
    book().catalog.entry(p).setNoCopy(c.entryNoCopy);
    book().settings.setU8(store::SettingsBlock::kShowFontBrowse, c.fontSettings ? 1 : 0);
    editor().setReadOnly(c.locked);
    rich->updateEditorMenu();
    EXPECT_EQ(rich->editorMenu().shownItems(), c.shown);
    QStringList disabled;
    for (QAction* a : rich->editorMenu().actions())
      if (a->isVisible() && !a->isEnabled()) disabled << a->text();
    EXPECT_EQ(disabled, c.disabled);
    EXPECT_EQ(rich->copyProtected(), c.locked && (c.bookNoCopy == 2 || c.entryNoCopy));
  }
}

TEST_F(RichTextTest, TheEditorSaysWhenItBecomesWritableOrReadOnly) {
  showRich(kRtf);
  QList<bool> states;
  QObject::connect(rich.get(), &content::RichTextContent::editingChanged,
                   [&](bool writable) { states << writable; });
  editor().setReadOnly(true);
  editor().setReadOnly(false);
  book().isLocked = true;
  engine->getdata(0);  // a locked book's entry shows read-only
  EXPECT_EQ(states, (QList<bool>{false, true, false}));
  EXPECT_FALSE(rich->editing());
}

TEST(EditorMenuTest, RulesDecideVisibility) {
  using content::EditorMenu;
  using content::MenuRule;
  content::MenuState writable{true, false, true, false, false, false};
  content::MenuState withSelection = writable;
  withSelection.hasSelection = true;
  content::MenuState modifyLocked{false, true, false, true, true, false};
  EXPECT_FALSE(EditorMenu::shows(MenuRule::EditingWithSelection, writable));
  EXPECT_TRUE(EditorMenu::shows(MenuRule::EditingWithSelection, withSelection));
  EXPECT_TRUE(EditorMenu::shows(MenuRule::ModifyPassword, modifyLocked));
  EXPECT_FALSE(EditorMenu::shows(MenuRule::ModifyPassword, writable));
  EXPECT_FALSE(EditorMenu::shows(MenuRule::Copying, modifyLocked));
  EXPECT_FALSE(EditorMenu::enabled(MenuRule::CuttingPasting, modifyLocked));
  EXPECT_TRUE(EditorMenu::enabled(MenuRule::Copying, modifyLocked));
}

TEST_F(RichTextTest, AProtectedEditorLetsNothingBeCopied) {
  QLineEdit sink(area.get());
  sink.setGeometry(0, 0, 1, 1);
  sink.show();
  rich->setFocusSink(&sink);
  const int p = showRich(kRtf);
  book().isLocked = true;
  book().catalog.entry(p).setNoCopy(true);
  editor().setReadOnly(true);
  ASSERT_TRUE(rich->copyProtected());
  QApplication::clipboard()->setText(QStringLiteral("before"));

  editor().setFocus();
  editor().setSelection(0, 5);
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
  QCoreApplication::sendEvent(&editor(), &copy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

  QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QCoreApplication::sendEvent(&editor(), &control);
  EXPECT_EQ(area->focusWidget(), &sink);

  // Dragging collapses the selection; a single selected character goes at the next press.
  editor().setSelection(0, 5);
  QMouseEvent drag(QEvent::MouseMove, QPointF(30, 5),
                   editor().viewport()->mapToGlobal(QPointF(30, 5)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(editor().viewport(), &drag);
  EXPECT_EQ(editor().selectionLength(), 0);

  // The same keys pass once copying is allowed.
  book().catalog.entry(p).setNoCopy(false);
  editor().setSelection(0, 5);
  QCoreApplication::sendEvent(&editor(), &copy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
}

}  // namespace
}  // namespace mzws::test
