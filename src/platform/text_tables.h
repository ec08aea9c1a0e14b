#pragma once

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTable>
#include <QTextTableCell>
#include <array>
#include <vector>

namespace mzws::platform {

// The four borders of a table cell as Qt's format properties, in RTF's order: top, left,
// bottom, right.
struct CellBorderSide {
  int width, style, brush;
};
inline constexpr std::array<CellBorderSide, 4> kCellBorderSides = {{
    {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
     QTextFormat::TableCellTopBorderBrush},
    {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
     QTextFormat::TableCellLeftBorderBrush},
    {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
     QTextFormat::TableCellBottomBorderBrush},
    {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
     QTextFormat::TableCellRightBorderBrush},
}};

// A place in a table row as RTF has it: a cell that starts in the row, or the row's part of a
// cell merged down from a row above.
struct TableSlot {
  QTextTableCell cell;
  bool continuation = false;
};

// The places of a row, left to right. Cells that only fill out a row RTF gave fewer cells are
// left off at its end while they stay empty (one place always remains).
std::vector<TableSlot> rowSlots(const QTextTable& table, int row);

// Whether a cell holds nothing but one empty paragraph.
bool isEmptyCell(const QTextTableCell& cell);

// Whether a character format came from a table cell: Qt gives text typed into an empty cell
// the cell's own format, whose background is the cell's shading, not the text's.
bool isCellFormat(const QTextCharFormat& format);

// The format of the tables we make: borders drawn per cell, no spacing, a small padding.
QTextTableFormat tableFormat();
// Padding inside cells, in pixels; RTF rows are written with the matching gap.
inline constexpr double kCellPadding = 4;

// Table edits at the cursor, each one undo step; false when the cursor is in no table.
// A new table gets thin black borders, the font of the text at the cursor and equal fixed
// column widths adding up to width pixels; at the start of a paragraph it goes before it.
QTextTable* insertTable(QTextCursor cursor, int rows, int columns, double width);
// A row above or below the cursor's, formatted like it (borders, shading, font).
bool insertTableRow(QTextCursor cursor, bool below);
// A column left or right of the cursor's, formatted and as wide as it.
bool insertTableColumn(QTextCursor cursor, bool right);
// The rows or the columns of the selected cells (the cursor's cell without a selection); the
// table goes when none remains.
bool removeTableRows(QTextCursor cursor);
bool removeTableColumns(QTextCursor cursor);

}  // namespace mzws::platform
