#include "navigate/catalog_editor.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "catalog_editor_fixture.h"
#include "navigate/catalog_edit_column.h"
#include "navigate/catalog_edit_menu.h"
#include "session/software_options.h"
#include "store/constants.h"

namespace mzws::test {
namespace {

using navigate::CatalogEditor;
using platform::Prompter;
using store::AttachMode;

// 0 总论; 1 第一章 (2 第一节 (3 要点), 4 第二节); 5 第二章; 6 附录
struct EditorTest : CatalogEditorTest {
  void SetUp() override { sample(); }
  void sample() {
    catalog().clear();
    add("总论");
    const int one = add("第一章");
    const int section = add("第一节", one);
    add("要点", section);
    add("第二节", one);
    add("第二章");
    add("附录");
  }
};

TEST_F(EditorTest, MyaddmlPlacesTheNewEntryByModeAndMovesTheRowsAfterIt) {
  struct Case {
    int mode;
    int expectedPosition;
    const char* expected;
  };
  const Case cases[] = {
      {CatalogEditor::kAddSibling, 5,
       "总论/0 第一章/0 第一节/1 要点/2 第二节/1 新条目/1 第二章/0 附录/0"},
      {CatalogEditor::kAddChild, 4,
       "总论/0 第一章/0 第一节/1 要点/2 新条目/2 第二节/1 第二章/0 附录/0"},
      {CatalogEditor::kInsertBefore, 2,
       "总论/0 第一章/0 新条目/1 第一节/1 要点/2 第二节/1 第二章/0 附录/0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    sample();
    opened(2);
    text().setPlainText(QStringLiteral("新条目。正文在这里"));
    editor.myaddml(k.mode);

    const int p = k.expectedPosition;
    EXPECT_EQ(shape(), k.expected);
    EXPECT_EQ(current(), p);
    EXPECT_EQ(pane.selectedPosition(), p);
    const store::CatalogEntry& e = catalog().entry(p);
    EXPECT_EQ(e.kind(), 0);
    EXPECT_EQ(e.icon(), 2);
    EXPECT_EQ(e.packForm(), 1);
    EXPECT_EQ(e.musicStoreWrap(), 0);
    EXPECT_EQ(storedText(p), "新条目。正文在这里")
        << "the editor's text is stored into the new entry";
    EXPECT_EQ(book().state, 2);
    EXPECT_TRUE(editor.titleEditing());
    EXPECT_NE(tree().viewport()->findChild<QLineEdit*>(), nullptr) << "the title is being edited";
    for (int r = 0; r < catalog().size(); ++r) {
      if (r != p) {
        EXPECT_EQ(storedText(r), "text of " + title(r)) << r;
      }
    }
  }
}

TEST_F(EditorTest, TitlesComeFromTheEditorsFirstSentence) {
  struct Case {
    QString text, title;
  };
  const Case cases[] = {
      {QStringLiteral("第一句。后面的话"), QStringLiteral("第一句")},
      {QStringLiteral("Hello. world"), QStringLiteral("Hello")},
      {QStringLiteral("Wow! more"), QStringLiteral("Wow")},
      {QStringLiteral("何时？再说"), QStringLiteral("何时")},
      {QString(), QStringLiteral("未命名")},
      {QStringLiteral("\n   \n  标题在此  \n正文"), QStringLiteral("标题在此")},
      {QString(100, QLatin1Char('a')), QString(80, QLatin1Char('a'))},
      {QString(41, QChar(0x5B57)), QString(40, QChar(0x5B57))},
  };
  opened(0);
  for (const Case& k : cases) {
    text().setPlainText(k.text);
    editor.myaddml(CatalogEditor::kAddSibling);
    EXPECT_EQ(QString::fromStdString(title(current())), k.title) << k.text.toStdString();
  }
}

TEST_F(EditorTest, AddingToAnEmptyCatalogMakesTheFirstEntryWhateverTheMode) {
  for (int mode :
       {CatalogEditor::kAddSibling, CatalogEditor::kAddChild, CatalogEditor::kInsertBefore}) {
    catalog().clear();
    opened(0);
    text().setPlainText(QStringLiteral("唯一"));
    editor.myaddml(mode);
    EXPECT_EQ(shape(), "唯一/0") << mode;
    EXPECT_EQ(current(), 0);
  }
}

TEST_F(EditorTest, TheWebPaneInFrontAddsAnUntitledWebEntry) {
  opened(0);
  area.bringWebForward();
  editor.myaddml(CatalogEditor::kAddSibling);
  EXPECT_EQ(title(current()), "未命名");
  EXPECT_EQ(current(), 7);
  EXPECT_FALSE(area.textInFront());
}

TEST_F(EditorTest, AutomaticIconsFollowChildrenAndChosenOnesStay) {
  const int chosen = add("自选图标", -1, 7);
  opened(6);  // 附录, automatic leaf icon
  ASSERT_EQ(catalog().entry(6).icon(), 0);
  editor.myaddml(CatalogEditor::kAddChild);
  EXPECT_EQ(catalog().entry(6).icon(), 1);
  EXPECT_EQ(pane.model().shownIcon(pane.model().indexOf(6)), 1);
  prompter.answer(Prompter::Answer::Yes);
  editor.deleteSelected();
  EXPECT_EQ(catalog().size(), 8);
  EXPECT_EQ(catalog().entry(6).icon(), 2);

  pane.select(chosen);
  editor.myaddml(CatalogEditor::kAddChild);
  EXPECT_EQ(catalog().entry(chosen).icon(), 7);
  prompter.answer(Prompter::Answer::Yes);
  editor.deleteSelected();
  EXPECT_EQ(catalog().entry(chosen).icon(), 7);
}

TEST_F(EditorTest, NewEntriesTakeTheDefaultIcon) {
  session.options().defaultIcon = 4;
  opened(0);
  editor.myaddml(CatalogEditor::kAddSibling);
  EXPECT_EQ(catalog().entry(current()).icon(), 6);
}

TEST_F(CatalogEditorTest, AddingAtTheEntryLimitShowsTheMessageAndChangesNothing) {
  CatalogEditorTest& f = *this;
  for (int i = 0; i < store::kMaxEntries; ++i)
    f.catalog().append("e", store::CatalogEntry::fresh());
  f.opened(0);
  f.editor.myaddml(CatalogEditor::kAddSibling);
  EXPECT_EQ(f.catalog().size(), store::kMaxEntries);
  EXPECT_EQ(f.prompter.messages(),
            QStringList{QStringLiteral("已达到最大目录数，5000\n另新建一文件吧!")});
  EXPECT_EQ(f.book().state, 1);
}

TEST_F(CatalogEditorTest, DeletingABranchClosesTheGapInTheRows) {
  CatalogEditorTest& f = *this;
  // 0 a, 1 b, 2 c, 3 d, 4 e (5 e1, 6 e2), 7 f, 8 g, 9 h
  for (const char* t : {"a", "b", "c", "d", "e"}) f.add(t);
  f.add("e1", 4);
  f.add("e2", 4);
  for (const char* t : {"f", "g", "h"}) f.add(t);
  f.opened(4);
  const std::int32_t formerRow7 = f.catalog().entry(7).contentOffset();

  f.prompter.answer(Prompter::Answer::No);
  f.editor.deleteSelected();
  EXPECT_EQ(f.catalog().size(), 10) << "No keeps the branch";
  ASSERT_EQ(f.prompter.asked().size(), 1);
  EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("是否删除当前目录及子目录??"));

  f.prompter.answer(Prompter::Answer::Yes);
  f.editor.deleteSelected();
  EXPECT_EQ(f.catalog().size(), 7);
  EXPECT_EQ(f.catalog().entry(4).contentOffset(), formerRow7);
  EXPECT_EQ(f.shape(), "a/0 b/0 c/0 d/0 f/0 g/0 h/0");
  EXPECT_EQ(f.current(), 4) << "the next sibling moved into the gap";
  EXPECT_EQ(f.pane.selectedPosition(), 4);
  EXPECT_EQ(f.text().toPlainText(), QStringLiteral("text of f"))
      << "the new current entry is shown";
  EXPECT_EQ(f.book().state, 2);
  f.expectRowsFollowEntries();
}

TEST_F(EditorTest, DeletingTheLastChildMakesTheEntryAboveCurrent) {
  opened(4);  // 第二节, last child of 第一章; above it the branch of 第一节
  navigator.history().push(5);
  prompter.answer(Prompter::Answer::Yes);
  key(Qt::Key_Delete);
  EXPECT_EQ(shape(), "总论/0 第一章/0 第一节/1 要点/2 第二章/0 附录/0");
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(navigator.history().cursor(), 0);
  EXPECT_EQ(navigator.history().top(), 0);
  expectRowsFollowEntries();

  // Deleting everything leaves an empty editor.
  while (!catalog().empty()) {
    prompter.answer(Prompter::Answer::Yes);
    editor.deleteSelected();
  }
  EXPECT_TRUE(text().toPlainText().isEmpty());
}

TEST_F(EditorTest, MoveButtonsFollowTheirRules) {
  using Move = void (CatalogEditor::*)();
  struct Case {
    const char* name;
    int selected;
    Move move;
    const char* expected;
  };
  const char* unchanged = "总论/0 第一章/0 第一节/1 要点/2 第二节/1 第二章/0 附录/0";
  const Case cases[] = {
      {"last top-level up", 6, &CatalogEditor::moveUp,
       "总论/0 第一章/0 第一节/1 要点/2 第二节/1 附录/0 第二章/0"},
      {"first down", 0, &CatalogEditor::moveDown,
       "第一章/0 第一节/1 要点/2 第二节/1 总论/0 第二章/0 附录/0"},
      {"last sibling down", 6, &CatalogEditor::moveDown, unchanged},
      {"first child up", 2, &CatalogEditor::moveUp, unchanged},
      {"right under the previous sibling", 5, &CatalogEditor::moveRight,
       "总论/0 第一章/0 第一节/1 要点/2 第二节/1 第二章/1 附录/0"},
      {"first child right", 2, &CatalogEditor::moveRight, unchanged},
      {"top-level left", 5, &CatalogEditor::moveLeft, unchanged},
      {"left before the parent's next sibling", 2, &CatalogEditor::moveLeft,
       "总论/0 第一章/0 第二节/1 第一节/0 要点/1 第二章/0 附录/0"},
      {"left before the parent's next sibling, nested", 3, &CatalogEditor::moveLeft,
       "总论/0 第一章/0 第一节/1 要点/1 第二节/1 第二章/0 附录/0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string moved = title(k.selected);
    opened(k.selected);
    (editor.*k.move)();
    EXPECT_EQ(shape(), k.expected);
    EXPECT_EQ(title(pane.selectedPosition()), moved) << "the moved entry stays selected";
    EXPECT_EQ(title(current()), moved) << "and current";
    EXPECT_EQ(book().state, shape() == unchanged ? 1 : 2);
    expectRowsFollowEntries();
    sample();
  }
}

TEST_F(EditorTest, LeftOnALastChildGoesUnderTheGrandparentOrToTheTopLevel) {
  const int child = add("附录一", 6);
  opened(child);
  editor.moveLeft();
  EXPECT_EQ(shape(), "总论/0 第一章/0 第一节/1 要点/2 第二节/1 第二章/0 附录/0 附录一/0");
  EXPECT_EQ(catalog().entry(6).icon(), 2) << "the former parent lost its last child";
  expectRowsFollowEntries();

  // The parent has no next sibling but a parent of its own.
  const int rule = add("细则", 4);
  opened(rule);
  editor.moveLeft();
  EXPECT_EQ(shape(), "总论/0 第一章/0 第一节/1 要点/2 第二节/1 细则/1 第二章/0 附录/0 附录一/0");
  expectRowsFollowEntries();
}

TEST_F(EditorTest, TreemoveOntoItsOwnBranchChangesNothing) {
  opened(1);
  editor.Treemove(3, AttachMode::AddChild);
  editor.Treemove(1, AttachMode::InsertBefore);
  EXPECT_EQ(shape(), "总论/0 第一章/0 第一节/1 要点/2 第二节/1 第二章/0 附录/0");
  EXPECT_EQ(book().state, 1);
  editor.Treemove(-1, AttachMode::InsertBefore);  // no target: beside the last entry
  EXPECT_EQ(shape(), "总论/0 第二章/0 附录/0 第一章/0 第一节/1 要点/2 第二节/1");
  EXPECT_EQ(current(), 3);
  expectRowsFollowEntries();
}

TEST_F(EditorTest, DropRulesDecideByWhereThePointerIs) {
  opened(0);
  navigate::CatalogDrag& drag = editor.drag();
  const QPoint below(labelPoint(0).x(), tree().viewport()->height() - 3);
  struct Case {
    const char* name;
    QPoint at;
    int target;
    AttachMode mode;
  };
  const Case cases[] = {
      {"on the label", labelPoint(2), 2, AttachMode::AddChild},
      {"right of the label", QPoint(tree().viewport()->width() - 4, labelPoint(5).y()), 5,
       AttachMode::AddChild},
      {"on the icon", iconPoint(4), 4, AttachMode::InsertBefore},
      {"in the indent", QPoint(2, labelPoint(3).y()), 3, AttachMode::InsertBefore},
      {"below all entries", below, 6, AttachMode::AddLast},
  };
  for (const Case& k : cases) {
    const navigate::DropPlace place = drag.placeAt(k.at);
    EXPECT_EQ(place.target, k.target) << k.name;
    EXPECT_EQ(place.mode, k.mode) << k.name;
  }
}

TEST_F(EditorTest, DraggingTheCurrentEntryMovesItWhereItIsDropped) {
  opened(0);
  navigator.history().push(3);
  const QPoint start = labelPoint(0);
  // A press on another entry's title arms nothing.
  mouse(QEvent::MouseButtonPress, labelPoint(5), Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(editor.drag().armed());
  mouse(QEvent::MouseButtonRelease, labelPoint(5), Qt::LeftButton, Qt::NoButton);
  settle();
  ASSERT_EQ(current(), 5);
  opened(0);

  mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(editor.drag().armed());
  mouse(QEvent::MouseMove, start + QPoint(30, 5), Qt::NoButton, Qt::LeftButton);
  EXPECT_FALSE(editor.drag().dragging()) << "five pixels are not a drag";
  const QPoint target = labelPoint(4);
  mouse(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(editor.drag().dragging());
  mouse(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(shape(), "第一章/0 第一节/1 要点/2 第二节/1 总论/2 第二章/0 附录/0");
  EXPECT_EQ(title(current()), "总论");
  EXPECT_EQ(title(pane.selectedPosition()), "总论");
  EXPECT_EQ(navigator.history().top(), 0) << "dragging resets the visited entries";
  expectRowsFollowEntries();

  // Dropped below all entries: the last sibling of the catalog's last entry.
  opened(0);
  mouse(QEvent::MouseButtonPress, labelPoint(0), Qt::LeftButton, Qt::LeftButton);
  const QPoint below(labelPoint(0).x(), tree().viewport()->height() - 3);
  mouse(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(shape(), "第二章/0 附录/0 第一章/0 第一节/1 要点/2 第二节/1 总论/2");
  expectRowsFollowEntries();
}

TEST_F(EditorTest, TheHiddenMoveCommandDropsOnTheNextRelease) {
  opened(6);
  editor.startMove();
  ASSERT_TRUE(editor.drag().dragging());
  const QPoint onIcon = iconPoint(1);
  mouse(QEvent::MouseButtonPress, onIcon, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, onIcon, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(shape(), "总论/0 附录/0 第一章/0 第一节/1 要点/2 第二节/1 第二章/0");
  EXPECT_EQ(current(), 1);
}

TEST_F(EditorTest, RenamingInPlaceMarksTheBookAndAnEmptyTitleBecomesUntitled) {
  opened(5);
  editor.rename();
  ASSERT_TRUE(editor.titleEditing());
  auto* line = tree().viewport()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), QStringLiteral("第二章"));

  // Del while a title is being edited deletes nothing.
  key(Qt::Key_Delete);
  EXPECT_TRUE(prompter.asked().isEmpty());

  line->setText(QStringLiteral("   "));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(line, &enter);
  EXPECT_TRUE(waitUntil([&] { return !editor.titleEditing(); }));
  EXPECT_EQ(title(5), "   ");
  EXPECT_EQ(book().state, 2);

  clickEntry(5);
  EXPECT_EQ(title(5), "未命名");
  EXPECT_EQ(pane.model().data(pane.model().indexOf(5)).toString(), QStringLiteral("未命名"));
  EXPECT_EQ(navigator.pathLine(), QStringLiteral("  当前目录：未命名"));

  // After the click Del deletes again, after asking.
  prompter.answer(Prompter::Answer::No);
  key(Qt::Key_Delete);
  EXPECT_EQ(prompter.asked().size(), 1);
}

TEST_F(EditorTest, CharactersOutsideTheCodePageBecomeABoxInTitlesAndAreToldOnce) {
  const QString told = QStringLiteral("目录标题中有不能保存的字符，已换成“□”：\n");
  opened(0);
  // Typed in place: Korean, an emoji (two UTF-16 units) and a rare Han character.
  pane.model().setData(pane.model().indexOf(0), QStringLiteral("한국 \U0001F600? 𠀀"));
  EXPECT_EQ(title(0), "□□ □? □");
  EXPECT_EQ(prompter.messages(), QStringList{told + QStringLiteral("□□ □? □")});

  // Taken from the editor's first sentence: the box is no sentence end, '?' still is.
  struct Case {
    QString text, title;
  };
  const Case cases[] = {
      {QStringLiteral("가나다 제목。正文"), QStringLiteral("□□□ □□")},
      {QStringLiteral("A\U0001F600B? rest"), QStringLiteral("A□B")},
      {QStringLiteral("𠀀字"), QStringLiteral("□字")},
  };
  for (const Case& k : cases) {
    prompter.clear();
    text().setPlainText(k.text);
    editor.myaddml(CatalogEditor::kAddSibling);
    EXPECT_EQ(QString::fromStdString(title(current())), k.title) << k.text.toStdString();
    EXPECT_EQ(prompter.messages(), QStringList{told + k.title}) << k.text.toStdString();
  }
  prompter.clear();
  text().setPlainText(QStringLiteral("普通标题"));
  editor.myaddml(CatalogEditor::kAddSibling);
  EXPECT_TRUE(prompter.messages().isEmpty());
}

// Edits in the real editor, then a click on another entry.
struct SwitchTest : EditorTest {
  void SetUp() override {
    EditorTest::SetUp();
    opened(0);
    text().moveCursor(QTextCursor::End);
    text().insertPlainText(QStringLiteral("，新写的"));
    ASSERT_TRUE(session.display().textChanged);
  }
  const QString question = QStringLiteral("目录:\"总论\"的内容已修改，是否保存?");
};

TEST_F(SwitchTest, YesStoresTheEditsAndSwitches) {
  prompter.answer(Prompter::Answer::Yes);
  clickEntry(5);
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].text, question);
  EXPECT_EQ(current(), 5);
  EXPECT_EQ(text().toPlainText(), QStringLiteral("text of 第二章"));
  EXPECT_EQ(storedText(0), "text of 总论，新写的");
  EXPECT_EQ(navigator.history().at(navigator.history().cursor()), 5);
}

TEST_F(SwitchTest, NoDropsTheEditsAndSwitches) {
  prompter.answer(Prompter::Answer::No);
  clickEntry(5);
  EXPECT_EQ(current(), 5);
  EXPECT_EQ(storedText(0), "text of 总论");
  EXPECT_EQ(book().state, 1);
}

TEST_F(SwitchTest, CancelKeepsTheSelectionAndTheShownEntry) {
  prompter.answer(Prompter::Answer::Cancel);
  clickEntry(5);
  EXPECT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(pane.selectedPosition(), 0);
  EXPECT_EQ(text().toPlainText(), QStringLiteral("text of 总论，新写的"));
  EXPECT_TRUE(session.display().textChanged);
}

TEST_F(SwitchTest, TheSettingStoresWithoutAsking) {
  session.options().saveEditsWithoutAsking = true;
  area.bringWebForward();
  clickEntry(5);
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_EQ(current(), 5);
  EXPECT_EQ(storedText(0), "text of 总论，新写的");
}

TEST_F(EditorTest, CtrlSelectionMovesWithoutSwitching) {
  opened(0);
  clickEntry(5, Qt::ControlModifier);
  EXPECT_TRUE(editor.ctrlSelection());
  EXPECT_EQ(pane.selectedPosition(), 5);
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(text().toPlainText(), QStringLiteral("text of 总论"));

  // A move of the Ctrl-selected entry leaves the current entry (which shifts along).
  editor.Treemove(0, AttachMode::InsertBefore);
  EXPECT_EQ(shape(), "第二章/0 总论/0 第一章/0 第一节/1 要点/2 第二节/1 附录/0");
  EXPECT_EQ(title(current()), "总论");
  EXPECT_EQ(title(pane.selectedPosition()), "第二章");

  // The right button opens the menu without selecting.
  mouse(QEvent::MouseButtonPress, labelPoint(2), Qt::RightButton, Qt::RightButton);
  mouse(QEvent::MouseButtonRelease, labelPoint(2), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(title(pane.selectedPosition()), "第二章");

  // A press without Ctrl ends it.
  clickEntry(6);
  EXPECT_FALSE(editor.ctrlSelection());
  EXPECT_EQ(current(), 6);
}

TEST_F(EditorTest, ALockedBookHidesTheColumnAndRefusesEditing) {
  opened(0);
  EXPECT_TRUE(editor.column().isVisibleTo(&pane));
  book().isLocked = true;
  emit session.lockChanged();
  EXPECT_FALSE(editor.column().isVisibleTo(&pane));
  EXPECT_FALSE(pane.model().flags(pane.model().indexOf(0)) & Qt::ItemIsEditable);
  editor.myaddml(CatalogEditor::kAddSibling);
  editor.moveDown();
  key(Qt::Key_Delete);
  editor.rename();
  EXPECT_EQ(catalog().size(), 7);
  EXPECT_EQ(shape(), "总论/0 第一章/0 第一节/1 要点/2 第二节/1 第二章/0 附录/0");
  EXPECT_TRUE(prompter.asked().isEmpty());

  // A normal book locked by its modify password asks for the password on a right-click.
  int asked = 0;
  QObject::connect(&session, &session::Session::modifyPasswordRequested, [&] { ++asked; });
  EXPECT_TRUE(editor.showMenu(QPoint(10, 10)));
  EXPECT_EQ(asked, 1);
  book().openMode = store::OpenMode::ReadOnly;
  EXPECT_FALSE(editor.showMenu(QPoint(10, 10))) << "the reader menu";
  EXPECT_EQ(asked, 1);
}

TEST_F(EditorTest, TheEditingMenuOffersSavingLaunchFilesOnlyForThem) {
  opened(0);
  auto* saveLaunch = editor.menu().item(navigate::CatalogEditMenu::Item::SaveLaunchFile);
  ASSERT_TRUE(editor.showMenu(QPoint(10, 10)));
  EXPECT_FALSE(saveLaunch->isVisible());
  editor.menu().hide();
  catalog().entry(0).setKind(store::ContentKind::ProgramFile);
  editor.showMenu(QPoint(10, 10));
  EXPECT_TRUE(saveLaunch->isVisible());
  editor.menu().hide();
}

}  // namespace
}  // namespace mzws::test
