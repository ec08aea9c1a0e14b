#pragma once

#include <filesystem>
#include <vector>

#include "store/book.h"

namespace mzws::navigate {

// The bookmark side file of a book read from an executable book, which cannot be written back:
// a signed 32-bit count, then that many catalog positions of the bookmarked entries in catalog
// order, little-endian.
class BookmarkFile {
 public:
  // The executable's path without its ".exe" (in any case) + "书签.msq". An executable without
  // that suffix, as programs on Linux usually are, keeps its whole path. The path is not
  // lower-cased: on a case-sensitive file system that would name another folder.
  static std::filesystem::path pathFor(const std::filesystem::path& executable);

  // The positions of the bookmarked entries of the book, in catalog order.
  static std::vector<int> flagged(const store::Book& book);

  // Sets the bookmark flag of every entry the file lists; positions outside the catalog and a
  // count the file cannot hold are ignored. Returns how many flags were set; 0 without a file.
  static int load(const std::filesystem::path& file, store::Book& book);

  // Writes the book's bookmarks into the file, or removes the file when there are none.
  // Errors are swallowed: the bookmark changes are lost, closing goes on.
  static void keep(const std::filesystem::path& file, const store::Book& book, bool changed);
};

}  // namespace mzws::navigate
