#include "platform/rtf_table_grid.h"

#include <QTextTableCellFormat>
#include <algorithm>

#include "platform/text_properties.h"
#include "platform/text_tables.h"

namespace mzws::platform {
namespace {

using text::rtf::Border;
using text::rtf::CellFormat;
using text::rtf::RowFormat;

constexpr double kTwipsPerPixel = 15.0;
constexpr int kDefaultCellTwips = 1440;  // cells that no \cellx places
// Past these a row is left as tab-separated text: real tables stay far below them.
constexpr std::size_t kMaxColumns = 128;
constexpr std::size_t kMaxCells = 200'000;

QColor qtColor(const text::rtf::Rgb& c) { return QColor(c.r, c.g, c.b); }

QTextFrameFormat::BorderStyle qtStyle(Border::Style style) {
  switch (style) {
    case Border::Style::None:
      return QTextFrameFormat::BorderStyle_None;
    case Border::Style::Single:
      return QTextFrameFormat::BorderStyle_Solid;
    case Border::Style::Double:
      return QTextFrameFormat::BorderStyle_Double;
    case Border::Style::Dotted:
      return QTextFrameFormat::BorderStyle_Dotted;
    case Border::Style::Dashed:
      return QTextFrameFormat::BorderStyle_Dashed;
  }
  return QTextFrameFormat::BorderStyle_None;
}

QTextTableCellFormat qtCellFormat(const CellFormat& cell) {
  QTextTableCellFormat f;
  const Border* borders[] = {&cell.top, &cell.left, &cell.bottom, &cell.rightBorder};
  for (std::size_t i = 0; i < kCellBorderSides.size(); ++i) {
    const Border& b = *borders[i];
    const CellBorderSide& side = kCellBorderSides[i];
    const bool shown = b.style != Border::Style::None;
    // A border too thin for a pixel still shows as one, as word processors draw hairlines.
    f.setProperty(side.width, shown ? std::max(b.width / kTwipsPerPixel, 1.0) : 0.0);
    f.setProperty(side.style, qtStyle(b.style));
    if (shown) f.setProperty(side.brush, QBrush(b.color ? qtColor(*b.color) : QColor(Qt::black)));
  }
  if (cell.shading) f.setBackground(qtColor(*cell.shading));
  if (cell.valign == CellFormat::VAlign::Center)
    f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  if (cell.valign == CellFormat::VAlign::Bottom)
    f.setVerticalAlignment(QTextCharFormat::AlignBottom);
  return f;
}

QTextTableCellFormat fillerFormat() {
  QTextTableCellFormat f;
  f.setProperty(FillerCellProperty, true);
  return f;
}

std::size_t columnsWith(std::vector<int> edges, const std::vector<int>& more) {
  edges.insert(edges.end(), more.begin(), more.end());
  std::sort(edges.begin(), edges.end());
  return static_cast<std::size_t>(std::unique(edges.begin(), edges.end()) - edges.begin()) - 1;
}

}  // namespace

// The row's cells after horizontal merges, their edges kept right of left and of each other.
std::vector<RtfTableGrid::Span> RtfTableGrid::spansOf(const RowFormat& row,
                                                      const std::vector<Content>& cells,
                                                      int left) const {
  std::vector<Span> spans;
  int defined = row.left;
  int previous = left;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    defined = i < row.cells.size() ? row.cells[i].right : defined + kDefaultCellTwips;
    const int right = std::max(defined, previous + 1);
    previous = right;
    if (!spans.empty() && row.joinsPrevious(i, cells[i].empty)) {
      spans.back().right = right;
      continue;
    }
    Span span;
    span.left = spans.empty() ? left : spans.back().right;
    span.right = right;
    span.content = i;
    if (i < row.cells.size()) span.format = row.cells[i];
    spans.push_back(span);
  }
  return spans;
}

bool RtfTableGrid::fits(const RowFormat& row, const std::vector<Content>& cells, bool join) const {
  join = join && table_;
  const int left = join ? edges_.front() : row.left;
  std::vector<int> rights;
  for (const Span& span : spansOf(row, cells, left)) rights.push_back(span.right);
  const std::size_t columns = columnsWith(join ? edges_ : std::vector<int>{left}, rights);
  const std::size_t rows = join ? static_cast<std::size_t>(table_->rows()) + 1 : 1;
  const std::size_t others =
      cellsBefore_ + (!join && table_ ? static_cast<std::size_t>(table_->rows()) *
                                            static_cast<std::size_t>(table_->columns())
                                      : 0);
  return columns <= kMaxColumns && others + rows * columns <= kMaxCells;
}

