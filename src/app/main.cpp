#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSessionManager>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "app/floating_window.h"
#include "app/main_window.h"
#include "app/termination_signals.h"
#include "platform/desktop.h"
#include "platform/web_start.h"
#include "platform/widget_prompter.h"
#include "session/session.h"
#include "store/work_folder.h"

namespace {

// Chinese needs a font that has it; the first one installed wins.
void chooseInterfaceFont(QApplication& app) {
  const QStringList installed = QFontDatabase::families();
  for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "WenQuanYi Zen Hei",
                             "Noto Sans SC", "AR PL UMing CN"}) {
    const QString name = QString::fromUtf8(family);
    if (installed.contains(name)) {
      QFont font(name);
      font.setPointSizeF(app.font().pointSizeF());
      app.setFont(font);
      return;
    }
  }
}

// Qt's own dialogs (files, fonts, colours) in Chinese, whatever the user's locale.
void installChineseTranslations(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
}

}  // namespace

int main(int argc, char** argv) {
  mzws::platform::prepareWebEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("墨舟文书软件"));
  QApplication::setQuitOnLastWindowClosed(false);
  chooseInterfaceFont(app);
  installChineseTranslations(app);

  using namespace mzws;
  // Before the work folder exists: from then on a SIGTERM or SIGHUP ends the run in order.
  app::TerminationSignals termination;
  // The floating window is the program's main form: the run ends when it closes.
  app::FloatingWindow floating;
  platform::WidgetPrompter prompter;
  platform::QtDesktop desktop;
  std::unique_ptr<session::Session> session;
  try {
    session =
        std::make_unique<session::Session>(store::WorkFolder::defaultRoot(), prompter, desktop);
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("提示"), QString::fromUtf8(e.what()));
    return 1;
  }
  app::MainWindow window(*session, floating);
  prompter.setParent(&window);
  QObject::connect(&floating, &app::FloatingWindow::closed, &app, [&window] {
    window.endOfRun();
    QCoreApplication::quit();
  });
  QObject::connect(&termination, &app::TerminationSignals::terminationRequested, &window,
                   [&window] { window.endWithoutAsking(); });
  // Logging off asks what closing asks; Cancel keeps the desktop session going.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                   [&window](QSessionManager& manager) {
                     if (!manager.allowsInteraction()) return;
                     const bool settled = window.settleForLogoff();
                     manager.release();
                     if (!settled) manager.cancel();
                   });

  if (!window.startUp(app.arguments().mid(1))) {
    window.close();
    return 0;
  }
  // A signal taken while starting up has ended the run already.
  const int code = termination.received() ? 0 : app.exec();
  // However the loop ended (the session manager may quit it), the run's files go.
  window.endOfRun();
  return termination.received() ? 128 + termination.received() : code;
}
