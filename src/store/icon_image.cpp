#include "store/icon_image.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "store/error.h"
#include "store/le.h"
#include "text/bytes.h"
#include "text/cp936.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kBitmapHeaderSize = 40;
constexpr std::size_t kStandardImageBytes = kIconStreamSize - 22;  // 744
// Icon files larger than this hold no icon worth reading.
constexpr std::uintmax_t kMaxIconFile = 64ull << 20;

[[noreturn]] void noIcon(const std::string& why) {
  throw Error(ErrorKind::Refused, 0, text::cp936("该文件没有图标!"), why);
}

[[noreturn]] void wrongFormat(const std::string& why) {
  throw Error(ErrorKind::Refused, 0, text::cp936("图标格式出错!图标要是大小32*32 16色的图标!"),
              why);
}

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The byte count of the icon image whose bitmap header starts at p (40 bytes readable), or 0
// when these bytes are no icon's bitmap header.
std::int64_t iconImageBytes(const unsigned char* p) {
  const std::int32_t size = getI32(p), w = getI32(p + 4), h = getI32(p + 8);
  const std::uint16_t planes = u16(p + 12), bpp = u16(p + 14);
  const std::int32_t compression = getI32(p + 16), used = getI32(p + 32);
  if (size != 40 || w < 16 || w > 256 || h != 2 * w || planes != 1 || compression != 0) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  std::int64_t colours = 0;
  if (bpp <= 8) {
    const std::int64_t full = std::int64_t{1} << bpp;
    if (used < 0 || used > full) return 0;
    colours = used == 0 ? full : used;
  }
  const std::int64_t xorRow = (std::int64_t{w} * bpp + 31) / 32 * 4;
  const std::int64_t andRow = (std::int64_t{w} + 31) / 32 * 4;
  return std::int64_t{kBitmapHeaderSize} + 4 * colours + (xorRow + andRow) * w;
}

bool standardHeader(const unsigned char* p) {
  return getI32(p + 4) == 32 && u16(p + 14) == 4 &&
         iconImageBytes(p) == std::int64_t(kStandardImageBytes);
}

// A single-image icon file around the image bytes (bitmap header onwards).
std::string streamOf(std::string_view image) {
  const auto* p = reinterpret_cast<const unsigned char*>(image.data());
  const std::int32_t w = getI32(p + 4);
  const std::uint16_t bpp = u16(p + 14);
  std::string s;
  s.append("\0\0\1\0\1\0", 6);
  s.push_back(static_cast<char>(w == 256 ? 0 : w));
  s.push_back(static_cast<char>(w == 256 ? 0 : w));
  s.push_back(static_cast<char>(bpp == 4 ? 16 : bpp == 1 ? 2 : 0));
  s.push_back('\0');
  s.append("\1\0", 2);
  s.push_back(static_cast<char>(bpp));
  s.push_back('\0');
  appendI32(s, static_cast<std::int32_t>(image.size()));
  appendI32(s, 22);
  s.append(image);
  return s;
}

}  // namespace

std::string_view IconImage::imageData() const {
  if (!standard()) return {};
  return std::string_view(stream_).substr(kIconImageOffset, kIconImageSize);
}

IconImage IconImage::fromIconFile(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 6 || u16(p) != 0 || u16(p + 2) != 1) noIcon("not an icon file");
  const std::size_t count = std::min<std::size_t>(u16(p + 4), (bytes.size() - 6) / 16);
  bool anyImage = false;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* d = p + 6 + 16 * i;
    const std::int64_t size = static_cast<std::uint32_t>(getI32(d + 8));
    const std::int64_t at = static_cast<std::uint32_t>(getI32(d + 12));
    const std::int64_t total = static_cast<std::int64_t>(bytes.size());
    if (at > total || size > total - at || size < std::int64_t{kBitmapHeaderSize}) continue;
    const std::int64_t need = iconImageBytes(p + at);
    if (need == 0 || need > size) continue;
    anyImage = true;
    if (standardHeader(p + at))
      return IconImage(streamOf(bytes.substr(static_cast<std::size_t>(at), kStandardImageBytes)),
                       -1);
  }
  if (anyImage) wrongFormat("the icon file has no 32 x 32 16-colour image");
  noIcon("the icon file holds no readable image");
}

std::optional<IconImage> IconImage::findInFile(const InFile& file, std::int64_t limit,
                                               std::int64_t from) {
  limit = std::min(limit, file.size());
  constexpr std::int64_t kBlock = 1 << 20;
  constexpr std::string_view kSignature("\x28\0\0\0", 4);
  for (std::int64_t at = std::max<std::int64_t>(from, 0); at < limit; at += kBlock) {
    // Blocks overlap by a bitmap header so that none is cut in two.
    const std::int64_t n = std::min<std::int64_t>(kBlock + kBitmapHeaderSize - 1, file.size() - at);
    const std::string block = file.readAt(at, static_cast<std::size_t>(n));
    const std::size_t starts = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, limit - at));
    for (std::size_t i = 0; i < starts;) {
      const void* hit = ::memmem(block.data() + i, block.size() - i, kSignature.data(), 4);
      if (!hit) break;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - block.data());
      if (i >= starts) break;
      if (i + kBitmapHeaderSize <= block.size()) {
        const auto* h = reinterpret_cast<const unsigned char*>(block.data() + i);
        const std::int64_t bytes = iconImageBytes(h);
        const std::int64_t pos = at + static_cast<std::int64_t>(i);
        if (bytes > 0 && file.contains(pos, bytes))
          return IconImage(streamOf(file.readAt(pos, static_cast<std::size_t>(bytes))), pos);
      }
      ++i;
    }
  }
  return std::nullopt;
}

IconImage IconImage::load(const fs::path& source) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(source, ec);
  if (ec) throw Error(ErrorKind::Io, 0, {}, "cannot read " + source.string() + ": " + ec.message());
  if (text::containsBytes(text::asciiLower(source.filename().string()), ".ico")) {
    if (size > kMaxIconFile) noIcon("the icon file is too large");
    return fromIconFile(readWholeFile(source));
  }
  const InFile file(source);
  bool anyIcon = false;
  // The first icon image of the file; past ones of other formats, the first 32 x 32 one.
  for (std::int64_t from = 0;;) {
    const auto found = findInFile(file, file.size(), from);
    if (!found) break;
    anyIcon = true;
    if (found->standard()) return *found;
    from = found->foundAt() + 1;
  }
  if (anyIcon) wrongFormat("the file has no 32 x 32 16-colour icon");
  noIcon("the file holds no icon image");
}

}  // namespace mzws::store
