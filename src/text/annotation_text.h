#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::text {

// A book's annotation text is a run of records: a name line ".." + name, the annotation's
// lines, and a closing line "....", every line ending CR LF. The text is code page 936 and
// comes from the book, so none of these rely on it being well formed.

// One record: its name and its text (lines joined by their own line breaks, none at the end).
struct Annotation {
  std::string name;
  std::string text;
  bool operator==(const Annotation&) const = default;
};

// The text of the annotation that ".." + name finds first, searched as bytes anywhere in the
// text: a longer name that begins with name wins when it comes first. The text runs from the
// end of that line to the next line that begins "...." (or to the end when none follows).
// Nothing when ".." + name does not occur.
std::optional<std::string> findAnnotation(std::string_view annotations, std::string_view name);

// The records in order, read line by line; lines outside records are passed over, and a record
// without its closing line holds what follows its name line.
std::vector<Annotation> listAnnotations(std::string_view annotations);

// Removes the first record whose name is exactly name: its name line, its text and its closing
// line with the line break. False when there is none.
bool removeAnnotation(std::string& annotations, std::string_view name);

// Appends a record (on a line of its own when the text does not end with a line break).
void appendAnnotation(std::string& annotations, std::string_view name, std::string_view text);

}  // namespace mzws::text
