#include "platform/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace mzws::platform {
namespace {

// The program a desktop entry starts: the first word of its Exec line.
QString desktopEntryProgram(const QString& entryName) {
  for (const QString& folder :
       QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    QFile entry(QDir(folder).filePath(entryName));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    while (!entry.atEnd()) {
      const QString line = QString::fromUtf8(entry.readLine()).trimmed();
      if (!line.startsWith(QLatin1String("Exec="))) continue;
      const QString word = line.mid(5).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('"'));
      return QStandardPaths::findExecutable(word);
    }
  }
  return {};
}

}  // namespace

bool QtDesktop::open(const QString& fileOrUrl) {
  const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
  return QDesktopServices::openUrl(url);
}

bool QtDesktop::launch(const QString& program, const QString& workingFolder) {
  // Started directly, never through a shell: the name comes from a book.
  return QProcess::startDetached(program, {}, workingFolder);
}

QString QtDesktop::browserProgram() {
  if (browserKnown_) return browser_;
  browserKnown_ = true;
  const QString listed = qEnvironmentVariable("BROWSER");
  for (const QString& name : listed.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    browser_ = QStandardPaths::findExecutable(name.section(QLatin1Char(' '), 0, 0));
    if (!browser_.isEmpty()) return browser_;
  }
  const QString settings = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
  if (settings.isEmpty()) return browser_;
  QProcess ask;
  ask.start(settings, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
  if (ask.waitForFinished(3000) && ask.exitCode() == 0)
    browser_ = desktopEntryProgram(QString::fromUtf8(ask.readAllStandardOutput()).trimmed());
  return browser_;
}

bool QtDesktop::startBrowser(const QString& browser, const QString& address) {
  // The address is one argument, never an option of the browser's.
  if (address.isEmpty() || address.startsWith(QLatin1Char('-'))) return false;
  return QProcess::startDetached(browser, {address}, QFileInfo(browser).absolutePath());
}

bool isProgramFile(const QString& file) {
  const QFileInfo info(file);
  if (info.isFile() && info.isExecutable()) return true;
  static const char* const kLoaded[] = {
      "application/x-executable",  "application/x-ms-dos-executable",
      "application/x-msdownload",  "application/vnd.microsoft.portable-executable",
      "application/x-desktop",     "application/x-shellscript",
      "application/x-sharedlib",   "application/x-msi",
      "application/x-ms-shortcut", "application/x-bat",
  };
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  for (const char* name : kLoaded)
    if (type.inherits(QString::fromLatin1(name))) return true;
  const QString suffix = info.suffix().toLower();
  return suffix == QLatin1String("exe") || suffix == QLatin1String("com") ||
         suffix == QLatin1String("bat") || suffix == QLatin1String("cmd");
}

}  // namespace mzws::platform
