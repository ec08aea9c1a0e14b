#include "content/page_source_editor.h"

#include <QFile>
#include <QFontDatabase>
#include <QTextDocument>

#include "platform/html_encoding.h"
#include "store/replacing_file.h"

namespace mzws::content {

PageSourceEditor::PageSourceEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("pageSourceEditor"));
  setAccessibleName(QStringLiteral("网页源码"));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (isVisible()) edited_ = true;
  });
}

bool PageSourceEditor::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  QString charset;
  const QString text = platform::decodeHtml(bytes, &charset);
  charset_ = charset;
  crlf_ = text.contains(QLatin1String("\r\n"));
  setPlainText(text);
  return true;
}

QString PageSourceEditor::saveTo(const QString& path) const {
  // The raw text keeps non-breaking spaces; its lines end as the page's did.
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n"));
  const QByteArray bytes = platform::encodeHtml(text, charset_);
  try {
    store::writeFileAtomically(path.toStdString(),
                               std::string_view(bytes.constData(), bytes.size()),
                               store::ReplacingFile::Links::Replace);
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  }
  return {};
}

}  // namespace mzws::content
