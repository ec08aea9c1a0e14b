#include "content/unpack.h"

#include <unistd.h>

#include <QFile>
#include <QSaveFile>

#include "store/entry_data.h"
#include "store/error.h"
#include "store/private_files.h"

namespace mzws::content {
namespace {

// Shown documents may be a protected book's: only the user may read them (0600), and a
// symlink planted at the name is not followed.
bool openPrivate(QFile& file) {
  const int fd = store::openPrivateFile(file.fileName().toStdString());
  if (fd < 0) return false;
  if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  return false;
}

}  // namespace

void unpackDocument(const store::EntryData& data, const QString& path) {
  QFile out(path);
  if (!openPrivate(out)) throw Error(ErrorKind::Io, 0, {}, "cannot write " + path.toStdString());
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
  if (!openPrivate(f)) return false;
  return f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

QString replaceFile(const QString& path, const std::function<void(QSaveFile&)>& write) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  write(file);
  if (file.error() != QFileDevice::NoError) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

QString replaceFile(const QString& path, std::string_view bytes) {
  return replaceFile(path, [bytes](QSaveFile& out) {
    out.write(bytes.data(), static_cast<qint64>(bytes.size()));
  });
}

QString copyOver(const QString& from, const QString& to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return in.errorString();
  QString readFailure;
  const QString reason = replaceFile(to, [&](QSaveFile& out) {
    char buffer[1 << 16];
    for (;;) {
      const qint64 n = in.read(buffer, sizeof buffer);
      if (n < 0) {
        // A short source must not replace the target.
        readFailure = in.errorString();
        out.cancelWriting();
      }
      if (n <= 0 || out.write(buffer, n) != n) return;
    }
  });
  return readFailure.isEmpty() ? reason : readFailure;
}

QString copyPrivately(const QString& from, const QString& to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return in.errorString();
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) return in.errorString();
  if (!writeBytes(to, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    return QStringLiteral("cannot write ") + to;
  return {};
}

}  // namespace mzws::content
