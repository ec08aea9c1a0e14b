#include "navigate/editor_links.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "text/bytes.h"
#include "text/cp936.h"
#include "text/link_runs.h"

namespace mzws::navigate {
namespace {

std::uint32_t colourOf(const QTextCharFormat& format) {
  const QBrush brush = format.foreground();
  return brush.style() == Qt::NoBrush ? 0u : brush.color().rgb() & 0xFFFFFFu;
}

}  // namespace

std::uint32_t textColourAt(const QTextDocument& document, int position) {
  if (position < 0 || position >= document.characterCount() - 1) return 0;
  QTextCursor c(const_cast<QTextDocument*>(&document));
  c.setPosition(position);
  c.movePosition(QTextCursor::NextCharacter);
  return colourOf(c.charFormat());
}

bool startsLine(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  if (!block.isValid() || position <= block.position()) return true;
  // A line break inside the paragraph starts a line too.
  return block.text().at(position - block.position() - 1) == QChar::LineSeparator;
}

std::string getlinkstr(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  if (!block.isValid()) return {};
  const QString line = block.text();
  const int index = position - block.position();
  if (index < 0 || index >= line.size() || line.at(index) == QChar::LineSeparator) return {};
  // The colours of the reach around the character, read fragment by fragment.
  const int from = std::max(0, index - static_cast<int>(text::kRunBackward));
  const int to =
      std::min(static_cast<int>(line.size()), index + static_cast<int>(text::kRunForward) + 1);
  std::vector<std::uint32_t> colours(static_cast<std::size_t>(to - from), 0);
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    const int start = f.position() - block.position(), end = start + f.length();
    if (end <= from) continue;
    if (start >= to) break;
    const std::uint32_t c = colourOf(f.charFormat());
    for (int i = std::max(start, from); i < std::min(end, to); ++i)
      colours[static_cast<std::size_t>(i - from)] = c;
  }
  // A line break ends the line: the run stops at the one before or after the character.
  const auto lineStart = line.lastIndexOf(QChar::LineSeparator, index) + 1;
  const auto breakAfter = line.indexOf(QChar::LineSeparator, index);
  const int lineFrom = std::max(from, static_cast<int>(lineStart));
  const int lineTo = breakAfter < 0 ? to : std::min(to, static_cast<int>(breakAfter));
  const text::RunBounds r = text::linkRunBounds(
      static_cast<std::size_t>(index - lineFrom), static_cast<std::size_t>(lineTo - lineFrom),
      [&](std::size_t i) { return colours[i + static_cast<std::size_t>(lineFrom - from)]; });
  QString run = line.mid(lineFrom + static_cast<int>(r.begin), static_cast<int>(r.end - r.begin));
  run.remove(QChar::ObjectReplacementCharacter);
  const std::string bytes = text::utf8ToCp936(run.toStdString()).bytes;
  return std::string(text::trim(bytes));
}

}  // namespace mzws::navigate
