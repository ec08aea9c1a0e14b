#include "app/password_header.h"

#include "store/book_codes.h"
#include "store/book_writer.h"
#include "store/constants.h"
#include "store/error.h"
#include "store/file_io.h"
#include "text/cp936.h"

namespace mzws::app {
namespace {

using store::HeaderRecord;

// The sizes that tie the slots and place the sections: equal when the file is still the one
// the open book was read from or last saved to.
bool sameLayout(const HeaderRecord& file, const HeaderRecord& book) {
  for (std::size_t at :
       {HeaderRecord::kEntryCount, HeaderRecord::kCatalogSize, HeaderRecord::kContentSize,
        HeaderRecord::kRecordsSize, HeaderRecord::kNoticeSize, HeaderRecord::kLinkSize})
    if (file.i32(at) != book.i32(at)) return false;
  return true;
}

}  // namespace

bool PasswordHeader::hasFile(const store::Book& book) {
  return !book.fromExecutable && !book.bookPath.empty();
}

void PasswordHeader::write(store::Book& book, store::PasswordSlot slot, std::string_view password,
                           store::Random& random) {
  const std::filesystem::path& path = book.bookPath;
  if (store::isReadOnlyFile(path))
    throw Error(ErrorKind::Refused, 0, text::cp936("该文件的属性是只读或不可写！请另存一文件!"),
                "the book file is read-only");

  HeaderRecord old, fresh;
  {
    store::InFile in(path);
    old = HeaderRecord(in.readAt(0, store::kHeaderSize).data());
    if (!sameLayout(old, book.header))
      throw Error(ErrorKind::Refused, 0, {}, "the book file no longer matches the open book");
    // Based on the file's own header: the book's record may hold settings not saved yet. The
    // version and marker stay as the file has them, since the rest of an older file keeps its
    // older layout.
    fresh = old;
    for (std::size_t i = 0; i < 5; ++i) fresh.setU8(HeaderRecord::kFiller233 + i, random.byte());
    store::setPasswordSlot(fresh, slot, password, random);
    fresh.updateCheckByte();
    const std::int32_t sum = store::computeChecksum(in, 0, &fresh);
    fresh.setI32(HeaderRecord::kChecksum, sum);
  }

  try {
    store::OutFile out(path, store::OutFile::Mode::Update);
    out.writeAt(0, fresh.view());
    out.close();
  } catch (...) {
    // Put the old header back so that the file still opens with its old password.
    try {
      store::OutFile out(path, store::OutFile::Mode::Update);
      out.writeAt(0, old.view());
      out.close();
    } catch (...) {
    }
    throw;
  }
  store::setPasswordSlot(book.header, slot, password, random);
}

}  // namespace mzws::app
