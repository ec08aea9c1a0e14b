#include "platform/dib_image.h"

#include <QByteArray>
#include <QList>
#include <bit>
#include <cstdint>

namespace mzws::platform {
namespace {

std::uint32_t u16(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

std::uint32_t u32(std::string_view s, std::size_t at) { return u16(s, at) | u16(s, at + 2) << 16; }

std::int32_t i32(std::string_view s, std::size_t at) {
  return static_cast<std::int32_t>(u32(s, at));
}

// Scales a channel extracted with a bit mask to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  int value(std::uint32_t pixel) const {
    if (max == 0) return 0;
    return static_cast<int>(std::uint64_t{(pixel & mask) >> shift} * 255 / max);
  }
};

// Hands RLE-compressed and embedded PNG/JPEG bitmaps to Qt's own decoders.
QImage decodeWithQt(std::string_view dib, std::size_t bitsOffset, std::uint32_t compression) {
  if (compression == 4 || compression == 5) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(dib.data() + bitsOffset),
                       static_cast<int>(dib.size() - bitsOffset));
    return image;
  }
  // Prefix a BITMAPFILEHEADER so the BMP reader finds the rows.
  QByteArray file("BM", 2);
  auto put32 = [&file](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put32(static_cast<std::uint32_t>(14 + dib.size()));
  put32(0);
  put32(static_cast<std::uint32_t>(14 + bitsOffset));
  file.append(dib.data(), static_cast<qsizetype>(dib.size()));
  QImage image;
  image.loadFromData(file, "BMP");
  return image;
}

}  // namespace

QImage DibImage::decode(std::string_view dib) {
  if (dib.size() < 12 || dib.size() > 0x7FFFFFF0u) return {};
  std::uint32_t headerSize = u32(dib, 0);
  if (headerSize < 12 || headerSize > dib.size()) return {};

  std::int64_t width, height;
  int bpp;
  std::uint32_t compression = 0, colorsUsed = 0;
  std::size_t paletteEntry = 4;
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t at = headerSize;
  if (headerSize == 12) {
    width = u16(dib, 4);
    height = u16(dib, 6);
    bpp = static_cast<int>(u16(dib, 10));
    paletteEntry = 3;
  } else {
    if (headerSize < 40) return {};
    width = i32(dib, 4);
    height = i32(dib, 8);
    bpp = static_cast<int>(u16(dib, 14));
    compression = u32(dib, 16);
    colorsUsed = u32(dib, 32);
    if (compression == 3 || compression == 6) {
      if (headerSize >= 52) {
        for (int i = 0; i < 3; ++i) masks[i] = u32(dib, 40 + 4 * i);
      } else {
        if (at + 12 > dib.size()) return {};
        for (int i = 0; i < 3; ++i) masks[i] = u32(dib, at + 4 * i);
        at += 12;
      }
    }
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};

  std::size_t paletteSize = colorsUsed;
  if (paletteSize == 0 && bpp <= 8) paletteSize = std::size_t{1} << bpp;
  if (paletteSize > 256 && bpp <= 8) paletteSize = 256;
  if (paletteSize > (dib.size() - at) / paletteEntry) return {};
  QList<QRgb> palette;
  for (std::size_t i = 0; i < paletteSize && bpp <= 8; ++i) {
    std::size_t p = at + i * paletteEntry;
    palette.append(qRgb(static_cast<unsigned char>(dib[p + 2]),
                        static_cast<unsigned char>(dib[p + 1]),
                        static_cast<unsigned char>(dib[p])));
  }
  at += paletteSize * paletteEntry;

  if (compression == 1 || compression == 2 || compression == 4 || compression == 5) {
    return decodeWithQt(dib, at, compression);
  }
  if (compression != 0 && compression != 3 && compression != 6) return {};
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};

  std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
  if (stride * static_cast<std::size_t>(height) > dib.size() - at) return {};

  if (compression == 0 && bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (compression == 0 && bpp == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  Channel red(masks[0]), green(masks[1]), blue(masks[2]);

  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < height; ++y) {
    std::size_t row = at + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      QRgb pixel = qRgb(0, 0, 0);
      if (bpp <= 8) {
        std::size_t bit = static_cast<std::size_t>(x) * bpp;
        unsigned byte = static_cast<unsigned char>(dib[row + bit / 8]);
        unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (index < static_cast<unsigned>(palette.size())) pixel = palette[index];
      } else if (bpp == 24) {
        std::size_t p = row + static_cast<std::size_t>(x) * 3;
        pixel = qRgb(static_cast<unsigned char>(dib[p + 2]), static_cast<unsigned char>(dib[p + 1]),
                     static_cast<unsigned char>(dib[p]));
      } else {
        std::size_t p = row + static_cast<std::size_t>(x) * (bpp / 8);
        std::uint32_t v = bpp == 16 ? u16(dib, p) : u32(dib, p);
        pixel = qRgb(red.value(v), green.value(v), blue.value(v));
      }
      out[x] = pixel;
    }
  }
  return image;
}

QImage DibImage::decodeDeviceBitmap(std::string_view bits, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
  int bpp = 0;
  std::size_t stride = 0;
  for (int candidate : {1, 4, 8, 16, 24, 32}) {
    std::size_t s = ((static_cast<std::size_t>(width) * candidate + 15) / 16) * 2;
    if (s * static_cast<std::size_t>(height) == bits.size()) {
      bpp = candidate;
      stride = s;
      break;
    }
  }
  if (bpp == 0) return {};
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < height; ++y) {
    std::size_t row = stride * static_cast<std::size_t>(y);  // device bitmaps run top-down
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bpp <= 8) {
        // Without the device's palette, show the index as a grey level (1 bit: black/white).
        std::size_t bit = static_cast<std::size_t>(x) * bpp;
        unsigned byte = static_cast<unsigned char>(bits[row + bit / 8]);
        unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        int grey = static_cast<int>(index * 255 / ((1u << bpp) - 1));
        out[x] = qRgb(grey, grey, grey);
      } else if (bpp == 16) {
        std::uint32_t v = u16(bits, row + static_cast<std::size_t>(x) * 2);
        out[x] = qRgb(static_cast<int>(((v >> 11) & 0x1F) * 255 / 31),
                      static_cast<int>(((v >> 5) & 0x3F) * 255 / 63),
                      static_cast<int>((v & 0x1F) * 255 / 31));
      } else {
        std::size_t p = row + static_cast<std::size_t>(x) * (bpp / 8);
        out[x] = qRgb(static_cast<unsigned char>(bits[p + 2]),
                      static_cast<unsigned char>(bits[p + 1]), static_cast<unsigned char>(bits[p]));
      }
    }
  }
  return image;
}

}  // namespace mzws::platform
