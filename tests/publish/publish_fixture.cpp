/*
 * Builds a temporary MZWS_HOME with a session and content area over it, and moves books between
 * disk and memory for tests. writeBook fills a book in a work folder of its own and saves it, open
 * loads a saved file into the session's book, and reopen loads it into a separate one. The
 * environment variable belongs to the whole process, so the constructor remembers its old value
 * and the destructor puts it back.
 */
#include "publish_fixture.h"

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "session/deferred_notice.h"
#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "store/exe_slots.h"
#include "text/cp936.h"

namespace mzws::test {

void passNotices() { waitMs(session::DeferredNotice::kDelayMs * 2); }

PublishFixture::PublishFixture() {
  if (const char* home = std::getenv("MZWS_HOME")) {
    hadHome = true;
    oldHome = home;
  }
  // Set before the session is built, so that code reading the variable from here on sees the
  // temporary home.
  setenv("MZWS_HOME", (dir / "home").c_str(), 1);
  session = std::make_unique<session::Session>(dir / "home" / "mztmp1", prompter, desktop);
  area = std::make_unique<content::ContentArea>();
  engine = new content::ContentEngine(*session, *area, area.get());
  richText = new content::RichTextContent(*session, *area, *engine, area.get());
}

PublishFixture::~PublishFixture() {
  // The area goes first, because the engine and rich text content made over it were given
  // references to the session.
  area.reset();
  session.reset();
  if (hadHome)
    setenv("MZWS_HOME", oldHome.c_str(), 1);
  else
    unsetenv("MZWS_HOME");
}

std::filesystem::path PublishFixture::writeBook(
    const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries,
    const std::function<void(store::Book&)>& edit) {
  store::WorkFolder work(dir / ("make-" + name));
  store::Book book(work);
  for (const auto& [title, body] : entries) {
    const int p = book.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
    store::EntryStore::commit(book, p, store::EntryStore::preparePlainText(text::cp936(body)));
  }
  // Runs once the entries are in place and before the save, so its changes reach the file.
  if (edit) edit(book);
  const auto path = dir / name;
  store::BookWriter(book).Savefile(path, store::SaveMode::SaveAs);
  return path;
}

std::filesystem::path PublishFixture::threeChapters(const std::string& name,
                                                    const std::function<void(store::Book&)>& edit) {
  return writeBook(name, {{"第一章", "天地玄黄"}, {"第二章", "宇宙洪荒"}, {"第三章", "日月盈昃"}},
                   edit);
}

void PublishFixture::open(const std::filesystem::path& path) {
  store::BookReader::open(session->book(), store::locateBook(path));
}

std::unique_ptr<store::Book> PublishFixture::reopen(const std::filesystem::path& path) {
  // The folder must outlive the returned book, so the fixture keeps it; the count gives read-0,
  // read-1 and so on.
  works.push_back(
      std::make_unique<store::WorkFolder>(dir / ("read-" + std::to_string(works.size()))));
  auto book = std::make_unique<store::Book>(*works.back());
  store::BookReader::open(*book, store::locateBook(path));
  return book;
}

std::filesystem::path PublishFixture::mwsProgram() { return MZWS_BINARY_DIR "/src/cli/mws"; }

}  // namespace mzws::test
