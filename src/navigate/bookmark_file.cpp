#include "navigate/bookmark_file.h"

#include <algorithm>
#include <cctype>

#include "store/constants.h"
#include "store/file_io.h"
#include "store/le.h"
#include "store/replacing_file.h"

namespace mzws::navigate {
namespace fs = std::filesystem;

fs::path BookmarkFile::pathFor(const fs::path& executable) {
  std::string path = executable.string();
  if (path.size() >= 4) {
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (tail == ".exe") path.resize(path.size() - 4);
  }
  return fs::path(path + "书签.msq");
}

std::vector<int> BookmarkFile::flagged(const store::Book& book) {
  std::vector<int> positions;
  for (int p = 0; p < book.catalog.size(); ++p)
    if (book.catalog.entry(p).bookmarked()) positions.push_back(p);
  return positions;
}

int BookmarkFile::load(const fs::path& file, store::Book& book) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return 0;
  // The file may have been left read-only; it must be writable for the next close.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  try {
    store::InFile in(file);
    if (in.size() < 4) return 0;
    const std::int32_t count = store::getI32(in.readAt(0, 4), 0);
    // Never more than the file holds, nor than a catalog can have.
    const std::int64_t held = std::min<std::int64_t>(
        {std::int64_t{count}, (in.size() - 4) / 4, std::int64_t{store::kMaxEntries}});
    if (held <= 0) return 0;
    const std::string bytes = in.readAt(4, static_cast<std::size_t>(held) * 4);
    int set = 0;
    for (std::int64_t i = 0; i < held; ++i) {
      const std::int32_t p = store::getI32(bytes, static_cast<std::size_t>(i) * 4);
      if (p < 0 || p >= book.catalog.size()) continue;
      book.catalog.entry(p).setBookmarked(true);
      ++set;
    }
    return set;
  } catch (const std::exception&) {
    return 0;
  }
}

void BookmarkFile::keep(const fs::path& file, const store::Book& book, bool changed) {
  const std::vector<int> positions = flagged(book);
  std::error_code ec;
  if (positions.empty()) {
    fs::remove(file, ec);
    return;
  }
  if (!changed) return;
  std::string bytes;
  store::appendI32(bytes, static_cast<std::int32_t>(positions.size()));
  for (int p : positions) store::appendI32(bytes, p);
  try {
    store::writeFileAtomically(file, bytes);
  } catch (const std::exception&) {
  }
}

}  // namespace mzws::navigate
