#include "store/password_header.h"

#include "store/book_writer.h"
#include "store/constants.h"
#include "store/error.h"
#include "store/file_io.h"
#include "text/cp936.h"

namespace mzws::store {
namespace {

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

bool PasswordHeader::hasFile(const Book& book) {
  return !book.fromExecutable && !book.bookPath.empty();
}

FileChange PasswordHeader::write(Book& book, PasswordSlot slot, std::string_view password,
                                 Random& random) {
  if (isReadOnlyFile(book.bookPath))
    throw Error(ErrorKind::Refused, 0, text::cp936("该文件的属性是只读或不可写！请另存一文件!"),
                "the book file is read-only");
  // In the book first: a save that stands in for the patch writes it from there.
  std::string& kept = slot == PasswordSlot::Open     ? book.openPassword
                      : slot == PasswordSlot::Modify ? book.modifyPassword
                                                     : book.thirdPassword;
  kept = password;
  setPasswordSlot(book.header, slot, password, random);
  return patchOwnFile(book, [&](const InFile& in) {
    HeaderRecord fresh(in.readAt(0, kHeaderSize).data());
    if (!sameLayout(fresh, book.header))
      throw Error(ErrorKind::Refused, 0, {}, "the book file no longer matches the open book");
    // Based on the file's own header: the book's record may hold settings not saved yet. The
    // version and marker stay as the file has them, since the rest of an older file keeps its
    // older layout.
    for (std::size_t i = 0; i < 5; ++i) fresh.setU8(HeaderRecord::kFiller233 + i, random.byte());
    setPasswordSlot(fresh, slot, password, random);
    fresh.updateCheckByte();
    return std::vector<BookPatch>{{0, std::string(fresh.view())}};
  });
}

}  // namespace mzws::store
