#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "store/book.h"
#include "store/packing.h"

namespace mzws::store {

// Reads the stored items of one entry from wherever they lie.
class EntryData {
 public:
  EntryData(const Book& book, int position);

  const CatalogEntry& entry() const { return entry_; }
  // Size of the document part of the payload (without the text copy).
  std::int64_t documentSize() const;
  bool hasTextCopy() const;

  // The 30-byte name field of kinds 4 to 6 (descrambled for old-form items).
  std::string kindData() const;
  // The entry's document into sink (unpacked, or descrambled for the old form). Not for web
  // pages, whose payload is a file set (see extractWebPage).
  void document(const ByteSink& sink) const;
  std::string document() const;
  // The plain-text copy, empty when the entry has none.
  std::string textCopy() const;
  // Recreates a web page and its companion folder under dest; returns the page's path.
  std::filesystem::path extractWebPage(const std::filesystem::path& dest) const;
  // The link table (unpacked or descrambled), empty when none.
  std::string linkTable() const;
  // The music file, empty when none.
  std::string music() const;
  // The properties item, empty when none.
  std::string properties() const;

  // Unpacks every item of the entry and checks its stated size; throws Damaged.
  std::int64_t verify() const;

 private:
  const InFile& open(const std::filesystem::path& path) const;
  std::uint32_t leadWord() const;
  std::int64_t payloadOffset() const;

  const Book& book_;
  CatalogEntry entry_;
  ItemPlace content_;
  mutable InFile file_;
};

}  // namespace mzws::store
