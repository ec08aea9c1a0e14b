#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "store/book.h"
#include "store/packing.h"

namespace mzws::store {

// Reads the stored items of one entry from wherever they lie. Items needed whole come into
// memory only up to kMaxHeldItem; the sink forms stream piece by piece.
class EntryData {
 public:
  EntryData(const Book& book, int position);
  // A record that is not (yet) in the book's catalog, its items placed as the book places them.
  EntryData(const Book& book, const CatalogEntry& entry);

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
  // The length the document states (read from the item's heads, nothing unpacked).
  std::int64_t documentLength() const;
  // The document's first whole pieces, at least atLeast bytes of it unless it is shorter;
  // complete tells whether that is all of it.
  std::string documentPrefix(std::size_t atLeast, bool& complete) const;
  // The plain-text copy, empty when the entry has none.
  void textCopy(const ByteSink& sink) const;
  std::string textCopy() const;
  std::int64_t textCopyLength() const;
  std::string textCopyPrefix(std::size_t atLeast, bool& complete) const;
  // Recreates a web page and its companion folder under dest; returns the page's path.
  std::filesystem::path extractWebPage(const std::filesystem::path& dest) const;
  // The link table (unpacked or descrambled), empty when none.
  void linkTable(const ByteSink& sink) const;
  std::string linkTable() const;
  // The music file, empty when none.
  void music(const ByteSink& sink) const;
  std::string music() const;
  // The properties item, empty when none.
  void properties(const ByteSink& sink) const;
  std::string properties() const;

  // Unpacks every item of the entry, checks its stated size and, for a web page, the names of
  // its file set; throws Damaged, naming in `failed` the item that broke. Holds one chunk at
  // a time. Returns the bytes unpacked.
  std::int64_t verify(Store* failed = nullptr) const;

 private:
  // Where an item's bytes lie and how they are stored.
  struct Item {
    enum class Form { Packed, Stored, ScrambledContent, ScrambledLinks };
    ItemPlace at;           // first byte of the packed or stored bytes
    std::int64_t size = 0;  // 0: no item
    Form form = Form::Packed;
    std::uint32_t key = 0;  // of the scrambled forms
  };
  Item documentItem() const;
  Item textCopyItem() const;
  Item linkItem() const;
  Item musicItem() const;
  Item propsItem() const;
  static std::string unscramble(const Item& item, std::string bytes);
  void read(const Item& item, const ByteSink& sink) const;
  std::string hold(const Item& item) const;
  std::int64_t statedLength(const Item& item) const;
  std::string prefix(const Item& item, std::size_t atLeast, bool& complete) const;

  const InFile& open(const ItemPlace& place) const { return files_.of(place); }
  std::uint32_t leadWord() const;
  // Where the payload starts, after the lead word and any kind data.
  ItemPlace payload() const;

  const Book& book_;
  CatalogEntry entry_;
  ItemPlace content_;
  mutable ItemFiles files_;
};

// What verifyEntries found wrong with one record: the item and the error; null where sound.
struct ItemFailure {
  Store item = Store::Content;
  std::exception_ptr error;
};

// Verifies the items of each record (see EntryData::verify) on several threads, as many as
// memory allows (threads 0: one per core). Returns each record's failure.
std::vector<ItemFailure> verifyEntries(const Book& book, const std::vector<CatalogEntry>& records,
                                       unsigned threads = 0);

}  // namespace mzws::store
