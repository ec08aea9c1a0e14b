#pragma once

#include <QHash>
#include <QString>

namespace mzws::platform {

// One element of a page's image, object or link collection, with the attributes asked for.
struct WebElement {
  QString tagName;                     // as the page's DOM gives it: "IMG", "OBJECT", "A"
  QHash<QString, QString> attributes;  // lower-cased name -> value as written in the page
  QHash<QString, QString> urls;        // lower-cased name -> full address, as WebView gives them

  // The value of an attribute as written; empty when the element has none.
  QString attribute(const QString& name) const { return attributes.value(name.toLower()); }
  // True when the element has the attribute.
  bool hasAttribute(const QString& name) const { return attributes.contains(name.toLower()); }
  // An address attribute (src, href, movie, data, ...) resolved to a full address.
  QString url(const QString& name) const { return urls.value(name.toLower()); }
};

}  // namespace mzws::platform
