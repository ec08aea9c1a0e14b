#include "platform/address_highlighter.h"

#include <QRegularExpression>

namespace mzws::platform {
namespace {

// An address runs to the first blank, quote, angle bracket or non-ASCII character.
const QRegularExpression& addressPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("\\b(?:(?:https?|ftp|file|mailto|news|nntp|telnet|gopher|wais|prospero):|"
                     "www\\.)[\\x21\\x23-\\x3B\\x3D\\x3F-\\x7E]+"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

bool isTrailingPunctuation(QChar c) { return QStringView(u".,;:!?')]}").contains(c); }

}  // namespace

AddressHighlighter::AddressHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QList<AddressHighlighter::Range> AddressHighlighter::find(QStringView paragraph) {
  QList<Range> ranges;
  // Cheap test first: most paragraphs hold no address at all.
  if (!paragraph.contains(u':') &&
      !paragraph.contains(QLatin1String("www."), Qt::CaseInsensitive)) {
    return ranges;
  }
  auto it = addressPattern().globalMatch(paragraph);
  while (it.hasNext()) {
    QRegularExpressionMatch m = it.next();
    qsizetype start = m.capturedStart();
    qsizetype end = m.capturedEnd();
    // Sentence punctuation after an address is not part of it.
    while (end > start && isTrailingPunctuation(paragraph[end - 1])) --end;
    QStringView address = paragraph.mid(start, end - start);
    qsizetype schemeEnd = address.indexOf(u':');
    bool valid = address.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
                     ? address.size() > 4
                     : schemeEnd >= 0 && schemeEnd + 1 < address.size();
    if (valid) ranges.append({start, end - start});
  }
  return ranges;
}

void AddressHighlighter::highlightBlock(const QString& text) {
  const QList<Range> ranges = find(text);
  if (ranges.isEmpty()) return;
  QTextCharFormat underline;
  underline.setFontUnderline(true);
  for (const Range& r : ranges) {
    setFormat(static_cast<int>(r.start), static_cast<int>(r.length), underline);
  }
}

}  // namespace mzws::platform
