#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace mzws::platform {
class WebView;
}

namespace mzws::navigate {

// Runs a script on the page a web view shows, in a world of the program's own: a web archive
// is loaded sandboxed, with the page's own scripts (and so WebView::runScript) turned off, yet
// its document can still be read from there. done gets the result (invalid on failure).
void runInPage(platform::WebView& view, const QString& script,
               std::function<void(const QVariant&)> done = {});

// The text of the page's body, through runInPage.
void pageBodyText(platform::WebView& view, std::function<void(const QString&)> done);

}  // namespace mzws::navigate
