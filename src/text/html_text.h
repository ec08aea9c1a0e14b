#pragma once

#include <string>
#include <string_view>

namespace mzws::text {

// The charset a page declares: meta charset or the charset of an http-equiv Content-Type, in its
// first kilobyte or its head, lower-cased; empty when it declares none.
std::string htmlCharset(std::string_view page);

// The text of a page as the web engine gives its body's text, in UTF-8: the page read in its
// charset (a byte-order mark first, then the declared one, code page 936 when none), tags
// dropped, character references decoded, scripts, styles, comments and hidden elements left
// out, white space collapsed outside preformatted text, blocks on lines of their own (a blank
// line around paragraphs), table cells apart by tabs and "<br>" as a line break.
std::string htmlText(std::string_view page);

// The text copy stored with a page: htmlText in code page 936, lines ending in CR LF and
// no-break spaces as spaces; characters the code page lacks become '?'.
std::string htmlTextCopy(std::string_view page);

}  // namespace mzws::text
