#include "platform/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace mzws::platform {

bool QtDesktop::open(const QString& fileOrUrl) {
  const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
  return QDesktopServices::openUrl(url);
}

bool QtDesktop::launch(const QString& program, const QString& workingFolder) {
  // Started directly, never through a shell: the name comes from a book.
  return QProcess::startDetached(program, {}, workingFolder);
}

}  // namespace mzws::platform
