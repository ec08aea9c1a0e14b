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

// The book's own link forms: a network scheme not followed by "//" ("http:ml-" + title,
// "http:zs-" + name), which the engine would rewrite. A regular expression for both C++ and
// page scripts, matched case-insensitively.
inline constexpr char kBookLinkPattern[] = R"(^\s*(https?|ftp|wss?):(?![/\\]{2}))";

// True when an href as written is one of the book's own link forms.
bool isBookLinkForm(const QString& href);

// An address from a book that may be handed to the desktop: web and mail addresses only
// ("www." gains "http://"); empty for anything else, so a book cannot start programs or open
// local files this way.
QString outsideAddress(const QString& address);

}  // namespace mzws::platform
