#include "content/web_background.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "content/temp_names.h"
#include "content/unpack.h"
#include "store/book.h"
#include "store/private_files.h"
#include "store/replacing_file.h"
#include "text/page_background.h"

namespace mzws::content {

int WebBackground::typeOf(const QString& extension) {
  const QString e = extension.toLower();
  if (e == u".bmp") return 1;
  if (e == u".jpg") return 2;
  if (e == u".gif") return 3;
  return 0;
}

bool WebBackground::unpack(const store::Book& book, const TempNames& names) {
  const int type = book.settings.u8(store::SettingsBlock::kWebBackType);
  for (int other = 1; other <= 3; ++other)
    if (other != type || !book.webBackground.present) removeFile(names.webBackgroundFile(other));
  if (!book.webBackground.present || names.webBackgroundFile(type).isEmpty()) return true;
  try {
    store::makePrivateFolders(names.runFolder().toStdString());
  } catch (const std::exception&) {
    return false;
  }
  return writeBytes(names.webBackgroundFile(type), book.webBackground.bytes);
}

void WebBackground::apply(const QString& page, const QString& picture, const QString& runFolder) {
  if (picture.isEmpty() || !QFile::exists(picture)) return;
  QFile file(page);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  file.close();
  const QDir folder = QFileInfo(page).absoluteDir();
  const auto changed = text::withBookBackground(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
      (QLatin1Char('.') + QFileInfo(picture).suffix().toLower()).toStdString(),
      [&](const std::string& name) {
        // Only what the view can show counts: a file of the run folder.
        const QString path = QDir::cleanPath(folder.filePath(QString::fromStdString(name)));
        return liesIn(path, runFolder) && QFileInfo(path).isFile();
      });
  if (!changed) return;
  try {
    store::writeFileAtomically(page.toStdString(), *changed, store::ReplacingFile::Links::Replace);
  } catch (const std::exception&) {
    // The page shows without the book's background.
  }
}

}  // namespace mzws::content
