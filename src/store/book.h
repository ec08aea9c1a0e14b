#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/catalog.h"
#include "store/header_record.h"
#include "store/held_file.h"
#include "store/settings_block.h"
#include "store/work_folder.h"

namespace mzws::store {

// Where an item lies: a file and the absolute offset of its first byte (the lead word for
// content, link and properties items). An item of a book file is read through the file held
// open since the book was read; a work-folder store by its path.
struct ItemPlace {
  std::filesystem::path file;
  std::int64_t offset = 0;
  std::shared_ptr<HeldFile> held;

  // True when the file the item lies in is gone (a held file never is).
  bool missing() const;
  // The place n bytes further on in the same file.
  ItemPlace advanced(std::int64_t n) const { return {file, offset + n, held}; }
};

// The files items are read from, each opened once. Throws Refused (refuseReplaced) for a held
// file that another program has written into since it was read.
class ItemFiles {
 public:
  const InFile& of(const ItemPlace& place);

 private:
  std::deque<InFile> opened_;  // a deque keeps the files where they are as it grows
};

// Section starts of a book file (absolute, the appended book's base included).
struct SectionStarts {
  std::int64_t content = 0, link = 0, music = 0, props = 0;
};

// Another book file whose items are referenced in place (ContentStore n >= 2).
struct OtherSource {
  std::filesystem::path path;
  SectionStarts sections;
  std::shared_ptr<HeldFile> held;
};

// A book-level picture or text carried with the book.
struct BookItem {
  bool present = false;
  std::string bytes;
};

// The open book: catalog with records, book-level records and values, and where its items lie.
class Book {
 public:
  explicit Book(WorkFolder& work);

  // Reset to an empty new book: records fresh, catalog empty, stores emptied.
  void reset();
  // Any change: state 1 becomes 2 and 3 becomes 0.
  void markChanged();

  WorkFolder& work() const { return *work_; }
  // Gives the settings a new reading-notes name: "ddhhnnss" of now + ".bj".
  static void assignNotesName(SettingsBlock& settings);
  // Whether a stored reading-notes name is kept: 11 bytes that name a file of the notes folder
  // (no folder part, no control characters), since the book chooses it.
  static bool keepsNotesName(std::string_view name);

  // Where the entry's items lie now.
  ItemPlace contentPlace(const CatalogEntry& e) const;
  ItemPlace linkPlace(const CatalogEntry& e) const;
  ItemPlace musicPlace(const CatalogEntry& e) const;
  ItemPlace propsPlace(const CatalogEntry& e) const;

  // Appends bytes to a work-folder store; returns the 1-based position of their first byte.
  std::int32_t appendToStore(Store store, std::string_view bytes);
  std::int64_t storeEnd(Store s) const { return storeEnds[static_cast<int>(s)]; }

  bool locked() const { return isLocked; }
  std::string versionString() const { return header.version(); }

  Catalog catalog;
  HeaderRecord header;
  SettingsBlock settings;
  TextFormatRecord textFormat;
  std::string notice;  // password-prompt notice, rich text, as saved by the editor

  std::filesystem::path bookPath;  // empty for a new book or one from an executable
  // The file whose sections hold the items with store 0 (the book file or the executable),
  // held open from reading until the book is reset or saved to another file.
  std::shared_ptr<HeldFile> source;
  std::filesystem::path sourcePath() const {
    return source ? source->path() : std::filesystem::path();
  }
  std::int64_t sourceBase = 0;  // offset of the book inside sourcePath
  SectionStarts sections;
  std::vector<OtherSource> otherSources;  // index n - 2 for ContentStore n
  std::array<std::int64_t, 4> storeEnds{};

  int state = 0;  // book state: 0 new/changed, 1 saved, 2 saved+changed, 3 exe
  bool bookmarksChanged = false;
  OpenMode openMode = OpenMode::Normal;
  bool isLocked = false;
  int noCopy = 1;  // 1 copying allowed, 2 denied while not editable
  std::string openPassword, modifyPassword, thirdPassword, upgradePasswordText;
  int currentEntry = 0;
  bool dataError = false;
  bool fromExecutable = false;

  // Book-level items, unpacked.
  BookItem cover;           // picture or rich text (S340)
  std::string annotations;  // annotation list text
  BookItem banner;
  BookItem webBackground;    // type in S332
  std::string startupLinks;  // plain text, ";;;"-separated
  // Part 16: the file set of the browse-mode background picture, left in its book file.
  std::int64_t backgroundFileSetOffset = 0, backgroundFileSetSize = 0;
  // Browse-mode background line file ("mwsinid"); the writer appends its file set when set.
  std::filesystem::path backgroundLineFile;
  // Upgrade files merged when the book was opened (sources in otherSources), and the caption
  // text (S0) of the last of them that carries one.
  int upgradeFilesMerged = 0;
  std::optional<std::string> upgradeCaption;

 private:
  WorkFolder* work_;
};

}  // namespace mzws::store
