// Fuzzes reading icon files and finding and replacing an icon in a program.
//
// The input is read as an icon file and, written to a file, searched as a program for its
// first icon; when that one is a 32 x 32 16-colour icon, its image data must be found again
// (at its place or before) and replaced in a copy that keeps the file's length. Anything but
// mzws::Error escaping, any crash, or a broken invariant is a finding.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/error.h"
#include "store/file_io.h"
#include "store/icon_image.h"
#include "store/icon_replacement.h"

namespace fs = std::filesystem;
using namespace mzws;
using namespace mzws::store;

namespace {

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "mzws-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// A standard icon to put in.
IconImage newIcon() {
  std::string f("\0\0\1\0\1\0\x20\x20\x10\0\1\0\4\0\xe8\2\0\0\x16\0\0\0", 22);
  f += std::string("\x28\0\0\0\x20\0\0\0\x40\0\0\0\1\0\4\0", 16);
  f.resize(766, '\x5a');
  std::fill(f.begin() + 38, f.begin() + 62, '\0');
  return IconImage::fromIconFile(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const IconImage icon = IconImage::fromIconFile(bytes);
    if (!icon.standard()) std::abort();
  } catch (const Error&) {
  }
  static const IconImage replacement = newIcon();
  const fs::path target = scratch().dir / "target.exe";
  {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  try {
    const InFile in(target);
    const auto found = IconImage::findInFile(in, in.size());
    if (!found || !found->standard()) return 0;
    const std::int64_t data0 = found->foundAt() + 104;
    const auto at = IconReplacement::findImageData(in, *found);
    if (data0 < kIconSearchLimit && (!at || *at > data0)) std::abort();
    if (!at) return 0;
    const IconReplaced done = IconReplacement::replace(target, {*found, true}, replacement);
    if (static_cast<std::size_t>(fs::file_size(done.result)) != size) std::abort();
    fs::remove(done.result);
  } catch (const Error&) {
  }
  return 0;
}
