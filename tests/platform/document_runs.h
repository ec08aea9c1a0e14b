#pragma once

#include <QRgb>
#include <QString>
#include <QTextDocument>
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

void PrintTo(const Run& run, std::ostream* out);
void PrintTo(const Paragraph& paragraph, std::ostream* out);

}  // namespace mzws::test
