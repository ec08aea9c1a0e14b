#include "content/text_finder.h"

#include "platform/rich_text_edit.h"
#include "text/bytes.h"
#include "text/cp936.h"
#include "text/text_count.h"

namespace mzws::content {
namespace {

int characters(std::string_view bytes) { return static_cast<int>(text::strsinglelen(bytes)); }

}  // namespace

std::optional<TextFinder::Match> TextFinder::next(std::string_view text, std::string_view find,
                                                  bool hasSelection) {
  const std::size_t start = hasSelection ? find.size() + matchOffset_ : 0;
  const std::string haystack = text::asciiLower(text);
  const std::string needle = text::asciiLower(find);
  std::size_t at = start > 0 ? start - 1 : 0;
  std::size_t found = std::string::npos;
  std::size_t boundary = 0;  // walks character starts; matches only move forward
  while (!needle.empty() && at <= haystack.size()) {
    found = haystack.find(needle, at);
    if (found == std::string::npos) break;
    while (boundary < found) boundary += text::cp936CharLen(haystack, boundary);
    // A match inside a double-byte character is none.
    if (boundary == found) break;
    at = found + 1;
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
