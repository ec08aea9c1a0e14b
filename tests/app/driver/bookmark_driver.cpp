// Built with the program's own main.cpp into a program that behaves as mzws does, with one
// reader's act added: once the event loop runs, the entry shown is bookmarked through the tool
// bar's button, and "ready" on standard output tells the test that the program waits for it.

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/main_window.h"

namespace {

void bookmarkOnceRunning() {
  QTimer::singleShot(0, qApp, [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<mzws::app::MainWindow*>(widget))
        if (auto* bookmark = window->findChild<QAction*>(QStringLiteral("bookmarkButton")))
          bookmark->trigger();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(bookmarkOnceRunning)