void RtfTableGrid::addRow(QTextCursor& cursor, const RowFormat& row,
                          const std::vector<Content>& cells, bool join) {
  join = join && table_;
  if (!join) {
    if (table_)
      cellsBefore_ +=
          static_cast<std::size_t>(table_->rows()) * static_cast<std::size_t>(table_->columns());
    const std::vector<Span> spans = spansOf(row, cells, row.left);
    edges_ = {row.left};
    for (const Span& span : spans) edges_.push_back(span.right);
    QTextTableFormat format = tableFormat();
    format.setAlignment(row.align == RowFormat::Align::Center  ? Qt::AlignHCenter
                        : row.align == RowFormat::Align::Right ? Qt::AlignRight
                                                               : Qt::AlignLeft);
    if (row.left > 0) format.setLeftMargin(row.left / kTwipsPerPixel);
    above_.clear();
    table_ = cursor.insertTable(1, static_cast<int>(spans.size()), format);
    place(0, spans, cells);
  } else {
    const std::vector<Span> spans = spansOf(row, cells, edges_.front());
    for (const Span& span : spans) ensureEdge(span.right);
    table_->appendRows(1);
    place(table_->rows() - 1, spans, cells);
  }
  updateWidths();
}

int RtfTableGrid::afterTable() const { return table_ ? table_->lastPosition() + 1 : -1; }

// Makes edge a column boundary: a column it falls in splits in two, and every cell of the rows
// laid out so far keeps covering what it covered.
void RtfTableGrid::ensureEdge(int edge) {
  auto at = std::lower_bound(edges_.begin(), edges_.end(), edge);
  if (at != edges_.end() && *at == edge) return;
  const int column = static_cast<int>(at - edges_.begin());
  edges_.insert(at, edge);
  const int rows = table_->rows();
  if (column == table_->columns() + 1) {
    table_->appendColumns(1);
    for (int r = 0; r < rows; ++r) table_->cellAt(r, column - 1).setFormat(fillerFormat());
    return;
  }
  table_->insertColumns(column, 1);
  for (int r = 0; r < rows; ++r) {
    const QTextTableCell added = table_->cellAt(r, column);
    if (added.row() != r || added.column() != column) continue;  // a cell spanning the split grew
    const QTextTableCell left = table_->cellAt(r, column - 1);
    table_->mergeCells(left.row(), left.column(), left.rowSpan(), left.columnSpan() + 1);
  }
}

void RtfTableGrid::place(int row, const std::vector<Span>& spans,
                         const std::vector<Content>& cells) {
  auto columnOf = [this](int edge) {
    return static_cast<int>(std::lower_bound(edges_.begin(), edges_.end(), edge) - edges_.begin());
  };
  std::vector<Span> placed;
  int column = 0;
  for (const Span& span : spans) {
    const int end = columnOf(span.right);
    const Content& content = cells[span.content];
    bool mergedDown = false;
    if (span.format.vertical == CellFormat::Merge::Continue && content.empty && row > 0) {
      const bool partner = std::any_of(above_.begin(), above_.end(), [&](const Span& up) {
        return up.left == span.left && up.right == span.right &&
               up.format.vertical != CellFormat::Merge::None;
      });
      const QTextTableCell up = table_->cellAt(row - 1, column);
      if (partner && up.column() == column && up.columnSpan() == end - column) {
        table_->mergeCells(up.row(), column, up.rowSpan() + 1, end - column);
        mergedDown = true;
      }
    }
    if (!mergedDown) {
      table_->cellAt(row, column).setFormat(qtCellFormat(span.format));
      if (end - column > 1) table_->mergeCells(row, column, 1, end - column);
      const QTextTableCell cell = table_->cellAt(row, column);
      if (!content.empty) cell.firstCursorPosition().insertFragment(content.fragment);
      // A fragment's first paragraph takes the format of the paragraph it goes into.
      QTextBlock block = cell.firstCursorPosition().block();
      const QTextBlock last = cell.lastCursorPosition().block();
      for (const QTextBlockFormat& format : content.blocks) {
        QTextCursor(block).setBlockFormat(format);
        if (block == last) break;
        block = block.next();
      }
    }
    placed.push_back(span);
    column = end;
  }
  for (int c = column; c < table_->columns(); ++c) table_->cellAt(row, c).setFormat(fillerFormat());
  above_ = std::move(placed);
}

void RtfTableGrid::updateWidths() {
  QList<QTextLength> widths;
  for (std::size_t j = 0; j + 1 < edges_.size(); ++j)
    widths << QTextLength(QTextLength::FixedLength, (edges_[j + 1] - edges_[j]) / kTwipsPerPixel);
  QTextTableFormat format = table_->format();
  format.setColumnWidthConstraints(widths);
  table_->setFormat(format);
}

}  // namespace mzws::platform
