#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mzws::platform {
class RichTextEdit;
}

namespace mzws::content {

// The editor's find: searches forward in code page 936 bytes without regard to ASCII case and
// remembers where the last match began, so that the next search starts at its last byte.
class TextFinder {
 public:
  // A match in editor characters.
  struct Match {
    int start = 0;
    int length = 0;
  };

  // Searches text for find: from the beginning when nothing is selected, else from the last
  // byte of the previous match (one byte on for a one-byte find text). Matches begin on whole
  // characters. Found: the offset is stored and the match returned in
  // characters; not found: the stored offset becomes 0.
  std::optional<Match> next(std::string_view text, std::string_view find, bool hasSelection);
  // Runs next over the editor's text and selects the match; without one collapses the
  // selection. False when nothing more was found.
  bool next(platform::RichTextEdit& editor, std::string_view find);

  // The 0-based byte offset of the last match.
  std::size_t matchOffset() const { return matchOffset_; }

  // The editor's text as the find reads it: code page 936, paragraphs as CR LF, a picture as
  // one blank, so that byte counts convert to editor characters.
  static std::string searchText(const platform::RichTextEdit& editor);
  // At most the first maxBytes of text, cut before a character that would not fit.
  static std::string leadingBytes(std::string_view text, std::size_t maxBytes);

 private:
  std::size_t matchOffset_ = 0;
};

}  // namespace mzws::content
