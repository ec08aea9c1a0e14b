#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/book.h"
#include "store/held_file.h"

namespace mzws::store {

// Bytes to write over part of a book file, at an offset from the book's start.
struct BookPatch {
  std::int64_t offset = 0;
  std::string bytes;
};

// Makes the patches from the file as it is on disk (read through `file`).
using PatchMaker = std::function<std::vector<BookPatch>(const InFile& file)>;

// Writes patches over a book file in place, with the file checksum made to match: under the
// book's lock, through a descriptor of the file at the held file's path, and only when that is
// the held file itself, unchanged since it was read; flushed to disk before it returns. False,
// with nothing written, when the path names another file (replaced or rewritten by another
// program). Throws Io when the file cannot be written, after putting back what was written.
bool patchHeldBook(HeldFile& held, std::int64_t base, const PatchMaker& make);

// How a change meant for the open book's own file reached it.
enum class FileChange { Patched, Saved };

// Patches the open book's own file. When its path no longer names the file the book was read
// from, the whole book is written there instead, as "另存为" writes it (open mode and cover
// kept) — unless the book may not be saved (locked, a data error, or the file it was read from
// rewritten in place), which refuses (refuseReplaced) and writes nothing.
FileChange patchOwnFile(Book& book, const PatchMaker& make);

}  // namespace mzws::store
