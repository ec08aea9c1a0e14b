#include "store/icon_replacement.h"

#include <algorithm>
#include <functional>

#include "store/error.h"
#include "store/exe_slots.h"
#include "store/replacing_file.h"
#include "text/cp936.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

// The comparison starts 10 bytes into the image data (byte 136 of the stream).
constexpr std::size_t kSkipped = 10;

[[noreturn]] void refuse(const char* utf8, const std::string& why) {
  throw Error(ErrorKind::Refused, 0, text::cp936(utf8), why);
}

// Where the program's bytes end: at the book it carries, else at the end of the file.
std::int64_t programEnd(const InFile& file) {
  if (!isExecutableFile(file)) return file.size();
  try {
    if (const auto slot = readBookSlot(file)) return slot->offset;
  } catch (const Error&) {
    // A damaged slot: the whole file is searched.
  }
  return file.size();
}

// Writes the target with the image data replaced to result, through a file beside it.
void writeResult(const InFile& in, std::int64_t at, std::string_view image,
                 const fs::path& result) {
  ReplacingFile file(result, ReplacingFile::Links::Follow, isExecutableFile(in));
  OutFile& out = file.out();
  out.copyFrom(in, 0, at);
  out.write(image);
  const std::int64_t rest = at + static_cast<std::int64_t>(image.size());
  out.copyFrom(in, rest, in.size() - rest);
  file.commit();
}

}  // namespace

std::string IconReplacement::notFoundMessage() {
  return text::cp936(
             "该文件不是墨舟格式的文件或是4.5版以下，图标不是32*32 16色图标!\n请用4.5版以上的") +
         text::cp936("墨舟文书") + text::cp936("软件重新生成可执行文件，再更换图标!");
}

TargetIcon IconReplacement::targetIcon(const fs::path& target) {
  if (target.empty()) refuse("目标文件不能为空!", "no target was chosen");
  const InFile in(target);
  auto icon = IconImage::findInFile(in, programEnd(in));
  if (!icon) refuse("目的程序没有图标!", "the target has no icon");
  const bool ok = icon->standard();
  return {std::move(*icon), ok};
}

std::optional<std::int64_t> IconReplacement::findImageData(const InFile& target,
                                                           const IconImage& icon) {
  const std::string& o = icon.stream();
  if (o.size() < kIconStreamSize) return std::nullopt;
  const std::string_view needle =
      std::string_view(o).substr(kIconImageOffset + kSkipped, kIconImageSize - kSkipped);
  const std::int64_t span = std::min<std::int64_t>(
      target.size(), kIconSearchLimit - 1 + static_cast<std::int64_t>(kIconImageSize));
  if (span < static_cast<std::int64_t>(kIconImageSize)) return std::nullopt;
  const std::string bytes = target.readAt(0, static_cast<std::size_t>(span));
  const auto from = bytes.begin() + kSkipped;
  const auto hit = std::search(from, bytes.end(),
                               std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  if (hit == bytes.end()) return std::nullopt;
  return static_cast<std::int64_t>(hit - bytes.begin()) - static_cast<std::int64_t>(kSkipped);
}

IconReplaced IconReplacement::replace(const fs::path& target, const TargetIcon& current,
                                      const IconImage& newIcon,
                                      const std::function<void(const fs::path&)>& claim) {
  if (target.empty()) refuse("目标文件不能为空!", "no target was chosen");
  if (!newIcon.standard())
    refuse("图标格式出错!图标要是大小32*32 16色的图标!",
           "the new icon is not 32 x 32 with 16 colours");
  const InFile in(target);
  const auto at = findImageData(in, current.icon);
  if (!at)
    throw Error(ErrorKind::Refused, 0, notFoundMessage(),
                "the icon's image data is not in the first 2,000,000 bytes");
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string lastError;
  for (const char* name : {"Result.exe", "Resultfile.exe"}) {
    const fs::path result = folder / name;
    std::error_code ec;
    if (fs::equivalent(result, target, ec)) continue;  // the target is never changed
    if (claim) claim(result);
    try {
      writeResult(in, *at, newIcon.imageData(), result);
      return {result, *at};
    } catch (const std::exception& e) {
      lastError = e.what();
    }
  }
  throw Error(
      ErrorKind::Io, 0, {},
      "cannot write Result.exe or Resultfile.exe beside " + target.string() + ": " + lastError);
}

}  // namespace mzws::store
