#include "document_runs.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <cmath>

#include "platform/text_properties.h"
#include "platform/text_tables.h"

namespace mzws::test {

std::vector<Paragraph> paragraphsOf(const QTextDocument& document) {
  std::vector<Paragraph> out;
  QFont font = document.defaultFont();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    Paragraph p;
    QTextBlockFormat bf = block.blockFormat();
    Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    p.align = (a & Qt::AlignHCenter)   ? 1
              : (a & Qt::AlignJustify) ? 3
              : (a & Qt::AlignRight)   ? 2
                                       : 0;
    auto twips = [](double px) { return static_cast<int>(std::lround(px * 15)); };
    p.left = twips(bf.leftMargin());
    p.first = twips(bf.textIndent());
    p.right = twips(bf.rightMargin());
    p.before = twips(bf.topMargin());
    p.after = twips(bf.bottomMargin());
    p.lineHeightType = bf.lineHeightType();
    p.lineHeight = p.lineHeightType == QTextBlockFormat::ProportionalHeight
                       ? std::round(bf.lineHeight())
                       : twips(bf.lineHeight());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextCharFormat f = it.fragment().charFormat();
      Run r;
      r.text = it.fragment().text();
      QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
      r.family = families.isEmpty() ? font.family() : families.first();
      r.points = f.fontPointSize() > 0 ? f.fontPointSize() : font.pointSizeF();
      r.bold = f.fontWeight() >= QFont::DemiBold;
      r.italic = f.fontItalic();
      r.underline = f.fontUnderline();
      r.strike = f.fontStrikeOut();
      r.color = f.foreground().style() == Qt::NoBrush ? 0 : f.foreground().color().rgb();
      r.background = f.background().style() == Qt::NoBrush ? 0 : f.background().color().rgb();
      r.offsetHalfPoints = f.intProperty(platform::OffsetHalfPointsProperty);
      r.script = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                 : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2
                                                                            : 0;
      r.link = f.isAnchor() ? f.anchorHref() : QString();
      if (!p.runs.empty()) {
        Run merged = p.runs.back();
        merged.text = r.text;
        if (merged == r) {
          p.runs.back().text += r.text;
          continue;
        }
      }
      p.runs.push_back(r);
    }
    out.push_back(p);
  }
  return out;
}

std::vector<Table> tablesOf(const QTextDocument& document) {
  std::vector<Table> out;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextTable* table = QTextCursor(block).currentTable();
    if (!table || block.position() != table->firstPosition()) continue;
    Table t;
    t.rows = table->rows();
    t.columns = table->columns();
    for (const QTextLength& w : table->format().columnWidthConstraints())
      t.widths.push_back(w.rawValue() * 15);
    for (int r = 0; r < t.rows; ++r) {
      for (int c = 0; c < t.columns; ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        if (cell.row() != r || cell.column() != c) continue;
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        Cell v;
        v.row = r;
        v.column = c;
        v.rowSpan = cell.rowSpan();
        v.columnSpan = cell.columnSpan();
        QTextCursor text = cell.firstCursorPosition();
        text.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        v.text = text.selection().toPlainText();
        v.shading = f.background().style() == Qt::NoBrush ? 0 : f.background().color().rgb();
        v.filler = f.boolProperty(platform::FillerCellProperty);
        for (std::size_t side = 0; side < 4; ++side) {
          const platform::CellBorderSide& p = platform::kCellBorderSides[side];
          v.borderWidth[side] = static_cast<int>(std::lround(f.doubleProperty(p.width) * 15));
          v.borderStyle[side] = f.intProperty(p.style);
          const QBrush brush = f.brushProperty(p.brush);
          v.borderColor[side] = brush.style() == Qt::NoBrush ? 0 : brush.color().rgb();
        }
        v.valign = f.verticalAlignment();
        t.cells.push_back(v);
      }
    }
    out.push_back(t);
  }
  return out;
}

void expectSameTables(const std::vector<Table>& actual, const std::vector<Table>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("table " + std::to_string(i));
    EXPECT_EQ(actual[i].rows, expected[i].rows);
    EXPECT_EQ(actual[i].columns, expected[i].columns);
    EXPECT_EQ(actual[i].cells, expected[i].cells);
    ASSERT_EQ(actual[i].widths.size(), expected[i].widths.size());
    for (std::size_t c = 0; c < actual[i].widths.size(); ++c)
      EXPECT_NEAR(actual[i].widths[c], expected[i].widths[c], 2) << "column " << c;
  }
}

void PrintTo(const Cell& c, std::ostream* out) {
  *out << "{(" << c.row << ',' << c.column << ") " << c.rowSpan << 'x' << c.columnSpan << " \""
       << c.text.toStdString() << "\" bg=" << std::hex << c.shading << std::dec
       << (c.filler ? " filler" : "") << " valign=" << c.valign << " borders";
  for (std::size_t side = 0; side < 4; ++side)
    *out << ' ' << c.borderWidth[side] << '/' << c.borderStyle[side] << '/' << std::hex
         << c.borderColor[side] << std::dec;
  *out << '}';
}

void PrintTo(const Run& r, std::ostream* out) {
  *out << "{\"" << r.text.toStdString() << "\" " << r.family.toStdString() << ' ' << r.points
       << (r.bold ? " b" : "") << (r.italic ? " i" : "") << (r.underline ? " u" : "")
       << (r.strike ? " s" : "") << " color=" << std::hex << r.color << " bg=" << r.background
       << std::dec << " off=" << r.offsetHalfPoints << " script=" << r.script
       << " link=" << r.link.toStdString() << '}';
}

void PrintTo(const Paragraph& p, std::ostream* out) {
  *out << "[align=" << p.align << " li=" << p.left << " fi=" << p.first << " ri=" << p.right
       << " sb=" << p.before << " sa=" << p.after << " line=" << p.lineHeightType << ':'
       << p.lineHeight;
  for (const Run& r : p.runs) {
    *out << ' ';
    PrintTo(r, out);
  }
  *out << ']';
}

}  // namespace mzws::test
