#pragma once

#include <filesystem>

#include "store/book.h"
#include "store/random.h"

namespace mzws::store {

// Builds executable books: a program with the open book appended and its book slot filled.
class ExecutableBuilder {
 public:
  explicit ExecutableBuilder(Book& book, Random& random = Random::shared());

  // Where a build stopped: reading the program, writing the book copy, writing the result.
  enum class Step { Program, Book, Destination };

  // Copies source without any book it carries, appends the open book written for publishing
  // and fills the slot. The destination is replaced only when the result is complete; the
  // build's temporary files are gone when it returns, also when it fails. Throws Refused for a
  // read-only destination ("该文件的属性是只读或不可写！请另存一文件!") or a source that is no
  // ELF program or whose slot area is in use, Io when copying fails.
  void saveexefile(const std::filesystem::path& source, const std::filesystem::path& destination,
                   std::int64_t slot = 940);

  // The step the last build reached (where it failed, when it threw).
  Step step() const { return step_; }

 private:
  Book& book_;
  Random& random_;
  Step step_ = Step::Program;
};

}  // namespace mzws::store
