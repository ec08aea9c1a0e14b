#include "store/packing.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>
#include <mutex>
#include <vector>

#include "store/constants.h"
#include "store/error.h"
#include "store/le.h"

namespace mzws::store {
namespace {

constexpr char kMark[8] = {20, 32, 46, 62, 80, 100, 122, static_cast<char>(146)};

[[noreturn]] void damaged(const std::string& why) { throw Error(ErrorKind::Damaged, 0, {}, why); }

// Longer data is cut into chunks, so a larger claim is damage, never an allocation.
void checkStatedLength(std::int32_t length) {
  if (length < 0) damaged("packed item with a negative length");
  if (static_cast<std::uint64_t>(length) > kChunkSize)
    damaged("packed item states " + std::to_string(length) + " bytes, more than a chunk holds");
}

// Decompressors are reused: allocating one per item costs a few percent on small items.
// A locked free list rather than thread_local, which would add a TLS header to the programs.
class DecompressorPool {
 public:
  ~DecompressorPool() {
    for (auto* d : free_) libdeflate_free_decompressor(d);
  }
  libdeflate_decompressor* take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        auto* d = free_.back();
        free_.pop_back();
        return d;
      }
    }
    auto* d = libdeflate_alloc_decompressor();
    if (!d) throw std::bad_alloc();
    return d;
  }
  void give(libdeflate_decompressor* d) {
    std::lock_guard lock(mutex_);
    if (free_.size() < 64)
      free_.push_back(d);
    else
      libdeflate_free_decompressor(d);
  }

 private:
  std::mutex mutex_;
  std::vector<libdeflate_decompressor*> free_;
};

DecompressorPool& pool() {
  static DecompressorPool instance;
  return instance;
}

// Holds a pooled decompressor for one call.
struct PooledDecompressor {
  PooledDecompressor() : d(pool().take()) {}
  ~PooledDecompressor() { pool().give(d); }
  PooledDecompressor(const PooledDecompressor&) = delete;
  PooledDecompressor& operator=(const PooledDecompressor&) = delete;
  libdeflate_decompressor* d;
};

}  // namespace

std::string_view chunkMark() { return {kMark, 8}; }

bool isChunkMark(std::string_view eight) {
  return eight.size() >= 8 && eight.substr(0, 8) == chunkMark();
}

std::string packItem(std::string_view data) {
  if (data.size() > 0x7FFFFFFF) throw Error(ErrorKind::Refused, 0, {}, "item larger than 2 GiB");
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  std::string out(4 + bound, '\0');
  putI32(reinterpret_cast<unsigned char*>(out.data()), static_cast<std::int32_t>(data.size()));
  int rc = compress2(reinterpret_cast<Bytef*>(out.data() + 4), &bound,
                     reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                     Z_BEST_COMPRESSION);
  if (rc != Z_OK) throw Error(ErrorKind::Io, 0, {}, "deflate failed");
  out.resize(4 + bound);
  return out;
}

std::string inflateExact(std::string_view stream, std::uint64_t length) {
  std::string out;
  inflateExactInto(stream, length, out);
  return out;
}

void inflateExactInto(std::string_view stream, std::uint64_t length, std::string& out) {
  if (length > kMaxItemLength || length > (stream.size() + 16) * kMaxInflateRatio)
    damaged("packed item states " + std::to_string(length) + " bytes from " +
            std::to_string(stream.size()) + " packed bytes");
  PooledDecompressor d;
  // A buffer of the right size is reused as it is: no allocation, no zero fill.
  out.resize(length);
  std::size_t inUsed = 0, outUsed = 0;
  auto rc = libdeflate_zlib_decompress_ex(d.d, stream.data(), stream.size(), out.data(), out.size(),
                                          &inUsed, &outUsed);
  if (rc == LIBDEFLATE_INSUFFICIENT_SPACE) damaged("packed item inflates past its stated length");
  if (rc != LIBDEFLATE_SUCCESS) damaged("packed item is not a valid zlib stream");
  if (outUsed != length) damaged("packed item inflates short of its stated length");
}

std::string unpackItem(std::string_view item) {
  std::string out;
  unpackItemInto(item, out);
  return out;
}

void unpackItemInto(std::string_view item, std::string& out) {
  if (item.size() < 4) damaged("packed item shorter than its length word");
  const std::int32_t length = getI32(item, 0);
  checkStatedLength(length);
  inflateExactInto(item.substr(4), static_cast<std::uint64_t>(length), out);
}

