#include "platform/rtf_table_grid.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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
// Each merge of cells makes Qt go over the whole table once; past this many cells gone over,
// the remaining cells of a hostile table stay unmerged.
constexpr std::size_t kMaxMergeWork = 20'000'000;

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

// edges with more added, sorted and each once.
std::vector<int> unionOf(std::vector<int> edges, const std::vector<int>& more) {
  edges.insert(edges.end(), more.begin(), more.end());
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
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

bool RtfTableGrid::fits(const RowFormat& row, const std::vector<Content>& cells) const {
  const int left = open() ? first_.left : row.left;
  std::vector<int> rights;
  for (const Span& span : spansOf(row, cells, left)) rights.push_back(span.right);
  const std::size_t columns = unionOf(open() ? edges_ : std::vector<int>{left}, rights).size() - 1;
  return columns <= kMaxColumns && cellsBefore_ + (rows_.size() + 1) * columns <= kMaxCells;
}

void RtfTableGrid::addRow(const RowFormat& row, std::vector<Content> cells) {
  if (!open()) {
    first_ = row;
    edges_ = {row.left};
  }
  Row added;
  added.spans = spansOf(row, cells, first_.left);
  std::vector<int> rights;
  for (const Span& span : added.spans) rights.push_back(span.right);
  edges_ = unionOf(std::move(edges_), rights);
  added.cells = std::move(cells);
  rows_.push_back(std::move(added));
}

QTextTable* RtfTableGrid::close(QTextDocument& document, int position) {
  if (!open()) return nullptr;
  const int rows = static_cast<int>(rows_.size());
  const int columns = static_cast<int>(edges_.size()) - 1;
  auto columnOf = [this](int edge) {
    return static_cast<int>(std::lower_bound(edges_.begin(), edges_.end(), edge) - edges_.begin());
  };

  // Which cell each span starts or lengthens: a cell that starts in its row, or the one above
  // that an empty cell merged down from it lengthens.
  struct Origin {
    int row, column, rowSpan, columnSpan;
    const Span* span;
    const Content* content;
  };
  std::vector<Origin> origins;
  std::vector<std::size_t> above;  // origin of each span of the row above
  for (int r = 0; r < rows; ++r) {
    const Row& row = rows_[static_cast<std::size_t>(r)];
    std::vector<std::size_t> here;
    for (const Span& span : row.spans) {
      const Content& content = row.cells[span.content];
      const int column = columnOf(span.left);
      const int end = columnOf(span.right);
      std::size_t origin = origins.size();
      if (r > 0 && span.format.vertical == CellFormat::Merge::Continue && content.empty) {
        const Row& up = rows_[static_cast<std::size_t>(r) - 1];
        for (std::size_t j = 0; j < up.spans.size(); ++j) {
          const Span& u = up.spans[j];
          if (u.left == span.left && u.right == span.right &&
              u.format.vertical != CellFormat::Merge::None)
            origin = above[j];
        }
      }
      if (origin < origins.size()) {
        ++origins[origin].rowSpan;
      } else {
        origins.push_back({r, column, 1, end - column, &span, &content});
      }
      here.push_back(origin);
    }
    above = std::move(here);
  }

  QTextTableFormat format = tableFormat();
  format.setAlignment(first_.align == RowFormat::Align::Center  ? Qt::AlignHCenter
                      : first_.align == RowFormat::Align::Right ? Qt::AlignRight
                                                                : Qt::AlignLeft);
  if (first_.left > 0) format.setLeftMargin(first_.left / kTwipsPerPixel);
  QList<QTextLength> widths;
  for (std::size_t j = 0; j + 1 < edges_.size(); ++j)
    widths << QTextLength(QTextLength::FixedLength, (edges_[j + 1] - edges_[j]) / kTwipsPerPixel);
  format.setColumnWidthConstraints(widths);
  QTextCursor at(&document);
  at.setPosition(position);
  QTextTable* table = at.insertTable(rows, columns, format);

  // Formats first, while the grid stays as made; then the merges; then the contents, last
  // cell first, so that no insertion moves a cell still to fill.
  const QTextTableCellFormat filler = fillerFormat();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) table->cellAt(r, c).setFormat(filler);
  for (const Origin& o : origins)
    table->cellAt(o.row, o.column).setFormat(qtCellFormat(o.span->format));
  std::size_t work = 0;
  const std::size_t size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  for (const Origin& o : origins) {
    if (o.rowSpan == 1 && o.columnSpan == 1) continue;
    if ((work += size) > kMaxMergeWork) break;
    table->mergeCells(o.row, o.column, o.rowSpan, o.columnSpan);
  }
  std::vector<std::pair<int, const Content*>> fills;
  for (const Origin& o : origins)
    fills.emplace_back(table->cellAt(o.row, o.column).firstPosition(), o.content);
  std::sort(fills.begin(), fills.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [start, content] : fills) {
    QTextCursor cell(&document);
    cell.setPosition(start);
    bool first = true;
    for (const Paragraph& paragraph : content->paragraphs) {
      if (!first) cell.insertBlock(paragraph.format);
      if (first) cell.setBlockFormat(paragraph.format);
      first = false;
      for (const auto& [text, charFormat] : paragraph.runs) cell.insertText(text, charFormat);
    }
  }

  cellsBefore_ += size;
  rows_.clear();
  edges_.clear();
  return table;
}

}  // namespace mzws::platform
