#include "platform/web_address.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace mzws::platform {

QString webAddressText(const QUrl& url) {
  if (url.isLocalFile()) return QStringLiteral("file://") + url.toLocalFile();
  return url.toString();
}

QUrl webTargetUrl(const QString& target) {
  QString t = target.trimmed();
  if (t.isEmpty()) return {};
  if (t.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(t);
  // A scheme is at least two letters, so that nothing like "c:" passes for one.
  qsizetype colon = t.indexOf(QLatin1Char(':'));
  if (colon >= 2) {
    QUrl url(t, QUrl::TolerantMode);
    if (url.isValid() && url.scheme().size() == colon) return url;
  }
  return QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
}

bool isBookLinkForm(const QString& href) {
  static const QRegularExpression form(QLatin1String(kBookLinkPattern),
                                       QRegularExpression::CaseInsensitiveOption);
  return form.match(href).hasMatch();
}

QString outsideAddress(const QString& address) {
  QString text = address.trimmed();
  if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
    text.prepend(QLatin1String("http://"));
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || text.contains(QLatin1Char(' '))) return {};
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
      scheme != QLatin1String("mailto"))
    return {};
  return url.toString();
}

}  // namespace mzws::platform
