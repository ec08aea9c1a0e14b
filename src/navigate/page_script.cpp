#include "navigate/page_script.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "platform/web_view.h"

namespace mzws::navigate {

void runInPage(platform::WebView& view, const QString& script,
               std::function<void(const QVariant&)> done) {
  auto* engine = view.findChild<QWebEngineView*>();
  if (!engine || !engine->page()) {
    view.runScript(script, std::move(done));
    return;
  }
  QPointer<QWebEnginePage> page(engine->page());
  page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                      [page, done = std::move(done)](const QVariant& result) {
                        if (page && done) done(result);
                      });
}

void pageBodyText(platform::WebView& view, std::function<void(const QString&)> done) {
  runInPage(view, QStringLiteral("(document.body ? document.body.innerText : '')"),
            [done = std::move(done)](const QVariant& v) {
              if (done) done(v.toString());
            });
}

}  // namespace mzws::navigate
