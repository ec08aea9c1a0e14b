#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/file_io.h"

namespace mzws::store {

// A single-image icon file of 766 bytes: header, one directory entry, bitmap header, 16
// colours, 32 x 32 pixels of 4 bits and the mask. Bytes 126 to 765 are its image data.
inline constexpr std::size_t kIconStreamSize = 766;
inline constexpr std::size_t kIconImageOffset = 126;
inline constexpr std::size_t kIconImageSize = 640;

// An icon as a single-image icon file stream. The stream of a 32 x 32 16-colour icon is
// kIconStreamSize bytes; icons found in programs may be of other sizes.
class IconImage {
 public:
  // Reads an icon file (".ico") and takes its 32 x 32 16-colour image. Throws Refused with
  // "该文件没有图标!" when the file holds no icon image at all, and with our own message when
  // it holds icons of other sizes or colours only.
  static IconImage fromIconFile(std::string_view bytes);

  // The first icon image (a bitmap header of an icon of 16 to 256 pixels) starting in bytes
  // [from, limit) of a file, whatever its size and colours; nothing when there is none.
  static std::optional<IconImage> findInFile(const InFile& file, std::int64_t limit,
                                             std::int64_t from = 0);

  // Loads the icon of a chosen source: a name containing ".ico" is read as an icon file,
  // any other file gives its first 32 x 32 16-colour icon image. Throws Refused with
  // "该文件没有图标!" when there is none.
  static IconImage load(const std::filesystem::path& source);

  // The single-image icon file stream.
  const std::string& stream() const { return stream_; }
  // True for a 766-byte 32 x 32 16-colour icon.
  bool standard() const { return stream_.size() == kIconStreamSize; }
  // The 640 bytes of image data of a standard icon (colour bits and mask).
  std::string_view imageData() const;
  // Where the bitmap header was found (findInFile), else -1.
  std::int64_t foundAt() const { return foundAt_; }

 private:
  IconImage(std::string stream, std::int64_t foundAt)
      : stream_(std::move(stream)), foundAt_(foundAt) {}
  std::string stream_;
  std::int64_t foundAt_ = -1;
};

}  // namespace mzws::store
