#pragma once

#include <QRgb>
#include <QString>
#include <QTextDocument>
#include <array>
#include <ostream>
#include <vector>

namespace mzws::test {

// One run of equally formatted text, with every format value the RTF round trip must keep,
// resolved against the document's defaults.
struct Run {
  QString text;
  QString family;
  double points = 0;
  bool bold = false, italic = false, underline = false, strike = false;
  QRgb color = 0;       // 0: automatic
  QRgb background = 0;  // 0: none
  int offsetHalfPoints = 0;
  int script = 0;  // 0 normal, 1 super, 2 sub
  QString link;
  bool operator==(const Run&) const = default;
};

// One paragraph: its format (in twips) and its runs.
struct Paragraph {
  int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
  int left = 0, first = 0, right = 0, before = 0, after = 0;
  int lineHeightType = 0;  // QTextBlockFormat::LineHeightTypes
  double lineHeight = 0;
  std::vector<Run> runs;
  bool operator==(const Paragraph&) const = default;
};

// The document as paragraphs of runs; adjacent runs of the same format are merged.
std::vector<Paragraph> paragraphsOf(const QTextDocument& document);

// A table cell with what the RTF round trip must keep of it; borders per side (top, left,
// bottom, right) with their width in twips (0: none), Qt style and colour.
struct Cell {
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
  QString text;         // paragraphs joined by '\n'
  QRgb shading = 0;     // 0: none
  bool filler = false;  // fills out a short row
  std::array<int, 4> borderWidth{}, borderStyle{};
  std::array<QRgb, 4> borderColor{};
  int valign = 0;  // QTextCharFormat::VerticalAlignment
  bool operator==(const Cell&) const = default;
};

// A table: its grid, column widths in twips, and each cell once, row by row.
struct Table {
  int rows = 0, columns = 0;
  std::vector<double> widths;
  std::vector<Cell> cells;
};

// The document's tables, in order (tables in table cells too).
std::vector<Table> tablesOf(const QTextDocument& document);

// Fails the test unless both have the same tables: cells alike, widths within a twip or two.
void expectSameTables(const std::vector<Table>& actual, const std::vector<Table>& expected);

void PrintTo(const Run& run, std::ostream* out);
void PrintTo(const Paragraph& paragraph, std::ostream* out);
void PrintTo(const Cell& cell, std::ostream* out);

}  // namespace mzws::test
