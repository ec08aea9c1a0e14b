#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextTable>
#include <filesystem>
#include <functional>

#include "document_runs.h"
#include "platform/rich_text_edit.h"
#include "platform/text_tables.h"
#include "support/temp_dir.h"
#include "text/rtf_plain_text.h"

namespace mzws::platform {
namespace {

using test::Cell;
using test::paragraphsOf;
using test::tablesOf;

std::string fixture() {
  return test::readFile(std::filesystem::path(MZWS_TEST_DATA) / "rtf/lo_table_merged.rtf");
}

// A cursor at the end of a cell's text.
QTextCursor inCell(RichTextEdit& edit, int row, int column) {
  QTextTable* table = QTextCursor(edit.document()).currentTable();
  for (QTextBlock b = edit.document()->begin(); !table && b.isValid(); b = b.next())
    table = QTextCursor(b).currentTable();
  return table->cellAt(row, column).lastCursorPosition();
}

// The first run with exactly this text.
test::Run runOf(const QTextDocument& document, const QString& text) {
  for (const test::Paragraph& p : paragraphsOf(document))
    for (const test::Run& r : p.runs)
      if (r.text == text) return r;
  ADD_FAILURE() << "no run " << text.toStdString();
  return {};
}

QRgb backgroundOf(const QTextDocument& document, const QString& text) {
  return runOf(document, text).background;
}

TEST(RtfTables, TheOfficeTableShowsWithItsMergesBordersShadingAndHighlights) {
  RichTextEdit edit;
  edit.loadFromMemory(fixture());
  const std::vector<test::Table> tables = tablesOf(*edit.document());
  ASSERT_EQ(tables.size(), 1u);
  const test::Table& t = tables[0];
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.columns, 3);
  ASSERT_EQ(t.widths.size(), 3u);
  // \cellx5055 in the first row, \cellx1935 \cellx5055 \cellx6390 in the others
  EXPECT_NEAR(t.widths[0], 1935, 1);
  EXPECT_NEAR(t.widths[1], 5055 - 1935, 1);
  EXPECT_NEAR(t.widths[2], 6390 - 5055, 1);

  struct Expected {
    int row, column, rowSpan, columnSpan;
    const char* text;
    QRgb shading;
  };
  const Expected expected[] = {{0, 0, 1, 2, "合并标题 merged", 0},
                               {0, 2, 1, 1, "灰色", qRgb(192, 192, 192)},
                               {1, 0, 1, 1, "苹果", 0},
                               {1, 1, 1, 1, "apple 红色", 0},
                               {1, 2, 2, 1, "跨行", 0},
                               {2, 0, 1, 1, "香蕉", 0},
                               {2, 1, 1, 1, "黄色 banana", 0}};
  ASSERT_EQ(t.cells.size(), std::size(expected));
  for (std::size_t i = 0; i < t.cells.size(); ++i) {
    const Cell& c = t.cells[i];
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(c.row, expected[i].row);
    EXPECT_EQ(c.column, expected[i].column);
    EXPECT_EQ(c.rowSpan, expected[i].rowSpan);
    EXPECT_EQ(c.columnSpan, expected[i].columnSpan);
    EXPECT_EQ(c.text, QString::fromUtf8(expected[i].text));
    EXPECT_EQ(c.shading, expected[i].shading);
  }
  // Grey single borders of 15 twips; the second row's cells have no top border of their own.
  const Cell& first = t.cells[0];
  EXPECT_EQ(first.borderWidth, (std::array<int, 4>{15, 15, 15, 15}));
  EXPECT_EQ(first.borderStyle[0], QTextFrameFormat::BorderStyle_Solid);
  EXPECT_EQ(first.borderColor[0], qRgb(128, 128, 128));
  EXPECT_EQ(t.cells[2].borderWidth[0], 0);

