#include "app_fixture.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <fstream>

#include "session/deferred_notice.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "store/executable_builder.h"
#include "text/cp936.h"

namespace mzws::test {

void waitPastNotices() { waitMs(session::DeferredNotice::kDelayMs * 2); }

QAction* menuCommand(const QMainWindow& window, const QString& caption) {
  std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& items) {
    for (QAction* a : items) {
      if (a->text() == caption) return a;
      if (a->menu())
        if (QAction* found = search(a->menu()->actions())) return found;
    }
    return static_cast<QAction*>(nullptr);
  };
  return search(window.menuBar()->actions());
}

AppFixture::AppFixture() {
  if (const char* home = std::getenv("MZWS_HOME")) {
    hadHome = true;
    oldHome = home;
  }
  setenv("MZWS_HOME", (dir / "home").c_str(), 1);
  session = std::make_unique<session::Session>(dir / "home" / "mztmp1", prompter, desktop);
  QObject::connect(session.get(), &session::Session::showEntryRequested,
                   [this](int p) { shown << p; });
}

AppFixture::~AppFixture() {
  session.reset();
  if (hadHome)
    setenv("MZWS_HOME", oldHome.c_str(), 1);
  else
    unsetenv("MZWS_HOME");
}

namespace {

// Fills a book in its own work folder from the spec; pages are written in the folder first.
void fill(store::Book& book, const BookSpec& spec, const std::filesystem::path& folder) {
  using store::SettingsBlock;
  for (const auto& [title, body] : spec.entries) {
    const int p = book.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
    store::EntryStore::commit(book, p, store::EntryStore::preparePlainText(text::cp936(body)));
  }
  for (std::size_t i = 0; i < spec.pages.size(); ++i) {
    const auto page = folder / ("page" + std::to_string(i) + ".htm");
    std::ofstream(page, std::ios::binary) << text::cp936(spec.pages[i].second);
    const int p =
        book.catalog.append(text::cp936(spec.pages[i].first), store::CatalogEntry::fresh());
    store::EntryStore::commit(book, p, store::EntryStore::prepareWebPage(page));
  }
  book.noCopy = spec.copyDenied ? 2 : 1;
  book.openPassword = text::cp936(spec.openPassword);
  book.notice = text::cp936(spec.noticeRtf);
  book.openMode = spec.mode;
  book.settings.setStr(SettingsBlock::kTitle, 20, text::cp936(spec.browseTitle));
  book.settings.setStr(SettingsBlock::kCaption, 128, text::cp936(spec.caption));
  book.header.setI32(store::HeaderRecord::kEditorColour, spec.editorColour);
  book.header.setI32(store::HeaderRecord::kTreeColour, spec.catalogColour);
  book.header.setU8(store::HeaderRecord::kSkin, static_cast<std::uint8_t>(spec.skin));
  book.settings.setU8(SettingsBlock::kShowFontBrowse, spec.fontCommand ? 1 : 0);
  book.upgradePasswordText = text::cp936(spec.upgradePassword);
  for (int i = 0; i < 4; ++i)
    book.settings.setI32(SettingsBlock::kWindow + 4 * static_cast<std::size_t>(i),
                         spec.window[static_cast<std::size_t>(i)]);
  for (std::size_t i = 0; i < spec.colours.size(); ++i)
    book.settings.setI32(SettingsBlock::kColours + 4 * i, spec.colours[i]);
  book.settings.setStr(SettingsBlock::kTreeFont, 22, text::cp936(spec.catalogFont));
  book.settings.setI32(SettingsBlock::kTreeFontSize, spec.catalogFontSize);
  book.settings.setI32(SettingsBlock::kTreeFontColour, spec.catalogFontColour);
}

}  // namespace

std::filesystem::path AppFixture::writeBook(const std::string& name, const BookSpec& spec) {
  store::WorkFolder work(dir / ("make-" + name));
  store::Book book(work);
  fill(book, spec, work.root());
  const auto path = dir / name;
  store::BookWriter(book).Savefile(path, store::SaveMode::SaveAs);
  return path;
}

std::filesystem::path AppFixture::threeChapters(const std::string& name) {
  BookSpec spec;
  spec.entries = {{"第一章", "天地玄黄"}, {"第二章", "宇宙洪荒"}, {"第三章", "日月盈昃"}};
  return writeBook(name, spec);
}

std::filesystem::path AppFixture::mwsProgram() { return MZWS_BINARY_DIR "/src/cli/mws"; }

std::filesystem::path AppFixture::executableBook(const std::string& name, const BookSpec& spec,
                                                 std::int64_t slot) {
  store::WorkFolder work(dir / ("make-" + name));
  store::Book book(work);
  fill(book, spec, work.root());
  const auto path = dir / name;
  store::ExecutableBuilder(book).saveexefile(mwsProgram(), path, slot);
  return path;
}

}  // namespace mzws::test
