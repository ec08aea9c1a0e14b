#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextTable>
#include <cstddef>
#include <utility>
#include <vector>

#include "text/rtf_events.h"

namespace mzws::platform {

// Collects the rows of an RTF table and lays them out as one QTextTable when the table ends
// (Qt rebuilds a table's grid on every change of its shape, so a table grown row by row costs
// the square of its size). Every cell edge (\cellx) of the rows becomes a column boundary of
// the grid, so a cell that reaches over several boundaries spans those columns; an empty cell
// defined as merged into its left neighbour widens it, and one defined as merged into the
// cell above lengthens that one. Rows with fewer cells than the grid are filled out with empty
// cells marked FillerCellProperty.
class RtfTableGrid {
 public:
  // One content cell of a row, lifted out of the document to go into its table cell: its
  // paragraphs with their formats and runs (pictures are runs of U+FFFC in an image format).
  struct Paragraph {
    QTextBlockFormat format;
    std::vector<std::pair<QString, QTextCharFormat>> runs;
  };
  struct Content {
    std::vector<Paragraph> paragraphs;
    bool empty = true;
  };

  // Whether a row of these content cells may join the open table (or start one) within the
  // limits on a table's columns and on the cells of all tables together.
  bool fits(const text::rtf::RowFormat& row, const std::vector<Content>& cells) const;
  // Adds the row to the open table, opening one when none is.
  void addRow(const text::rtf::RowFormat& row, std::vector<Content> cells);
  // Whether rows wait to be laid out.
  bool open() const { return !rows_.empty(); }
  // Lays the open table out at position and closes it; null when none was open.
  QTextTable* close(QTextDocument& document, int position);

 private:
  // A cell as its row lays it out: its edges in twips, its content and definition.
  struct Span {
    int left = 0, right = 0;
    std::size_t content = 0;  // index of its first content cell
    text::rtf::CellFormat format;
  };
  struct Row {
    std::vector<Span> spans;
    std::vector<Content> cells;
  };

  std::vector<Span> spansOf(const text::rtf::RowFormat& row, const std::vector<Content>& cells,
                            int left) const;

  std::vector<Row> rows_;
  std::vector<int> edges_;       // column boundaries in twips, left to right
  text::rtf::RowFormat first_;   // the first row's placement: left edge and alignment
  std::size_t cellsBefore_ = 0;  // cells of the tables laid out before
};

}  // namespace mzws::platform
