#pragma once

#include <QList>
#include <QStringView>
#include <QSyntaxHighlighter>

namespace mzws::platform {

// Finds addresses written in the text (http://, https://, ftp://, file://, mailto:, news:,
// www. and the like) and shows them underlined. It only paints: the document's formats, its
// RTF and its change signals are untouched.
class AddressHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // An address found in a paragraph: its first character and its length.
  struct Range {
    qsizetype start = 0;
    qsizetype length = 0;
  };

  explicit AddressHighlighter(QTextDocument* document);

  // The addresses in one paragraph's text, in order.
  static QList<Range> find(QStringView paragraph);

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace mzws::platform
