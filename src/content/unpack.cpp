#include "content/unpack.h"

#include <QFile>

#include "store/entry_data.h"
#include "store/error.h"

namespace mzws::content {

void unpackDocument(const store::EntryData& data, const QString& path) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Error(ErrorKind::Io, 0, {}, "cannot write " + path.toStdString());
  data.document([&](std::string_view piece) {
    if (out.write(piece.data(), static_cast<qint64>(piece.size())) !=
        static_cast<qint64>(piece.size()))
      throw Error(ErrorKind::Io, 0, {}, "cannot write " + path.toStdString());
  });
  out.close();
}

std::string unpackForShowing(const store::EntryData& data, const QString& file) {
  const auto kind = static_cast<store::ContentKind>(data.entry().kind());
  if (kind == store::ContentKind::RichText) return data.document();
  if (kind != store::ContentKind::WebPage) unpackDocument(data, file);
  return {};
}

bool writeBytes(const QString& path, std::string_view bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

}  // namespace mzws::content
