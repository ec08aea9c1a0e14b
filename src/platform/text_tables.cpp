#include "platform/text_tables.h"

#include <QTextBlock>
#include <QTextTableCellFormat>

#include "platform/text_properties.h"

namespace mzws::platform {
namespace {

QTextTableCellFormat ruledCellFormat() {
  QTextTableCellFormat f;
  for (const CellBorderSide& side : kCellBorderSides) {
    f.setProperty(side.width, 1.0);
    f.setProperty(side.style, QTextFrameFormat::BorderStyle_Solid);
    f.setProperty(side.brush, QBrush(Qt::black));
  }
  return f;
}

QTextTableCell cursorCell(const QTextTable& table, const QTextCursor& cursor) {
  return table.cellAt(cursor.position());
}

// The rows (or columns) the selected cells cover, or the cursor's cell's without a selection.
bool selectedSpan(const QTextTable& table, const QTextCursor& cursor, bool rows, int& first,
                  int& count) {
  int firstRow = -1, numRows = 0, firstColumn = -1, numColumns = 0;
  cursor.selectedTableCells(&firstRow, &numRows, &firstColumn, &numColumns);
  if (numRows > 0 && numColumns > 0) {
    first = rows ? firstRow : firstColumn;
    count = rows ? numRows : numColumns;
    return true;
  }
  const QTextTableCell cell = cursorCell(table, cursor);
  if (!cell.isValid()) return false;
  first = rows ? cell.row() : cell.column();
  count = rows ? cell.rowSpan() : cell.columnSpan();
  return true;
}

// Gives a new cell the font of text, which typing into the empty cell takes.
void takeFont(QTextCharFormat& cell, const QTextCharFormat& text) {
  cell.setFont(text.font(), QTextCharFormat::FontPropertiesSpecifiedOnly);
  if (text.hasProperty(FontCharsetProperty))
    cell.setProperty(FontCharsetProperty, text.property(FontCharsetProperty));
}

// The format of a cell added beside reference: its borders, shading and font.
QTextCharFormat formatLike(const QTextTableCell& reference) {
  QTextCharFormat f = reference.format();
  if (reference.firstPosition() == reference.lastPosition()) return f;
  QTextCursor c = reference.firstCursorPosition();
  c.movePosition(QTextCursor::NextCharacter);
  takeFont(f, c.charFormat());
  return f;
}

// Gives the cells of an added row (or column) at the format of those in the reference one;
// merged cells that reach across it grew over it instead.
void formatAdded(QTextTable& table, bool row, int at, int reference) {
  const int count = row ? table.columns() : table.rows();
  for (int i = 0; i < count; ++i) {
    const int r = row ? at : i, c = row ? i : at;
    QTextTableCell added = table.cellAt(r, c);
    if (added.row() != r || added.column() != c) continue;
    added.setFormat(formatLike(row ? table.cellAt(reference, i) : table.cellAt(i, reference)));
  }
}

}  // namespace

bool isEmptyCell(const QTextTableCell& cell) { return cell.firstPosition() == cell.lastPosition(); }

std::vector<TableSlot> rowSlots(const QTextTable& table, int row) {
  std::vector<TableSlot> places;
  for (int column = 0; column < table.columns();) {
    const QTextTableCell cell = table.cellAt(row, column);
    if (!cell.isValid()) break;
    places.push_back({cell, cell.row() != row});
    column = cell.column() + std::max(cell.columnSpan(), 1);
  }
  while (places.size() > 1 && !places.back().continuation &&
         places.back().cell.format().boolProperty(FillerCellProperty) &&
         isEmptyCell(places.back().cell))
    places.pop_back();
  return places;
}

bool isCellFormat(const QTextCharFormat& format) {
  return format.hasProperty(QTextFormat::TableCellTopBorder) ||
         format.hasProperty(QTextFormat::TableCellRowSpan) ||
         format.hasProperty(FillerCellProperty);
}

QTextTableFormat tableFormat() {
  QTextTableFormat f;
  f.setBorderCollapse(true);
  f.setBorder(0);
  f.setCellSpacing(0);
  f.setCellPadding(kCellPadding);
  f.setMargin(0);
  return f;
}

QTextTable* insertTable(QTextCursor cursor, int rows, int columns, double width) {
  if (rows < 1 || columns < 1) return nullptr;
  QTextTableFormat format = tableFormat();
  format.setColumnWidthConstraints(QList<QTextLength>(
      columns, QTextLength(QTextLength::FixedLength, std::max(width / columns, 8.0))));
  cursor.beginEditBlock();
  // At the start of a paragraph the table goes before it, with no empty line of its own: Qt
  // keeps a paragraph on both sides of a table, and these are the ones around the caret.
  const QTextBlock previous = cursor.block().previous();
  const bool before = cursor.atBlockStart() && previous.isValid() &&
                      QTextCursor(previous).currentFrame() == cursor.currentFrame();
  const QTextBlockFormat paragraph = cursor.blockFormat();
  QTextTableCellFormat ruled = ruledCellFormat();
  takeFont(ruled, cursor.charFormat());
  if (before) cursor.setPosition(previous.position() + previous.length() - 1);
  QTextTable* table = cursor.insertTable(rows, columns, format);
  if (before) {
    QTextCursor after(table->document());
    after.setPosition(table->lastPosition() + 1);
    after.deleteChar();  // the split's empty remainder joins the paragraph after it
    after.setBlockFormat(paragraph);
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) table->cellAt(r, c).setFormat(ruled);
  cursor.endEditBlock();
  return table;
}

bool insertTableRow(QTextCursor cursor, bool below) {
  QTextTable* table = cursor.currentTable();
  const QTextTableCell cell = table ? cursorCell(*table, cursor) : QTextTableCell();
  if (!cell.isValid()) return false;
  const int at = below ? cell.row() + cell.rowSpan() : cell.row();
  cursor.beginEditBlock();
  table->insertRows(at, 1);
  formatAdded(*table, true, at, below ? at - 1 : at + 1);
  cursor.endEditBlock();
  return true;
}

bool insertTableColumn(QTextCursor cursor, bool right) {
  QTextTable* table = cursor.currentTable();
  const QTextTableCell cell = table ? cursorCell(*table, cursor) : QTextTableCell();
  if (!cell.isValid()) return false;
  const int at = right ? cell.column() + cell.columnSpan() : cell.column();
  const int reference = right ? at - 1 : at;  // before the insertion
  cursor.beginEditBlock();
  QTextTableFormat format = table->format();
  QList<QTextLength> widths = format.columnWidthConstraints();
  table->insertColumns(at, 1);  // copies the width of the column before, not the reference's
  if (widths.size() == table->columns() - 1) {
    widths.insert(at, widths[reference]);
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
  }
  formatAdded(*table, false, at, right ? reference : reference + 1);
  cursor.endEditBlock();
  return true;
}

bool removeTableRows(QTextCursor cursor) {
  QTextTable* table = cursor.currentTable();
  int first = 0, count = 0;
  if (!table || !selectedSpan(*table, cursor, true, first, count)) return false;
  cursor.beginEditBlock();
  table->removeRows(first, count);  // removing every row removes the table
  cursor.endEditBlock();
  return true;
}

bool removeTableColumns(QTextCursor cursor) {
  QTextTable* table = cursor.currentTable();
  int first = 0, count = 0;
  if (!table || !selectedSpan(*table, cursor, false, first, count)) return false;
  cursor.beginEditBlock();
  table->removeColumns(first, count);  // their widths go with them
  cursor.endEditBlock();
  return true;
}

}  // namespace mzws::platform
