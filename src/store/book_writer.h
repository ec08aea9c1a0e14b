#pragma once

#include <filesystem>
#include <string>

#include "store/book.h"
#include "store/random.h"

namespace mzws::store {

// What the writer encodes and writes.
enum class SaveMode {
  Save = 0,        // "保存": the normal open mode is encoded
  SaveAs = 1,      // "另存为": the book's open mode; banner in read-only and browse modes
  Executable = 2,  // building an executable book: as SaveAs, and the cover
  Upgrade = 5,     // an upgrade file: browse mode, "!" after the marker, no web background
};

// Writes the open book to book files.
class BookWriter {
 public:
  explicit BookWriter(Book& book, Random& random = Random::shared());

  // Writes the whole book to target. Returns false without writing when the catalog is empty,
  // the target empty or the book locked. The file is written beside the target (under a name
  // of its own) and replaces it only when complete, holding the target's book lock. Throws Refused
  // with "该文件的属性是只读或不可写！请另存一文件!" for a read-only target and errors with the
  // stage reached (from 20 up) otherwise.
  bool Savefile(const std::filesystem::path& target, SaveMode mode);

  // Savefile, then the book belongs to target: path recorded, state 1, bookmarks saved.
  bool savefile1(const std::filesystem::path& target, SaveMode mode);

  // Rewrites the records in the book's own file (only bookmarks changed) and its checksum.
  void Savefile3();

  // Writes rows first..last with the given catalog text as a book of its own; the open and
  // modify passwords go with it only when withPasswords.
  bool Savemltofile(const std::filesystem::path& target, SaveMode mode,
                    const std::string& catalogText, int first, int last, bool withPasswords);

  // Copies every item still in the book's source file into the work folder.
  void stage();

  // Also writes the cover in save and save-as, for a book published in a later run (the
  // command line); off by default, when only publishing writes it.
  void keepCover(bool on) { keepCover_ = on; }

 private:
  struct Job;
  void write(const Job& job, const std::filesystem::path& target);

  Book& book_;
  Random& random_;
  int stage_ = 20;
  bool keepCover_ = false;
};

// True when the file exists and may not be written.
bool isReadOnlyFile(const std::filesystem::path& path);

}  // namespace mzws::store
