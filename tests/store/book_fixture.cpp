#include "book_fixture.h"

#include "store/book_codes.h"
#include "store/file_io.h"

namespace mzws::test {

store::HeaderRecord readHeader(const std::filesystem::path& path, std::int64_t base) {
  store::InFile in(path);
  return store::HeaderRecord(in.readAt(base, 256).data());
}

void refreshChecks(const std::filesystem::path& path, std::int64_t base) {
  store::HeaderRecord h = readHeader(path, base);
  h.updateCheckByte();
  {
    store::OutFile out(path, store::OutFile::Mode::Update);
    out.writeAt(base, h.view());
    out.close();
  }
  store::writeChecksum(path, base);
}

void patchBook(const std::filesystem::path& path, std::int64_t offset, const std::string& bytes,
               std::int64_t base) {
  {
    store::OutFile out(path, store::OutFile::Mode::Update);
    out.writeAt(offset, bytes);
    out.close();
  }
  refreshChecks(path, base);
}

}  // namespace mzws::test
