#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "text/link_colours.h"

class QTextDocument;

namespace mzws::navigate {

// The text colour of the character at a document position as 0xRRGGBB (0 for the automatic
// colour and past the end).
std::uint32_t textColourAt(const QTextDocument& document, int position);

// The link kind the colour of that character marks.
inline text::LinkKind linkKindAt(const QTextDocument& document, int position) {
  return text::linkKindOf(textColourAt(document, position));
}

// The link run around the character at position (getlinkstr): the characters of its line
// that share its colour, within the run's reach, in code page 936 and trimmed.
std::string getlinkstr(const QTextDocument& document, int position);

// Whether the character at position begins the text or one of its lines.
bool startsLine(const QTextDocument& document, int position);

}  // namespace mzws::navigate
