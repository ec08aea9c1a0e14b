#pragma once

#include <QCoreApplication>
#include <QList>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/scripted_prompter.h"
#include "session/session.h"
#include "store/catalog_entry.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {

// A desktop that opens and starts nothing.
class NullDesktop : public platform::Desktop {
 public:
  bool open(const QString&) override { return true; }
  bool launch(const QString&, const QString&) override { return true; }
};

// A session in a fresh folder whose book's catalog is built in memory.
struct NavigateFixture {
  TempDir dir;
  platform::ScriptedPrompter prompter;
  NullDesktop desktop;
  session::Session session{dir / "work", prompter, desktop};
  QList<int> shown;      // positions the content area was asked to show
  QList<int> ownWindow;  // picture entries that open in their own window

  // Stands in for the content engine: a shown entry becomes current, unless it opens in a
  // window of its own.
  NavigateFixture() {
    QObject::connect(&session, &session::Session::showEntryRequested, [this](int p) {
      shown << p;
      if (ownWindow.contains(p)) return;
      session.book().currentEntry = p;
      emit session.currentEntryChanged(p);
    });
  }

  // Adds an entry under parent (-1 = top level) with a stored icon; returns its position.
  int add(const std::string& titleUtf8, int parent = -1, std::uint8_t icon = 0) {
    store::CatalogEntry entry = store::CatalogEntry::fresh();
    entry.setIcon(icon);
    return session.book().catalog.insert(parent, -1, text::cp936(titleUtf8), entry);
  }

  // Announces the catalog as a newly opened book.
  void opened(int current = 0) {
    emit session.bookAboutToBeReplaced();
    session.book().currentEntry = current;
    emit session.bookReplaced();
  }
};

}  // namespace mzws::test
