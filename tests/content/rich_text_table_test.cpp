// The editor's table commands, reached through its context menu.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTextTable>
#include <filesystem>

#include "rich_text_fixture.h"

namespace mzws::test {
namespace {

const QStringList kRowColumnItems = {"插入行(上方)", "插入行(下方)", "插入列(左侧)",
                                     "插入列(右侧)", "删除行",       "删除列"};
const QString kInsertTable = QStringLiteral("插入表格...");

class RichTextTableTest : public RichTextTest {
 protected:
  // The office fixture with its 3 x 3 table, shown in the writable editor.
  int showTable() {
    return showRich(readFile(std::filesystem::path(MZWS_TEST_DATA) / "rtf/lo_table_merged.rtf"));
  }

  QTextTable* table() {
    for (QTextBlock b = editor().document()->begin(); b.isValid(); b = b.next())
      if (QTextTable* t = QTextCursor(b).currentTable()) return t;
    return nullptr;
  }

  // Opens the menu as the user does, with the right button over the cell's text.
  void rightClickCell(int row, int column) {
    const QTextCursor at = table()->cellAt(row, column).firstCursorPosition();
    const QPoint point = editor().cursorRect(at).center() + QPoint(2, 0);
    QWidget* viewport = editor().viewport();
    QMouseEvent press(QEvent::MouseButtonPress, point, viewport->mapToGlobal(point),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, viewport->mapToGlobal(point),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
  }

  // The table items the open menu shows.
  QStringList tableItemsShown() {
    QStringList out;
    for (const QString& item : rich->editorMenu().shownItems())
      if (kRowColumnItems.contains(item) || item == kInsertTable) out << item;
    return out;
  }

  // Picks a shown item of the open menu; false when it is not there.
  bool pick(const QString& text) {
    for (QAction* a : rich->editorMenu().actions()) {
      if (a->text() != text || !a->isVisible()) continue;
      rich->editorMenu().hide();
      a->trigger();
      return true;
    }
    return false;
  }
};

TEST_F(RichTextTableTest, TableItemsShowWhereTheBookMayBeEditedAndTheCaretIsInATable) {
  const int p = showTable();
  rightClickCell(1, 1);
  EXPECT_TRUE(rich->editorMenu().isVisible());
  EXPECT_EQ(tableItemsShown(), kRowColumnItems);
  rich->editorMenu().hide();

  editor().setSelection(0, 0);  // the paragraph above the table
  rich->updateEditorMenu();
  EXPECT_EQ(tableItemsShown(), QStringList{kInsertTable});

  book().isLocked = true;
  engine->getdata(p);  // shows read-only
  editor().setTextCursor(table()->cellAt(1, 1).firstCursorPosition());
  rich->updateEditorMenu();
  EXPECT_EQ(tableItemsShown(), QStringList{});
}

struct TableItemCase {
  const char* item;
  int rows, columns;
  int clickedRow, clickedColumn;  // where the right-clicked cell (1, 1) is afterwards; -1: gone
};

// Each item edits the table at the cell the menu was opened on; the edit is stored with the
// entry and shows again from it.
TEST_F(RichTextTableTest, TableItemsEditTheTableAtTheClickedCell) {
  const TableItemCase cases[] = {
      {"插入行(上方)", 4, 3, 2, 1}, {"插入行(下方)", 4, 3, 1, 1}, {"插入列(左侧)", 3, 4, 1, 2},
      {"插入列(右侧)", 3, 4, 1, 1}, {"删除行", 2, 3, -1, -1},     {"删除列", 3, 2, -1, -1},
  };
  const QString clicked = QString::fromUtf8("apple 红色");
  for (const TableItemCase& c : cases) {
    SCOPED_TRACE(c.item);
    const int p = showTable();
    editor().setSelection(0, 0);  // the caret is elsewhere: the click decides
    rightClickCell(1, 1);
    ASSERT_TRUE(pick(QString::fromUtf8(c.item)));
    EXPECT_TRUE(display().textChanged);
    rich->savedata(p);
    engine->getdata(p);
    QTextTable* t = table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), c.rows);
    EXPECT_EQ(t->columns(), c.columns);
    int row = -1, column = -1;
    for (int r = 0; r < t->rows(); ++r)
      for (int k = 0; k < t->columns(); ++k) {
        const QTextTableCell cell = t->cellAt(r, k);
        QTextCursor text = cell.firstCursorPosition();
        text.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        if (text.selectedText() == clicked) row = r, column = k;
      }
    EXPECT_EQ(row, c.clickedRow);
    EXPECT_EQ(column, c.clickedColumn);
  }
}

TEST_F(RichTextTableTest, InsertTableAsksForRowsAndColumns) {
  const int p = showRich("{\\rtf1 before\\par after\\par}");
  editor().setSelection(7, 0);  // the start of "after": the table goes before it
  rich->updateEditorMenu();
  ASSERT_TRUE(pick(kInsertTable));  // cancelled
  EXPECT_EQ(table(), nullptr);
  EXPECT_EQ(chooser.tableAsked, 1);

  chooser.tableSize = content::TableSize{2, 4};
  rich->updateEditorMenu();
  ASSERT_TRUE(pick(kInsertTable));
  ASSERT_NE(table(), nullptr);
  EXPECT_EQ(table()->rows(), 2);
  EXPECT_EQ(table()->columns(), 4);
  EXPECT_NE(editor().textCursor().currentTable(), nullptr);  // the caret waits in the first cell
  editor().insertPlainText(QStringLiteral("cell"));
  rich->savedata(p);
  engine->getdata(p);
  ASSERT_NE(table(), nullptr);
  EXPECT_EQ(table()->columns(), 4);
  EXPECT_EQ(editor().textCp936(), "before\r\ncell\t\t\t\r\n\t\t\t\r\nafter");
}

}  // namespace
}  // namespace mzws::test
