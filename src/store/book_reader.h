#pragma once

#include <string>

#include "store/book.h"
#include "store/exe_slots.h"
#include "store/header_record.h"
#include "store/held_file.h"

namespace mzws::store {

// Options of the first stage of opening.
struct OpenOptions {
  bool skipChecks = false;        // the help book skips the checksum and marker checks
  bool writeVersionStamp = true;  // write the "2.2" stamp of very old books back into the file
  // An executable book in the read-only or browse mode takes in the upgrade files beside it.
  bool mergeUpgrades = true;
};

// What the first stage found: the header (version-stamped), the open password and the notice.
struct CheckedBook {
  BookSource source;
  std::shared_ptr<HeldFile> file;  // the file checked, read on by the second stage
  HeaderRecord header;
  std::string openPassword;
  std::string notice;         // password-prompt notice, unscrambled rich text
  bool mergeUpgrades = true;  // from the options, for the second stage
};

// Reads book files into the open book.
class BookReader {
 public:
  // Checks the file and decodes the open password. Throws Tampered ("文件已被非法改法！"),
  // BadFormat ("文件格式错误！") or an error with stage 1.
  static CheckedBook openmwsfile(const BookSource& source, const OpenOptions& options = {});

  // Reads the whole book (records, catalog, settings, book-level items) into book, which is
  // reset first. On failure the part read stays loaded, book.dataError is set and an error
  // with the stage reached (from 50 up) is thrown. Upgrade files beside an executable book are
  // merged last (see UpgradeFiles::merge).
  static void open1mwsfile(Book& book, const CheckedBook& checked);

  // Both stages for callers that already know the open password (empty = none). Throws
  // Refused with "输入密码错误!!!" when it does not match.
  static void open(Book& book, const BookSource& source, const std::string& openPassword = {},
                   const OpenOptions& options = {});
};

// The records of a book file converted to 56-byte records, with the reader's fixes applied.
std::vector<CatalogEntry> readRecords(const InFile& file, std::int64_t at, int count,
                                      const std::string& version);

// The catalog text of a book file (packed from 5.0.6 on, keyed before).
std::string readCatalogText(const InFile& file, std::int64_t at, std::int32_t size,
                            const std::string& version, unsigned char noticeKey);

}  // namespace mzws::store
