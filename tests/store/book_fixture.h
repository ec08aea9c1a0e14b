#pragma once

#include <memory>
#include <string>

#include "store/book.h"
#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "store/work_folder.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {

// A work folder and a book in a fresh temporary folder, with helpers to fill, save and reopen.
struct BookFixture {
  TempDir dir;
  std::unique_ptr<store::WorkFolder> work = std::make_unique<store::WorkFolder>(dir / "work");
  store::Book book{*work};

  // Adds an entry (under parent, -1 = top level) holding plain text; returns its position.
  int addText(const std::string& titleUtf8, const std::string& textUtf8, int parent = -1) {
    const int p =
        book.catalog.insert(parent, -1, text::cp936(titleUtf8), store::CatalogEntry::fresh());
    store::EntryStore::commit(book, p, store::EntryStore::preparePlainText(text::cp936(textUtf8)));
    return p;
  }

  // Saves to dir/name and returns the path.
  std::filesystem::path save(const std::string& name,
                             store::SaveMode mode = store::SaveMode::Save) {
    const auto path = dir / name;
    store::BookWriter writer(book);
    if (!writer.savefile1(path, mode)) throw std::runtime_error("nothing written");
    return path;
  }

  // Opens a book file into a second book sharing this work folder's parent.
  std::unique_ptr<store::Book> reopen(const std::filesystem::path& path,
                                      const std::string& password = {}) {
    if (!otherWork) otherWork = std::make_unique<store::WorkFolder>(dir / "work2");
    auto b = std::make_unique<store::Book>(*otherWork);
    store::BookReader::open(*b, store::locateBook(path), password);
    return b;
  }

  std::unique_ptr<store::WorkFolder> otherWork;
};

// A stand-in program: an ELF start, a free slot area, and a tail like templates and a help book.
inline std::string fakeProgram() {
  std::string p =
      "\x7f"
      "ELF";
  p.resize(824, 'h');
  p.append(200, '\0');
  p.append(3000, 'c');
  return p;
}

// Rewrites part of a book file, then makes its header check byte and checksum match again so
// that the reader gets past them.
void patchBook(const std::filesystem::path& path, std::int64_t offset, const std::string& bytes,
               std::int64_t base = 0);
// Recomputes the header check byte and the file checksum of the book at base.
void refreshChecks(const std::filesystem::path& path, std::int64_t base = 0);
// The whole header of a book file.
store::HeaderRecord readHeader(const std::filesystem::path& path, std::int64_t base = 0);

}  // namespace mzws::test
