#pragma once

#include <QString>
#include <QUrl>

namespace mzws::platform {

// The text form of an address the web view hands out: "file://" + the local path with nothing
// percent-encoded for local files, the URL as Qt writes it otherwise.
QString webAddressText(const QUrl& url);

// The URL of a navigation target: "about:blank", an address with a scheme ("file:///a.htm",
// "http://host/"), or a local file path (relative paths are taken from the current folder).
// Invalid when the target is empty.
QUrl webTargetUrl(const QString& target);

}  // namespace mzws::platform
