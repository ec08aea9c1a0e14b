#include "platform/web_page.h"

#include <utility>

namespace mzws::platform {

WebPage::WebPage(QWebEngineProfile* profile, NavigationHandler handler, QObject* parent)
    : QWebEnginePage(profile, parent), handler_(std::move(handler)) {}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  return handler_ ? handler_(url, type, isMainFrame) : true;
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                       const QString&) {
  // Book pages are old and noisy; their console output is of no use to the reader.
}

}  // namespace mzws::platform
