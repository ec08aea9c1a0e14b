#pragma once

#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <cstddef>
#include <vector>

#include "text/rtf_events.h"

namespace mzws::platform {

// Lays RTF table rows into a QTextTable. Every cell edge (\cellx) the rows give becomes a
// column boundary of the table's grid, so a cell that reaches over several boundaries spans
// those columns; an empty cell defined as merged into its left neighbour widens it, and one
// defined as merged into the cell above lengthens that one. Rows with fewer cells than the
// grid are filled out with empty cells marked FillerCellProperty.
class RtfTableGrid {
 public:
  // One content cell of a row, lifted out of the document to go into its table cell.
  struct Content {
    QTextDocumentFragment fragment;
    std::vector<QTextBlockFormat> blocks;  // the format of each of its paragraphs
    bool empty = true;
  };

  // Whether a row of these content cells stays within the limits on a table's columns and on
  // the cells of all tables together, as a new table or joined to the open one.
  bool fits(const text::rtf::RowFormat& row, const std::vector<Content>& cells, bool join) const;
  // Lays the row out, in a new table at the cursor or as the open table's next row.
  void addRow(QTextCursor& cursor, const text::rtf::RowFormat& row,
              const std::vector<Content>& cells, bool join);

  // The open table (null before the first row, or when it was removed).
  QTextTable* table() const { return table_; }
  // The position where the block after the open table starts.
  int afterTable() const;

 private:
  // A cell as the row lays it out: its edges in twips, and how it merges.
  struct Span {
    int left = 0, right = 0;
    std::size_t content = 0;  // index of its first content cell
    text::rtf::CellFormat format;
  };

  std::vector<Span> spansOf(const text::rtf::RowFormat& row, const std::vector<Content>& cells,
                            int left) const;
  void ensureEdge(int edge);
  void place(int row, const std::vector<Span>& spans, const std::vector<Content>& cells);
  void updateWidths();

  QPointer<QTextTable> table_;
  std::vector<int> edges_;       // column boundaries in twips, left to right
  std::vector<Span> above_;      // the last row's cells
  std::size_t cellsBefore_ = 0;  // cells of the tables laid out before the open one
};

}  // namespace mzws::platform
