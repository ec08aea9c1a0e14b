#pragma once

#include <QByteArray>
#include <QString>

namespace mzws::platform {

// The bytes of an HTML text in a page's charset, as the engine names it ("GBK", "UTF-8", ...).
// The GB2312/GBK family is written as code page 936, UTF-8 and UTF-16 as UTF-8; any other
// charset keeps ASCII and writes the rest as numeric character references, as does code page
// 936 for characters it lacks, so that nothing is lost and the file keeps its charset.
QByteArray encodeHtml(const QString& html, const QString& charset);

// A page file's text as the engine reads it: in the charset of its byte-order mark or the one
// it declares, as code page 936 when it declares none (or one that cannot be read). charset, when
// given, receives the name used, for encodeHtml to write the text back.
QString decodeHtml(const QByteArray& bytes, QString* charset = nullptr);

// True when the engine's charset name means code page 936 text.
bool isCp936Charset(const QString& charset);

}  // namespace mzws::platform
