#include "platform/html_encoding.h"

#include <QList>
#include <QStringDecoder>
#include <QStringView>

#include "text/cp936.h"
#include "text/html_text.h"

namespace mzws::platform {
namespace {

void appendReference(QByteArray& out, char32_t cp) {
  out += "&#";
  out += QByteArray::number(static_cast<quint32>(cp));
  out += ';';
}

// One code point at a time, for texts with characters the target cannot hold.
template <typename Encode>
QByteArray encodeEach(const QString& html, Encode encode) {
  QByteArray out;
  out.reserve(html.size() * 2);
  for (uint cp : QStringView(html).toUcs4()) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (!encode(cp, out)) {
      appendReference(out, cp);
    }
  }
  return out;
}

QString charsetOf(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QStringLiteral("UTF-8");
  if (bytes.startsWith("\xFF\xFE")) return QStringLiteral("UTF-16LE");
  if (bytes.startsWith("\xFE\xFF")) return QStringLiteral("UTF-16BE");
  return QString::fromStdString(text::htmlCharset(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

}  // namespace

QString decodeHtml(const QByteArray& bytes, QString* charset) {
  QString name = charsetOf(bytes);
  const QString lower = name.toLower();
  QString text;
  if (lower == u"utf-8") {
    text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
  } else if (!name.isEmpty() && !isCp936Charset(name)) {
    QStringDecoder decoder(name.toLatin1().constData());
    if (decoder.isValid()) {
      text = decoder.decode(bytes);
    } else {
      name.clear();
    }
  }
  if (name.isEmpty() || isCp936Charset(name)) {
    if (name.isEmpty()) name = QStringLiteral("GBK");
    const std::string utf8 = text::cp936ToUtf8(std::string_view(bytes.constData(), bytes.size()));
    text = QString::fromStdString(utf8);
  }
  if (charset) *charset = name;
  return text;
}

bool isCp936Charset(const QString& charset) {
  const QString c = charset.trimmed().toLower();
  return c == u"gbk" || c == u"gb2312" || c == u"gb18030" || c == u"x-gbk" || c == u"cp936" ||
         c == u"windows-936" || c == u"csgb2312" || c == u"gb_2312-80" || c == u"chinese";
}

QByteArray encodeHtml(const QString& html, const QString& charset) {
  const QString c = charset.trimmed().toLower();
  if (c == u"utf-8" || c.startsWith(u"utf-16")) return html.toUtf8();
  if (isCp936Charset(c)) {
    QByteArray utf8 = html.toUtf8();
    text::Cp936Result whole = text::utf8ToCp936(std::string_view(utf8.constData(), utf8.size()));
    if (whole.replaced == 0) return QByteArray::fromStdString(whole.bytes);
    return encodeEach(html, [](char32_t cp, QByteArray& out) {
      QByteArray one = QString::fromUcs4(&cp, 1).toUtf8();
      text::Cp936Result r = text::utf8ToCp936(std::string_view(one.constData(), one.size()));
      if (r.replaced != 0) return false;
      out += QByteArray::fromStdString(r.bytes);
      return true;
    });
  }
  return encodeEach(html, [](char32_t, QByteArray&) { return false; });
}

}  // namespace mzws::platform
