#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <memory>
#include <string>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "navigate/search_tab.h"
#include "navigate/title_search.h"
#include "navigate_fixture.h"
#include "store/entry_store.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {

// A session with the real content area and engine, the search controller and its tab, and
// helpers that store entries through the store.
struct SearchFixture : ::testing::Test {
  TempDir dir;
  platform::ScriptedPrompter prompter;
  NullDesktop desktop;
  session::Session session{dir / "work", prompter, desktop};
  content::ContentArea area;
  content::ContentEngine engine{session, area};
  navigate::TitleSearch search{session, area, engine};
  int selected = 0;
  navigate::SearchTab tab{search, [this] { return selected; }};

  SearchFixture() {
    area.resize(640, 480);
    area.show();
    engine.setCatalogTabActive(false);
  }

  store::Book& book() { return session.book(); }

  // An entry under parent (-1 top level) holding plain text; returns its position.
  int addText(const std::string& titleUtf8, const std::string& textUtf8, int parent = -1) {
    const int p =
        book().catalog.insert(parent, -1, text::cp936(titleUtf8), store::CatalogEntry::fresh());
    store::EntryStore::commit(book(), p,
                              store::EntryStore::preparePlainText(text::cp936(textUtf8)));
    return p;
  }
  // A file entry of the given kind holding bytes.
  int addFile(const std::string& titleUtf8, const std::string& name, const std::string& bytes,
              store::ContentKind kind) {
    const auto path = dir / "source" / name;
    writeFile(path, bytes);
    const int p = book().catalog.append(text::cp936(titleUtf8), store::CatalogEntry::fresh());
    store::EntryStore::commit(book(), p, store::EntryStore::prepareFile(path, kind));
    return p;
  }

  // Types into the keyword box and searches, waiting for a full-text search to end.
  void find(const QString& keywords) {
    search.setKeywordText(keywords);
    search.search(selected);
    ASSERT_TRUE(waitUntil([this] { return !search.running(); }, 20000));
  }
  // The titles found, in result order, as UTF-8.
  std::vector<std::string> found() const {
    std::vector<std::string> titles;
    for (const QString& t : search.titles()) titles.push_back(t.toStdString());
    return titles;
  }
};

}  // namespace mzws::test
