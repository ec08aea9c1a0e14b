#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "store/constants.h"
#include "store/file_io.h"

namespace mzws::store {

// Receives unpacked bytes piece by piece (one chunk at a time for chunked data).
using ByteSink = std::function<void(std::string_view)>;

// A packed item: int32 uncompressed length, then a zlib stream at the best level.
std::string packItem(std::string_view data);

// Unpacks one packed item. Throws Damaged unless it inflates to exactly its stated length,
// which may not pass kChunkSize.
std::string unpackItem(std::string_view item);
// The same into out, reusing its storage (loops over many items of one size stay allocation-free).
void unpackItemInto(std::string_view item, std::string& out);

// The 8-byte mark ahead of each chunk of data longer than 3 MiB.
bool isChunkMark(std::string_view eight);
std::string_view chunkMark();

// Appends the packed form of data to out: a single item up to 3 MiB, marked chunks beyond.
void packData(std::string_view data, std::string& out);

// Packs a whole file (chunked beyond 3 MiB) onto the end of out; returns the bytes appended,
// or 0 when the source does not exist. Holds at most one chunk and its packed form.
std::int64_t packFileTo(const std::filesystem::path& source, OutFile& out);

// Reads packed data (a single item, or marked chunks) one piece at a time, so that no more
// than one chunk and its packed form are held at once.
class PackedReader {
 public:
  // The packed data of `size` bytes at offset of file. Throws Damaged when it does not fit
  // the file or a single item is larger than any chunk may be.
  PackedReader(const InFile& file, std::int64_t offset, std::int64_t size);

  // Unpacks the next piece into out, reusing its storage; false when none is left. Throws
  // Damaged when a piece breaks the format or does not inflate to its stated length.
  bool next(std::string& out);
  // The length the pieces state together, read from their marks and length words alone.
  std::int64_t statedLength() const;
  // True once every piece has been read.
  bool atEnd() const { return at_ >= end_; }

 private:
  // Checks the chunk head at `at` and returns its packed size.
  std::int32_t chunkAt(std::int64_t at) const;

  const InFile& file_;
  std::int64_t at_, end_;
  bool chunked_;
};

// Unpacks the packed data (single or chunked) of `size` bytes at offset of a file into sink.
// Returns the unpacked length. Throws Damaged on any inconsistency.
std::int64_t unpackData(const InFile& file, std::int64_t offset, std::int64_t size,
                        const ByteSink& sink);

// Unpacks into memory. Data that states more than `limit` bytes is refused as damage before
// anything is inflated.
std::string unpackDataToString(const InFile& file, std::int64_t offset, std::int64_t size,
                               std::int64_t limit = static_cast<std::int64_t>(kMaxHeldItem));

// Unpacks whole pieces from the start until at least `atLeast` bytes are out, or all of them;
// complete tells which.
std::string unpackDataPrefix(const InFile& file, std::int64_t offset, std::int64_t size,
                             std::size_t atLeast, bool& complete);

// Inflates a zlib stream into exactly `length` bytes (libdeflate; checks the Adler-32).
std::string inflateExact(std::string_view zlibStream, std::uint64_t length);
void inflateExactInto(std::string_view zlibStream, std::uint64_t length, std::string& out);

}  // namespace mzws::store
