#pragma once

#include <QImage>
#include <string_view>

namespace mzws::platform {

// Decodes the bitmaps RTF carries. Every size read from the bytes is checked against their
// length; a damaged bitmap gives a null image.
class DibImage {
 public:
  // A device-independent bitmap: BITMAPINFOHEADER (or a core or later header), colour table,
  // then the pixel rows (\dibitmap).
  static QImage decode(std::string_view dib);

  // A device-dependent bitmap's rows (\wbitmap) of the given size in pixels; the depth is taken
  // from the byte count (rows are padded to 16 bits).
  static QImage decodeDeviceBitmap(std::string_view bits, int width, int height);

  // The largest width or height accepted.
  static constexpr int kMaxSide = 32768;
};

}  // namespace mzws::platform
