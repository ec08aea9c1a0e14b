#include "content/picture_import.h"

#include <QImageReader>
#include <QPainter>
#include <cmath>

namespace mzws::content {
namespace {

void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A 24-bit bottom-up bitmap: BITMAPINFOHEADER (no colour table at this depth), then the rows,
// each padded to four bytes.
std::string dibBytes(const QImage& picture) {
  QImage image;
  if (picture.hasAlphaChannel()) {
    // Drawn on white, as a bitmap shows it.
    image = QImage(picture.size(), QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
  } else {
    image = picture.convertToFormat(QImage::Format_RGB888);
  }
  const auto width = static_cast<std::uint32_t>(image.width());
  const auto height = static_cast<std::uint32_t>(image.height());
  const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
  std::string out;
  out.reserve(40 + std::size_t{rowBytes} * height);
  put32(out, 40);
  put32(out, width);
  put32(out, height);
  put16(out, 1);   // planes
  put16(out, 24);  // bits per pixel
  put32(out, 0);   // uncompressed
  put32(out, rowBytes * height);
  put32(out, 3780);  // 96 dots per inch, in dots per metre
  put32(out, 3780);
  put32(out, 0);
  put32(out, 0);
  for (int y = image.height() - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    for (std::uint32_t x = 0; x < width; ++x) {
      out.push_back(static_cast<char>(row[3 * x + 2]));
      out.push_back(static_cast<char>(row[3 * x + 1]));
      out.push_back(static_cast<char>(row[3 * x]));
    }
    out.append(rowBytes - width * 3, '\0');
  }
  return out;
}

}  // namespace

QString PictureImport::dialogTitle() { return QStringLiteral("导入图片"); }

QString PictureImport::filter() {
  return QStringLiteral(
      "All (*.bmp,*.jpg,*.jpeg)|*.bmp;*.jpg;*.jpeg|BMP位图 (*.bmp)|*.BMP|JPEG图 (*.jpg)|*.jpg|"
      "JPEG图 (*.jpeg)|*.jpeg");
}

QImage PictureImport::load(const QString& file) {
  QImageReader reader(file);
  const QSize size = reader.size();
  if (size.isValid() && qint64{size.width()} * size.height() > kMaxPixels) {
    // Read big pictures at a size the editor and the RTF can carry.
    const double scale = std::sqrt(static_cast<double>(kMaxPixels) /
                                   (static_cast<double>(size.width()) * size.height()));
    reader.setScaledSize(QSize(std::max(1, static_cast<int>(size.width() * scale)),
                               std::max(1, static_cast<int>(size.height() * scale))));
  }
  QImage image = reader.read();
  if (!image.isNull() && qint64{image.width()} * image.height() > kMaxPixels) {
    image = image.scaled(QSize(4096, 4096), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

std::string PictureImport::dibHex(const QImage& image) {
  static const char digits[] = "0123456789ABCDEF";
  const std::string bytes = dibBytes(image);
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 0x0F]);
  }
  return hex;
}

std::string PictureImport::rtf(const QImage& image) {
  return "{\\rtf1 {\\pict\\dibitmap " + dibHex(image) + " }}";
}

}  // namespace mzws::content
