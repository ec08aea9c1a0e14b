#include "platform/web_request_guard.h"

#include "platform/web_folder_server.h"

namespace mzws::platform {

WebRequestGuard::WebRequestGuard(WebFolderServer* server)
    : QWebEngineUrlRequestInterceptor(server), server_(server) {}

void WebRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  const QUrl url = info.requestUrl();
  const QString scheme = url.scheme();
  const bool archive = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                       server_->isArchiveUrl(url);
  // The PDF viewer is an extension of the engine's, drawn with the engine's own resources.
  const bool viewer =
      scheme == u"chrome-extension" || (scheme == u"chrome" && url.host() == u"resources");
  const bool allowed = archive || viewer || scheme == QLatin1String(kContentScheme) ||
                       scheme == u"data" || scheme == u"blob" || scheme == u"about";
  if (!allowed) info.block(true);
}

}  // namespace mzws::platform
