#pragma once

#include <QImage>
#include <QString>
#include <string>

namespace mzws::content {

// "导入图片": a picture file as the RTF picture the editor inserts in place of its selection.
class PictureImport {
 public:
  // The open dialog's title and filter.
  static QString dialogTitle();
  static QString filter();

  // Loads a picture; pictures of more than kMaxPixels are drawn smaller. Null when the file
  // is not a picture Qt can read.
  static QImage load(const QString& file);
  // The picture's device-independent form (header, colour table, rows) in upper-case
  // hexadecimal, two digits per byte, no separators.
  static std::string dibHex(const QImage& image);
  // "{\rtf1 {\pict\dibitmap " + digits + " }}".
  static std::string rtf(const QImage& image);

  // Largest picture taken as it is (about 16 million pixels, 48 MiB of rows).
  static constexpr qint64 kMaxPixels = 4096LL * 4096;
};

}  // namespace mzws::content