void packData(std::string_view data, std::string& out) {
  bool chunked = false;
  while (data.size() > kChunkSize) {
    std::string item = packItem(data.substr(0, kChunkSize));
    out.append(chunkMark());
    appendI32(out, static_cast<std::int32_t>(item.size()));
    out += item;
    data.remove_prefix(kChunkSize);
    chunked = true;
  }
  std::string item = packItem(data);
  if (chunked) {
    out.append(chunkMark());
    appendI32(out, static_cast<std::int32_t>(item.size()));
  }
  out += item;
}

std::int64_t packFileTo(const std::filesystem::path& source, OutFile& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return 0;
  InFile in(source);
  const std::int64_t start = out.position();
  const std::int64_t total = in.size();
  std::int64_t at = 0;
  bool chunked = total > static_cast<std::int64_t>(kChunkSize);
  do {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(total - at, kChunkSize));
    std::string item = packItem(in.readAt(at, n));
    if (chunked) {
      std::string head(chunkMark());
      appendI32(head, static_cast<std::int32_t>(item.size()));
      out.write(head);
    }
    out.write(item);
    at += static_cast<std::int64_t>(n);
  } while (at < total);
  return out.position() - start;
}

PackedReader::PackedReader(const InFile& file, std::int64_t offset, std::int64_t size)
    : file_(file), at_(offset), end_(offset + size) {
  if (size < 4 || !file.contains(offset, size))
    damaged("packed data of " + std::to_string(size) + " bytes at " + std::to_string(offset) +
            " does not fit the file");
  chunked_ = size >= 8 && isChunkMark(file.readAt(offset, 8));
  if (!chunked_ && static_cast<std::uint64_t>(size) > kMaxPackedItem)
    damaged("single packed item of " + std::to_string(size) + " bytes, larger than a chunk");
}

std::int32_t PackedReader::chunkAt(std::int64_t at) const {
  if (at + 12 > end_ || !isChunkMark(file_.readAt(at, 8)))
    damaged("chunked data does not end where its size says");
  const std::int32_t n = getI32(file_.readAt(at + 8, 4), 0);
  if (n < 4 || n > end_ - (at + 12) || static_cast<std::uint64_t>(n) > kMaxPackedItem)
    damaged("chunk at " + std::to_string(at) + " has a bogus size");
  return n;
}

bool PackedReader::next(std::string& out) {
  if (at_ >= end_) return false;
  if (!chunked_) {
    unpackItemInto(file_.readAt(at_, static_cast<std::size_t>(end_ - at_)), out);
    at_ = end_;
    return true;
  }
  const std::int32_t n = chunkAt(at_);
  unpackItemInto(file_.readAt(at_ + 12, static_cast<std::size_t>(n)), out);
  at_ += 12 + n;
  return true;
}

std::int64_t PackedReader::statedLength() const {
  auto stated = [&](std::int64_t itemAt) {
    const std::int32_t length = getI32(file_.readAt(itemAt, 4), 0);
    checkStatedLength(length);
    return std::int64_t{length};
  };
  if (at_ >= end_) return 0;
  if (!chunked_) return stated(at_);
  std::int64_t total = 0;
  for (std::int64_t at = at_; at < end_;) {
    const std::int32_t n = chunkAt(at);
    total += stated(at + 12);
    at += 12 + n;
  }
  return total;
}

std::int64_t unpackData(const InFile& file, std::int64_t offset, std::int64_t size,
                        const ByteSink& sink) {
  PackedReader reader(file, offset, size);
  std::int64_t total = 0;
  std::string piece;  // one buffer for every chunk
  while (reader.next(piece)) {
    total += static_cast<std::int64_t>(piece.size());
    sink(piece);
  }
  return total;
}

std::string unpackDataToString(const InFile& file, std::int64_t offset, std::int64_t size,
                               std::int64_t limit) {
  PackedReader reader(file, offset, size);
  const std::int64_t length = reader.statedLength();
  if (length > limit)
    damaged("packed data states " + std::to_string(length) + " bytes, more than the " +
            std::to_string(limit) + " it may hold");
  std::string out;
  // A single item inflates straight into the result, without a copy.
  if (!reader.next(out)) return out;
  if (static_cast<std::int64_t>(out.size()) == length) return out;
  out.reserve(static_cast<std::size_t>(length));
  std::string piece;
  while (reader.next(piece)) out += piece;
  return out;
}

std::string unpackDataPrefix(const InFile& file, std::int64_t offset, std::int64_t size,
                             std::size_t atLeast, bool& complete) {
  PackedReader reader(file, offset, size);
  std::string out, piece;
  while (out.size() < atLeast && reader.next(piece)) out += piece;
  complete = reader.atEnd();
  return out;
}

}  // namespace mzws::store
