#pragma once

#include <string_view>

#include "store/book.h"
#include "store/book_patch.h"
#include "store/passwords.h"
#include "store/random.h"

namespace mzws::store {

// Puts a changed password into the open book's own file at once, without a save: only the
// 256-byte header changes, and it is written in one piece that already carries the new check
// byte and file checksum, so the file is never left with a header that fails its checks.
class PasswordHeader {
 public:
  // True when the book was read from a book file of its own (not new, not from an executable).
  static bool hasFile(const Book& book);

  // Sets the book's password of that slot, scrambles it into the book's header record and
  // into its file's header (fresh filler, check byte, checksum) and writes that header over
  // the file's first 256 bytes. When the file on disk is no longer the one read, the whole
  // book is saved there instead (see patchOwnFile). Throws mzws::Error: Refused for a read-only
  // file ("该文件的属性是只读或不可写！请另存一文件!"), a file that no longer matches the open
  // book or one replaced under a book that may not be saved; Io or Damaged when it cannot be
  // written.
  static FileChange write(Book& book, PasswordSlot slot, std::string_view password,
                          Random& random = Random::shared());
};

}  // namespace mzws::store
