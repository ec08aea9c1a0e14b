#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mzws::test {

inline constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// A zlib stream of `length` zero bytes (a multiple of 1 MiB), about a thousandth of that in
// size, made without holding the zeros.
std::string zeroStream(std::uint64_t length);
// A packed item stating `length` zero bytes, with a real stream that inflates to them.
std::string zeroItem(std::uint64_t length);
// Marked chunks holding the given packed items.
std::string chunks(const std::vector<std::string>& items);

// Where writeBookWith stores its packed data.
enum class Slot {
  Document,     // the document of a rich-text entry
  PdfDocument,  // the document of a PDF entry, which is unpacked to a file
  TextCopy,     // the text copy of a rich-text entry
  LinkTable,    // the link table of a rich-text entry
  Music,        // the music of a rich-text entry
  Properties,   // the properties of a rich-text entry
  Annotations,  // the book's annotation list
};

// Writes a book whose first entry is the plain text "好" holding "keyword" and whose second
// entry "炸弹" (or whose annotation list) holds `packed`, stored as it is, in the slot.
// Returns the file.
std::filesystem::path writeBookWith(Slot slot, const std::string& packed,
                                    const std::filesystem::path& file);

// What is wrong with the second entry (or the book) of a bomb book.
enum class Bomb {
  Document,     // its document, one item stating 1 GiB
  Chunk,        // the second chunk of its document states 1 GiB
  PdfChunk,     // the same, its entry a PDF document, which is unpacked to a file
  ChunkSize,    // a chunk mark whose size runs far past the data
  ManyChunks,   // its document is 200 sound chunks of 3 MiB: 600 MiB, more than may be held
  TextCopy,     // its text copy states 1 GiB
  LinkTable,    // its link table states 1 GiB
  Music,        // its music states 1 GiB
  Properties,   // its properties state 1 GiB
  Annotations,  // the book's annotation list states 1 GiB
  ManyEntries,  // not a bomb: 30 more entries whose text copies each hold 60 MiB and "keyword"
};

// Writes a bomb book (see writeBookWith). Returns the file.
std::filesystem::path writeBombBook(Bomb bomb, const std::filesystem::path& file);

}  // namespace mzws::test
