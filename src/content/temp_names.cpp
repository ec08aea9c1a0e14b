#include "content/temp_names.h"

#include <QDir>
#include <QFile>
#include <QTime>

#include "session/session.h"

namespace mzws::content {

TempNames::TempNames(const store::WorkFolder& work)
    : run_(QString::fromStdString(work.runFolder().string())),
      work_(QString::fromStdString(work.root().string())) {
  if (!work_.endsWith(u'/')) work_ += u'/';
}

QString TempNames::runFolder() const { return run_; }
QString TempNames::workFolder() const { return work_; }
QString TempNames::inRun(const QString& name) const { return run_ + u'/' + name; }

QString TempNames::nextWebArchive() {
  return inRun(QStringLiteral("htmtmp%1.mht").arg(++webArchives_));
}
QString TempNames::nextSearchArchive() {
  return inRun(QStringLiteral("findhtmtmp%1.mht").arg(++webArchives_));
}
QString TempNames::nextPicturePage() {
  return inRun(QStringLiteral("findhtmtmp%1.htm").arg(++webArchives_));
}
QString TempNames::nextWord() { return inRun(QStringLiteral("tmp%1.doc").arg(++words_)); }
QString TempNames::nextExcel() { return inRun(QStringLiteral("tmp%1.xls").arg(++excels_)); }
QString TempNames::nextSlideshow() {
  return inRun(QStringLiteral("tmppp%1.ppt").arg(++slideshows_));
}

QString TempNames::picture(int position, bool gif) const {
  return inRun(QStringLiteral("pic1%1%2").arg(position).arg(gif ? ".gif" : ".jpg"));
}
QString TempNames::flash(int position) const {
  return inRun(QStringLiteral("myftmp%1.swf").arg(position));
}
QString TempNames::pdf(const QString& stem) const { return inRun(stem + QStringLiteral(".pdf")); }
QString TempNames::launchFile(const QString& stem, bool program) const {
  return work_ + stem + (program ? QStringLiteral(".exe") : QStringLiteral(".chm"));
}
QString TempNames::webBackgroundFile(int type) const {
  static const char* const extensions[] = {nullptr, ".bmp", ".jpg", ".gif"};
  if (type < 1 || type > 3) return {};
  return inRun(QStringLiteral("mzbkimage") + QLatin1String(extensions[type]));
}
QString TempNames::webBackground(int type) const {
  const QString path = webBackgroundFile(type);
  return !path.isEmpty() && QFile::exists(path) ? path : QString();
}
QString TempNames::nextImportFolder() { return inRun(QStringLiteral("import%1").arg(++imports_)); }

QString TempNames::blankTemplate() const { return inRun(QStringLiteral("htmblank.htm")); }
QString TempNames::blankCopy() const {
  const QTime now = QTime::currentTime();
  return inRun(QStringLiteral("%1%2%3.htm").arg(now.hour()).arg(now.minute()).arg(now.second()));
}

QString TempNames::nameStem(std::string_view nameField) {
  std::string_view raw = nameField.substr(0, 15);
  if (const auto zero = raw.find('\0'); zero != std::string_view::npos) raw = raw.substr(0, zero);
  QString stem = session::Session::fromBook(std::string(raw));
  for (QChar& c : stem)
    if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = u'_';
  // Only dots would name the folder itself or its parent.
  if (stem.isEmpty() || stem.count(u'.') == stem.size()) stem.prepend(u'_');
  return stem;
}

void TempNames::deleteNumbered(int entryCount) const {
  for (int p = 0; p <= entryCount; ++p) {
    removeFile(picture(p, true));
    removeFile(picture(p, false));
  }
  for (int n = 1; n <= webArchives_; ++n) {
    removeFile(inRun(QStringLiteral("findhtmtmp%1.htm").arg(n)));
    removeFile(inRun(QStringLiteral("htmtmp%1.mht").arg(n)));
  }
  for (int n = 1; n <= words_; ++n) removeFile(inRun(QStringLiteral("tmp%1.doc").arg(n)));
  for (int n = 1; n <= excels_; ++n) removeFile(inRun(QStringLiteral("tmp%1.xls").arg(n)));
  for (int n = 1; n <= slideshows_; ++n) removeFile(inRun(QStringLiteral("tmppp%1.ppt").arg(n)));
}

bool liesIn(const QString& path, const QString& folder) {
  if (path.isEmpty() || folder.isEmpty()) return false;
  QString base = QDir::cleanPath(folder);
  if (!base.endsWith(u'/')) base += u'/';
  return QDir::cleanPath(path).startsWith(base);
}

void removeFile(const QString& path) {
  if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace mzws::content
