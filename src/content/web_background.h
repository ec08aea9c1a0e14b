#pragma once

#include <QString>

namespace mzws::store {
class Book;
}

namespace mzws::content {

class TempNames;

// The book's web background picture: its file in the run folder ("mzbkimage" + the extension
// of its type) and its place in the pages shown.
class WebBackground {
 public:
  // The picture type of a file extension: 1 ".bmp", 2 ".jpg", 3 ".gif", 0 for any other.
  static int typeOf(const QString& extension);
  // Writes the book's picture into the run folder, removing those of other types; false when
  // it has one that could not be written.
  static bool unpack(const store::Book& book, const TempNames& names);
  // Gives a page of the run folder the picture file as its body's background, unless the
  // body's own background file lies there; the page file is rewritten only when it changes.
  static void apply(const QString& page, const QString& picture, const QString& runFolder);
};

}  // namespace mzws::content
