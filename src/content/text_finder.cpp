#include "content/text_finder.h"

#include <algorithm>

#include "platform/rich_text_edit.h"
#include "text/bytes.h"
#include "text/cp936.h"

namespace mzws::content {
namespace {

// Editor characters in code page 936 bytes: a double-byte character and a CR LF pair count one.
// (Counting bytes of 0x80 and above miscounts characters whose second byte is below 0x80.)
int characters(std::string_view bytes) {
  int count = 0;
  for (std::size_t i = 0; i < bytes.size(); ++count) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      i += 2;
    } else {
      i += text::cp936CharLen(bytes, i);
    }
  }
  return count;
}

}  // namespace

std::optional<TextFinder::Match> TextFinder::next(std::string_view text, std::string_view find,
                                                  bool hasSelection) {
  // The next search starts at the last byte of the previous match, so overlapping matches are
  // found; a one-byte find text starts one byte on, or it would find the same match forever.
  const std::size_t at =
      hasSelection ? matchOffset_ + std::max<std::size_t>(find.size(), 2) - 1 : 0;
  const std::string haystack = text::asciiLower(text);
  const std::string needle = text::asciiLower(find);
  std::size_t found = std::string::npos;
  std::size_t boundary = 0;  // walks character starts; matches only move forward
  std::size_t from = at;
  while (!needle.empty() && from <= haystack.size()) {
    found = haystack.find(needle, from);
    if (found == std::string::npos) break;
    while (boundary < found) boundary += text::cp936CharLen(haystack, boundary);
    // A match inside a double-byte character is none.
    if (boundary == found) break;
    from = found + 1;
    found = std::string::npos;
  }
  if (found == std::string::npos) {
    matchOffset_ = 0;
    return std::nullopt;
  }
  matchOffset_ = found;
  return Match{characters(std::string_view(text).substr(0, found)), characters(find)};
}

bool TextFinder::next(platform::RichTextEdit& editor, std::string_view find) {
  const std::optional<Match> match = next(searchText(editor), find, editor.selectionLength() > 0);
  if (!match) {
    editor.setSelection(editor.selectionStart(), 0);
    return false;
  }
  editor.setSelection(match->start, match->length);
  return true;
}

std::string TextFinder::searchText(const platform::RichTextEdit& editor) {
  QString plain = editor.toPlainText();
  plain.replace(QChar::ObjectReplacementCharacter, u' ');
  plain.replace(u'\n', QStringLiteral("\r\n"));
  return text::utf8ToCp936(plain.toStdString()).bytes;
}

std::string TextFinder::leadingBytes(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t len = text::cp936CharLen(text, end);
    if (end + len > maxBytes) break;
    end += len;
  }
  return std::string(text.substr(0, end));
}

}  // namespace mzws::content
