#include "protected_book.h"

#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "text/cp936.h"

namespace mzws::test {

std::filesystem::path writeProtectedBook(AppFixture& fixture, const std::string& name,
                                         const Protection& protection) {
  store::WorkFolder work(fixture.dir / ("make-" + name));
  store::Book book(work);
  for (const char* title : {"甲", "乙"}) {
    const int p = book.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
    store::EntryStore::commit(book, p, store::EntryStore::preparePlainText(text::cp936("正文")));
  }
  book.openPassword = text::cp936(protection.openPassword);
  book.modifyPassword = text::cp936(protection.modifyPassword);
  book.openMode = protection.mode;
  const auto path = fixture.dir / name;
  store::BookWriter(book).Savefile(path, store::SaveMode::SaveAs);
  return path;
}

void openIntoSession(AppFixture& fixture, const std::filesystem::path& path,
                     const std::string& openPassword) {
  emit fixture.session->bookAboutToBeReplaced();
  store::BookReader::open(fixture.session->book(), store::locateBook(path),
                          text::cp936(openPassword));
  emit fixture.session->bookReplaced();
}

}  // namespace mzws::test
