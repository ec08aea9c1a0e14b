#include "document_runs.h"

#include <QTextBlock>
#include <cmath>

#include "platform/text_properties.h"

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
