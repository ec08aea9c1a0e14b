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
  const bool allowed = archive || scheme == QLatin1String(kContentScheme) || scheme == u"data" ||
                       scheme == u"blob" || scheme == u"about" || scheme == u"chrome-extension";
  if (!allowed) info.block(true);
}

}  // namespace mzws::platform
