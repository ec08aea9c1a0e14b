#pragma once

#include <string_view>

#include "store/book.h"
#include "store/passwords.h"
#include "store/random.h"

namespace mzws::app {

// Puts a changed password into the open book's own file at once, without a save: only the
// 256-byte header changes, and it is written in one piece that already carries the new check
// byte and file checksum, so the file is never left with a header that fails its checks.
class PasswordHeader {
 public:
  // True when the book was read from a book file of its own (not new, not from an executable).
  static bool hasFile(const store::Book& book);

  // Scrambles password into slot of the book's header record and of its file's header (fresh
  // filler, check byte, checksum) and writes that header over the file's first 256 bytes.
  // Throws mzws::Error: Refused for a read-only file ("该文件的属性是只读或不可写！请另存一文件!")
  // or a file that no longer matches the open book, Io or Damaged when it cannot be written.
  static void write(store::Book& book, store::PasswordSlot slot, std::string_view password,
                    store::Random& random = store::Random::shared());
};

}  // namespace mzws::app
