#pragma once

#include <QImage>
#include <string>

namespace mzws::store {
class IconImage;
}

namespace mzws::publish {

// Shows icons: the picture of an icon image (1, 4, 8, 24 or 32 bits with its mask).
class IconPicture {
 public:
  // The icon's picture with the masked pixels transparent; a null image when the stream is
  // damaged.
  static QImage of(const store::IconImage& icon);
  // The same for an icon file's stream as IconImage::stream() gives it.
  static QImage fromStream(const std::string& stream);
};

}  // namespace mzws::publish
