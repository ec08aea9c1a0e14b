#include "platform/web_folder_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

#include "platform/web_request_guard.h"

namespace mzws::platform {
namespace {

constexpr char kHost[] = "book";

bool inside(const QString& path, const QString& folder) {
  return !folder.isEmpty() && path.startsWith(folder) && path.size() > folder.size() &&
         (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/'));
}

bool isArchive(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == u"mht" || suffix == u"mhtml";
}

QByteArray contentType(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  // No charset: the page's own declaration, or else code page 936, decides.
  if (suffix == u"htm" || suffix == u"html") return "text/html";
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  return type.isDefault() ? QByteArray("application/octet-stream") : type.name().toLatin1();
}

}  // namespace

WebFolderServer::WebFolderServer(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

WebFolderServer* WebFolderServer::of(QWebEngineProfile* profile) {
  // The profile hands its handlers out as const; this one is ours.
  const auto* installed = profile->urlSchemeHandler(kContentScheme);
  if (auto* known = qobject_cast<const WebFolderServer*>(installed))
    return const_cast<WebFolderServer*>(known);
  auto* server = new WebFolderServer(profile);
  profile->installUrlSchemeHandler(kContentScheme, server);
  profile->setUrlRequestInterceptor(new WebRequestGuard(server));
  return server;
}

void WebFolderServer::setFolder(const QString& folder) {
  folder_ = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QUrl WebFolderServer::engineUrl(const QString& localPath) const {
  const QString path = QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
  if (!inside(path, folder_)) return {};
  if (isArchive(path)) return QUrl::fromLocalFile(path);
  QUrl url;
  url.setScheme(QLatin1String(kContentScheme));
  url.setHost(QLatin1String(kHost));
  const qsizetype start = folder_.endsWith(QLatin1Char('/')) ? folder_.size() - 1 : folder_.size();
  url.setPath(path.mid(start), QUrl::DecodedMode);
  return url;
}

QString WebFolderServer::localPath(const QUrl& url) const {
  if (isArchiveUrl(url)) return QDir::cleanPath(url.toLocalFile());
  if (url.scheme() != QLatin1String(kContentScheme) || url.host() != QLatin1String(kHost) ||
      folder_.isEmpty())
    return {};
  const QString path = QDir::cleanPath(folder_ + url.path(QUrl::FullyDecoded));
  return inside(path, folder_) ? path : QString();
}

bool WebFolderServer::isArchiveUrl(const QUrl& url) const {
  if (!url.isLocalFile()) return false;
  const QString path = QDir::cleanPath(url.toLocalFile());
  return isArchive(path) && inside(path, folder_);
}

void WebFolderServer::requestStarted(QWebEngineUrlRequestJob* job) {
  const QString path = localPath(job->requestUrl());
  const QFileInfo info(path);
  // Through the real path, so that a link inside the folder cannot lead out of it.
  const QString real = info.canonicalFilePath();
  if (path.isEmpty() || !info.isFile() || !inside(real, QFileInfo(folder_).canonicalFilePath())) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* file = new QFile(real, job);
  if (!file->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  job->reply(contentType(path), file);
}

}  // namespace mzws::platform
