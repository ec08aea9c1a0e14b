#pragma once

#include <QString>
#include <QStringList>

namespace mzws::platform::webscripts {

// Name under which the link bridge is published on the web channel.
inline constexpr const char* kBridgeName = "mzwsLinks";

// Injected into every document at its creation, in a world of the program's own that the
// page's scripts cannot reach: catches clicks on links in one of the book's own forms
// ("http:ml-Title", which the engine would rewrite) and the reader's own clicks on links that
// leave the book, and hands the raw href to the bridge instead of following it. Frames of the
// book pass their clicks to the top document, which alone has the channel.
QString linkCatcher();

// Result: an array of {tag, attrs, urls} for the collection (0 images, 1 objects, 2 links).
QString readCollection(int collection, const QStringList& attributes);
// Result: the number of elements of the collection.
QString collectionCount(int collection);
// Result: true when the element existed and got the attribute.
QString setAttribute(int collection, int index, const QString& name, const QString& value);
// Result: {html, charset, type}: the page with its doctype, its charset and content type.
QString pageSource();
// Result: the body's plain text.
QString bodyText();
// Switches design mode of the document.
QString setDesignMode(bool on);

}  // namespace mzws::platform::webscripts
