#include "publish/icon_picture.h"

#include <string>

#include "store/icon_image.h"
#include "store/le.h"

namespace mzws::publish {
namespace {

constexpr std::size_t kImageAt = 22;  // the single image follows the header and entry

}  // namespace

QImage IconPicture::of(const store::IconImage& icon) { return fromStream(icon.stream()); }

QImage IconPicture::fromStream(const std::string& s) {
  if (s.size() < kImageAt + 40) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + kImageAt;
  const std::size_t size = s.size() - kImageAt;
  const std::int32_t w = store::getI32(p + 4), h2 = store::getI32(p + 8);
  const int bpp = p[14] | (p[15] << 8);
  if (w < 1 || w > 256 || h2 != 2 * w) return {};
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return {};
  const std::int32_t used = store::getI32(p + 32);
  const std::size_t colours =
      bpp > 8 ? 0 : (used > 0 && used <= (1 << bpp) ? std::size_t(used) : std::size_t(1) << bpp);
  const std::size_t xorRow = (std::size_t(w) * bpp + 31) / 32 * 4;
  const std::size_t andRow = (std::size_t(w) + 31) / 32 * 4;
  const std::size_t table = 40 + 4 * colours, bits = table + xorRow * w;
  if (bits + andRow * w > size) return {};

  QImage image(w, w, QImage::Format_ARGB32);
  for (int y = 0; y < w; ++y) {
    const unsigned char* row = p + table + xorRow * std::size_t(w - 1 - y);  // bottom row first
    const unsigned char* mask = p + bits + andRow * std::size_t(w - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb colour = 0;
      if (bpp <= 8) {
        const int perByte = 8 / bpp;
        const int shift = 8 - bpp * (x % perByte + 1);
        const std::size_t index = (row[x / perByte] >> shift) & ((1 << bpp) - 1);
        if (index < colours) {
          const unsigned char* c = p + 40 + 4 * index;
          colour = qRgb(c[2], c[1], c[0]);
        }
      } else {
        const unsigned char* c = row + std::size_t(x) * (bpp / 8);
        colour = bpp == 32 ? qRgba(c[2], c[1], c[0], c[3]) : qRgb(c[2], c[1], c[0]);
      }
      const bool masked = (mask[x / 8] >> (7 - x % 8)) & 1;
      out[x] = masked ? 0 : (bpp == 32 ? colour : (colour | 0xFF000000u));
    }
  }
  return image;
}

}  // namespace mzws::publish
