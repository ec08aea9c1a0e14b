#include "store/book_patch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/book_codes.h"
#include "store/book_lock.h"
#include "store/book_writer.h"
#include "store/error.h"
#include "store/le.h"

namespace mzws::store {
namespace {

constexpr std::int64_t kField = HeaderRecord::kChecksum;

// Puts the checksum into the patch that covers its field, or into a patch of its own.
void placeChecksum(std::vector<BookPatch>& patches, std::int32_t sum) {
  std::string bytes;
  appendI32(bytes, sum);
  for (BookPatch& p : patches) {
    if (p.offset <= kField && p.offset + static_cast<std::int64_t>(p.bytes.size()) >= kField + 4) {
      p.bytes.replace(static_cast<std::size_t>(kField - p.offset), 4, bytes);
      return;
    }
  }
  patches.push_back({kField, bytes});
}

}  // namespace

bool patchHeldBook(HeldFile& held, std::int64_t base, const PatchMaker& make) {
  const BookLock lock(held.path());
  const int fd = ::open(held.path().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw Error(ErrorKind::Io, 0, {},
                "cannot write " + held.path().string() + ": " + std::strerror(errno));
  }
  OutFile out = OutFile::adopt(fd, held.path());
  if (!held.sameAs(out.fd())) return false;
  const InFile current = out.reader();
  std::vector<BookPatch> patches = make(current);

  // The new checksum: the file's own sum with the patched bytes counted instead of the old.
  const std::int64_t covered = checksumCoverage(current.size() - base);
  auto sum = static_cast<std::uint32_t>(computeChecksum(current, base));
  std::vector<BookPatch> previous;
  auto count = [&](const BookPatch& p) {
    const std::string old = current.readAt(base + p.offset, p.bytes.size());
    for (std::size_t i = 0; i < p.bytes.size(); ++i) {
      const std::int64_t at = p.offset + static_cast<std::int64_t>(i);
      if (at >= covered || (at >= kField && at < kField + 4)) continue;
      sum += static_cast<unsigned char>(p.bytes[i]);
      sum -= static_cast<unsigned char>(old[i]);
    }
    previous.push_back({p.offset, old});
  };
  for (const BookPatch& p : patches) count(p);
  placeChecksum(patches, static_cast<std::int32_t>(sum));
  if (previous.size() < patches.size()) count(patches.back());  // the checksum's own patch

  try {
    for (const BookPatch& p : patches) out.writeAt(base + p.offset, p.bytes);
    out.sync();
  } catch (...) {
    try {
      for (const BookPatch& p : previous) out.writeAt(base + p.offset, p.bytes);
      out.sync();
    } catch (...) {
    }
    throw;
  }
  out.close();
  held.patched();
  return true;
}

FileChange patchOwnFile(Book& book, const PatchMaker& make) {
  const bool own = book.source && !book.fromExecutable && book.sourceBase == 0 &&
                   !book.bookPath.empty() && book.source->path() == book.bookPath;
  if (own && patchHeldBook(*book.source, 0, make)) return FileChange::Patched;
  if (book.locked() || book.dataError || book.catalog.empty()) refuseReplaced(book.bookPath);
  BookWriter writer(book);
  writer.keepCover(true);
  writer.savefile1(book.bookPath, SaveMode::SaveAs);
  return FileChange::Saved;
}

}  // namespace mzws::store
