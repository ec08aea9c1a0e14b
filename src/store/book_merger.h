#pragma once

#include <filesystem>

#include "store/book.h"
#include "store/exe_slots.h"

namespace mzws::store {

// How another book comes into the open one.
enum class MergeMode { Merge = 0, Paste = 1 };

// Appends another book file (its catalog, records, stored items and annotations) to the open
// book. Each refused check throws Refused with the system's message and changes nothing; a
// section that cannot be read throws Damaged with its message.
class BookMerger {
 public:
  static void openmwsfile11(Book& book, const std::filesystem::path& file, MergeMode mode);
  // The same for a book at an offset of a file (the book carried by an executable).
  static void openmwsfile11(Book& book, const BookSource& source, MergeMode mode);
};

}  // namespace mzws::store
