#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace mzws::content {

// The page source editor: a page file's text, read and written back in the page's charset,
// with the source-edited mark that every change sets while the editor shows.
class PageSourceEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit PageSourceEditor(QWidget* parent = nullptr);

  // Loads a page file; false (the editor left as it was) when it cannot be read.
  bool load(const QString& path);
  // Writes the text to a page file in the charset it was read in, replacing the file only
  // when complete; returns why it failed, empty on success.
  QString saveTo(const QString& path) const;

  // The source-edited mark.
  bool edited() const { return edited_; }
  void setEdited(bool edited) { edited_ = edited; }

 private:
  QString charset_ = QStringLiteral("GBK");
  bool crlf_ = true;  // the page's lines end in CR LF
  bool edited_ = false;
};

}  // namespace mzws::content
