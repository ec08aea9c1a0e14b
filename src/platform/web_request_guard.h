#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace mzws::platform {

class WebFolderServer;

// Keeps every request of a profile inside the book: the content scheme (whose server answers
// only from its folder), the server's web archives as top documents, inline data and blobs,
// and the engine's own PDF viewer with its resources pass; anything else (http, https, ws, wss,
// ftp, file, ...) is blocked, whoever asks: a page, a frame or a worker. Leaving the book is the
// reader's click on a link, which never reaches the engine.
class WebRequestGuard : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  // A guard for the profile server serves; server owns it.
  explicit WebRequestGuard(WebFolderServer* server);

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  const WebFolderServer* server_;
};

}  // namespace mzws::platform
