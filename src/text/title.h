#pragma once

#include <string>
#include <string_view>

#include "text/cp936.h"

namespace mzws::text {

// The longest title, in bytes, kept when an entry is titled from text.
inline constexpr std::size_t kTitleMaxBytes = 80;

// The title given to entries without one: "未命名" in code page 936.
extern const std::string kUntitled;

// "□" in code page 936: a title's stand-in for a character the code page lacks. Unlike '?'
// it is no sentence end, so the title is not cut there.
extern const std::string kMissingInTitle;

// Unicode text (UTF-8) as title bytes: characters code page 936 lacks become "□".
Cp936Result titleBytes(std::string_view utf8);

// Whether a title (code page 936) holds "□".
bool holdsMissingMark(std::string_view title);

// Normalises an entry title (code page 936 bytes): trims it, keeps at most 80 bytes, cuts it
// before the first sentence end (CR, LF, . ; ? ! or 。；！？ on a character boundary), drops a
// dangling lead byte, and gives "未命名" when nothing is left.
std::string normalizeTitle(std::string_view title);

// A title as saved: trimmed, "未命名" when blank.
std::string normalizeTitleForSave(std::string_view title);

// The first line of text that is not blank after trimming (untrimmed); empty when none.
std::string_view firstNonBlankLine(std::string_view text);

}  // namespace mzws::text