  EXPECT_EQ(backgroundOf(*edit.document(), QString::fromUtf8("重点标记")), qRgb(255, 255, 0));
  EXPECT_EQ(backgroundOf(*edit.document(), QStringLiteral("green mark")), qRgb(0, 255, 0));
  EXPECT_EQ(backgroundOf(*edit.document(), QString::fromUtf8("黄色")), qRgb(255, 255, 0));
}

struct EditCase {
  const char* name;
  std::function<void(RichTextEdit&)> edit;
  std::vector<std::pair<int, int>> shapes;  // rows and columns of each table after the edit
};

class RtfTableEdits : public ::testing::TestWithParam<EditCase> {};

// An edited table is written and read back as it stands, and so is the text around it.
TEST_P(RtfTableEdits, SurviveASave) {
  RichTextEdit edit;
  edit.loadFromMemory(fixture());
  GetParam().edit(edit);
  const std::vector<test::Table> tables = tablesOf(*edit.document());
  std::vector<std::pair<int, int>> shapes;
  for (const test::Table& t : tables) shapes.emplace_back(t.rows, t.columns);
  EXPECT_EQ(shapes, GetParam().shapes);

  const std::string written = edit.rtf();
  RichTextEdit back;
  back.loadFromMemory(written);
  test::expectSameTables(tablesOf(*back.document()), tables);
  EXPECT_EQ(paragraphsOf(*back.document()), paragraphsOf(*edit.document()));
  EXPECT_EQ(back.textCp936(), edit.textCp936());
  EXPECT_EQ(text::rtf::rtfToPlainText(written), edit.textCp936());
  EXPECT_EQ(back.rtf(), written);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RtfTableEdits,
    ::testing::Values(
        EditCase{"none", [](RichTextEdit&) {}, {{3, 3}}},
        EditCase{"typing",
                 [](RichTextEdit& e) { inCell(e, 1, 1).insertText(QString::fromUtf8(" 加一")); },
                 {{3, 3}}},
        EditCase{
            "rowAbove", [](RichTextEdit& e) { insertTableRow(inCell(e, 1, 0), false); }, {{4, 3}}},
        EditCase{"rowBelowTheMergedCell",
                 [](RichTextEdit& e) { insertTableRow(inCell(e, 1, 2), true); },
                 {{4, 3}}},
        EditCase{"columnRightCutsTheWideCell",
                 [](RichTextEdit& e) { insertTableColumn(inCell(e, 1, 0), true); },
                 {{3, 4}}},
        EditCase{"columnLeftOfTheLast",
                 [](RichTextEdit& e) { insertTableColumn(inCell(e, 0, 2), false); },
                 {{3, 4}}},
        EditCase{"middleRowRemoved",
                 [](RichTextEdit& e) { removeTableRows(inCell(e, 1, 0)); },
                 {{2, 3}}},
        EditCase{"firstColumnRemoved",
                 [](RichTextEdit& e) { removeTableColumns(inCell(e, 2, 0)); },
                 {{3, 2}}},
        EditCase{"everyRowRemoved",
                 [](RichTextEdit& e) {
                   QTextCursor all = inCell(e, 0, 0);
                   all.setPosition(inCell(e, 2, 1).position(), QTextCursor::KeepAnchor);
                   removeTableRows(all);
                 },
                 {}},
        EditCase{"newTableAtTheEnd",
                 [](RichTextEdit& e) {
                   QTextCursor end(e.document());
                   end.movePosition(QTextCursor::End);
                   QTextTable* table = insertTable(end, 2, 4, 400);
                   table->cellAt(1, 3).firstCursorPosition().insertText(QString::fromUtf8("新"));
                 },
                 {{3, 3}, {2, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Text typed into a new, empty cell takes the font of the text beside it, and no background:
// Qt gives it the cell's own format, whose shading stays the cell's.
TEST(RtfTables, TextTypedIntoANewCellTakesTheFontBesideIt) {
  struct TypedCase {
    const char* name;
    std::function<QTextCursor(RichTextEdit&)> newCell;
    const char* beside;  // the text whose font the typed text takes
    QRgb shading;        // of the new cell
  };
  const TypedCase cases[] = {
      {"rowBelowTheGreyCell",
       [](RichTextEdit& e) {
         insertTableRow(inCell(e, 0, 2), true);
         return inCell(e, 1, 2);
       },
       "灰色", qRgb(192, 192, 192)},
      {"newTable",
       [](RichTextEdit& e) {
         QTextCursor end(e.document());
         end.movePosition(QTextCursor::End);
         return insertTable(end, 1, 2, 300)->cellAt(0, 1).firstCursorPosition();
       },
       "表格后 after", 0},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextEdit edit;
    edit.loadFromMemory(fixture());
    edit.setTextCursor(c.newCell(edit));
    edit.insertPlainText(QStringLiteral("typed"));

    RichTextEdit back;
    back.loadFromMemory(edit.rtf());
    std::vector<Cell> cells;
    for (const test::Table& t : tablesOf(*back.document()))
      cells.insert(cells.end(), t.cells.begin(), t.cells.end());
    const auto typed = std::find_if(cells.begin(), cells.end(),
                                    [](const Cell& cell) { return cell.text == "typed"; });
    ASSERT_NE(typed, cells.end());
    EXPECT_EQ(typed->shading, c.shading);
    const test::Run run = runOf(*back.document(), QStringLiteral("typed"));
    const test::Run beside = runOf(*back.document(), QString::fromUtf8(c.beside));
    EXPECT_EQ(run.background, 0u);
    EXPECT_EQ(run.family, beside.family);
    EXPECT_EQ(run.points, beside.points);
  }
}

// Widths, borders and merges that a table gets from RTF written by hand.
TEST(RtfTables, CellDefinitionsBecomeTheGrid) {
  struct GridCase {
    const char* name;
    const char* rows;
    int columns;
    std::vector<double> widths;
    std::vector<std::pair<int, int>> spans;  // rows and columns of each cell, row by row
  };
  const GridCase cases[] = {
      {"edgesOfLaterRowsSplitColumns",
       "\\trowd\\cellx2000\\intbl a\\cell\\row\\trowd\\cellx1000\\cellx2000\\intbl b\\cell c\\cell"
       "\\row",
       2,
       {1000, 1000},
       {{1, 2}, {1, 1}, {1, 1}}},
      {"horizontalMergeOfEmptyCells",
       "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl a\\cell\\cell b\\cell\\row"
       "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl c\\cell d\\cell e\\cell\\row",
       3,
       {1000, 1000, 1000},
       {{1, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
      {"verticalMergeWithTheCellAbove",
       "\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
       "\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl\\cell c\\cell\\row",
       2,
       {1000, 1000},
       {{2, 1}, {1, 1}, {1, 1}}},
      {"shortRowFilledOut",
       "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\trowd\\cellx1000\\intbl c\\cell"
       "\\row",
       2,
       {1000, 1000},
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
      {"cellsWithoutEdges", "\\intbl a\\cell b\\cell\\row", 2, {1440, 1440}, {{1, 1}, {1, 1}}},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rtf = std::string("{\\rtf1 before\\par ") + c.rows + "\\pard after\\par}";
    RichTextEdit edit;
    edit.loadFromMemory(rtf);
    const std::vector<test::Table> tables = tablesOf(*edit.document());
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].columns, c.columns);
    std::vector<std::pair<int, int>> spans;
    for (const Cell& cell : tables[0].cells) spans.emplace_back(cell.rowSpan, cell.columnSpan);
    EXPECT_EQ(spans, c.spans);
    ASSERT_EQ(tables[0].widths.size(), c.widths.size());
    for (std::size_t i = 0; i < c.widths.size(); ++i)
      EXPECT_NEAR(tables[0].widths[i], c.widths[i], 1);
    EXPECT_EQ(edit.textCp936(), text::rtf::rtfToPlainText(rtf));
    RichTextEdit back;
    back.loadFromMemory(edit.rtf());
    test::expectSameTables(tablesOf(*back.document()), tables);
    EXPECT_EQ(back.textCp936(), edit.textCp936());
  }
}

// RTF pasted into a table cell keeps its rows as text, as Qt's tables do not nest.
TEST(RtfTables, RowsPastedIntoACellStayText) {
  RichTextEdit edit;
  edit.loadFromMemory(fixture());
  edit.setTextCursor(inCell(edit, 2, 0));
  edit.replaceSelection("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl x\\cell y\\cell\\row}");
  const std::vector<test::Table> tables = tablesOf(*edit.document());
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].cells[5].text, QString::fromUtf8("香蕉x\ty"));
}

}  // namespace
}  // namespace mzws::platform
