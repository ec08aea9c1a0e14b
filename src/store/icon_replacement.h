#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "store/icon_image.h"

namespace mzws::store {

// The search for the icon's image data covers start positions below this.
inline constexpr std::int64_t kIconSearchLimit = 2000000;

// The icon a target executable carries now.
struct TargetIcon {
  IconImage icon;
  // False when it is not a 766-byte 32 x 32 16-colour icon: the caller shows
  // "目标程序图标大小出错!可能图标不是32*32 16色图标!" and goes on.
  bool sizeOk = true;
};

// What a replacement wrote.
struct IconReplaced {
  std::filesystem::path result;  // "Result.exe", or "Resultfile.exe", in the target's folder
  std::int64_t offset = 0;       // where the image data lies in both files
};

// Gives an executable book another 32 x 32 16-colour icon in a copy: the bytes of its icon's
// image data are found in the file and overwritten with those of the new icon. The target
// itself is never changed.
class IconReplacement {
 public:
  // The target's first icon, among the program's bytes (before any book it carries). Throws
  // Refused with "目标文件不能为空!" for an empty path and "目的程序没有图标!" when it has
  // none.
  static TargetIcon targetIcon(const std::filesystem::path& target);

  // Where the icon's image data starts: the first start position below 2,000,000 whose bytes
  // from +10 on match the icon's image data from its 11th byte; nothing when none matches.
  static std::optional<std::int64_t> findImageData(const InFile& target, const IconImage& icon);

  // Writes the target with the new icon's 640 bytes of image data at the place of the
  // current icon's, as "Result.exe" in the target's folder or, when that cannot be written
  // (or is the target), "Resultfile.exe". The colour table stays the target's. Throws Refused
  // with the system's message when the image data is not found, and Refused for a new icon
  // that is not 32 x 32 with 16 colours. `claim`, when given, sees each result file before it
  // is written and may refuse it by throwing.
  static IconReplaced replace(const std::filesystem::path& target, const TargetIcon& current,
                              const IconImage& newIcon,
                              const std::function<void(const std::filesystem::path&)>& claim = {});

  // The system's message when the icon data is not found (code page 936).
  static std::string notFoundMessage();
};

}  // namespace mzws::store
