#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace mzws::platform {

// The scheme book content reaches the engine through: "mzws://book/" + the file's path inside
// the served folder.
inline constexpr char kContentScheme[] = "mzws";

// Serves one folder to the pages of a profile under the content scheme, answering only with
// files inside it (symbolic links that lead out are refused), and installs the request guard
// that keeps the profile's pages, frames and workers from reaching anything else. Web archives
// are the exception: the engine renders them only from file: addresses (from any other scheme
// it offers a download), and runs no script in them, so they keep their file: address. Views
// that share a profile share the folder.
class WebFolderServer : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  // The server of a profile, made and installed on first use; the profile owns it.
  static WebFolderServer* of(QWebEngineProfile* profile);

  // The served folder, absolute and clean; empty when none is served.
  QString folder() const { return folder_; }
  // Serves another folder (relative paths are taken from the current folder).
  void setFolder(const QString& folder);

  // The engine's address of a local file inside the folder; invalid for any other path.
  QUrl engineUrl(const QString& localPath) const;
  // The local path an engine address names inside the folder; empty for any other.
  QString localPath(const QUrl& url) const;
  // True for the file: address of a web archive inside the folder.
  bool isArchiveUrl(const QUrl& url) const;

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  explicit WebFolderServer(QObject* parent);

  QString folder_;
};

}  // namespace mzws::platform
