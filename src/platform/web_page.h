#pragma once

#include <QWebEnginePage>
#include <functional>

namespace mzws::platform {

// The engine page behind WebView: hands every navigation request to its owner first.
class WebPage : public QWebEnginePage {
  Q_OBJECT

 public:
  // Decides a navigation request: true to let it go on.
  using NavigationHandler = std::function<bool(const QUrl& url, int type, bool mainFrame)>;

  // A page on a profile, asking handler about each navigation.
  WebPage(QWebEngineProfile* profile, NavigationHandler handler, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int lineNumber, const QString& sourceID) override;

 private:
  NavigationHandler handler_;
};

}  // namespace mzws::platform
