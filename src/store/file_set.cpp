#include "store/file_set.h"

#include <algorithm>
#include <vector>

#include "store/constants.h"
#include "store/error.h"
#include "store/le.h"
#include "store/packing.h"
#include "store/private_files.h"
#include "text/cp936.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

constexpr char kFolderTag = 1;
constexpr char kFileTag = 2;
constexpr char kEndTag = 100;

[[noreturn]] void damaged(const std::string& why) { throw Error(ErrorKind::Damaged, 0, {}, why); }

std::string tag(char kind) {
  std::string t(10, '\0');
  t[0] = kind;
  return t;
}

std::string nameBytes(const std::string& utf8) { return text::utf8ToCp936(utf8).bytes; }

void writeName(OutFile& out, char kind, const std::string& cp936) {
  std::string rec = tag(kind);
  appendI32(rec, static_cast<std::int32_t>(cp936.size()));
  rec += cp936;
  out.write(rec);
}

std::int64_t writeFile(OutFile& out, const fs::path& file, const std::string& storedName) {
  const std::int64_t start = out.position();
  writeName(out, kFileTag, storedName);
  const std::int64_t sizeAt = out.position();
  out.write(std::string(4, '\0'));
  const std::int64_t packed = packFileTo(file, out);
  std::string n;
  appendI32(n, static_cast<std::int32_t>(packed));
  out.writeAt(sizeAt, n);
  return out.position() - start;
}

std::vector<fs::path> sortedEntries(const fs::path& dir, bool folders) {
  std::vector<fs::path> v;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (folders ? e.is_directory(ec) : e.is_regular_file(ec)) v.push_back(e.path());
  }
  std::sort(v.begin(), v.end());
  return v;
}

// Files of a folder first, then its subfolders, so no folder record needs repeating.
void walk(OutFile& out, const fs::path& dir, const std::string& relative,
          const std::function<void(const std::string&)>& warn) {
  const std::string name = nameBytes(relative);
  if (name.size() > kMaxFolderName && warn) warn(text::cp936("目录名太长!"));
  writeName(out, kFolderTag, name);
  for (const auto& f : sortedEntries(dir, false))
    writeFile(out, f, nameBytes(f.filename().string()));
  for (const auto& sub : sortedEntries(dir, true))
    walk(out, sub, relative + "\\" + sub.filename().string(), warn);
}

}  // namespace

fs::path companionFolder(const fs::path& page) {
  std::string stem = page.stem().string();
  const std::string suffix = "_mtmpf";
  if (stem.size() >= suffix.size() &&
      stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
    stem.resize(stem.size() - suffix.size());
  return page.parent_path() / (stem + ".files");
}

std::int64_t saveallfile(OutFile& out, const fs::path& startFile,
                         const std::function<void(const std::string&)>& warn) {
  out.write(std::string(4, '\0'));
  const std::int64_t start = out.position();
  std::string stored = startFile.filename().string();
  const std::string stem = startFile.stem().string();
  if (stem.size() > 6 && stem.ends_with("_mtmpf"))
    stored = stem.substr(0, stem.size() - 6) + ".htm";
  writeFile(out, startFile, nameBytes(stored));
  const fs::path folder = companionFolder(startFile);
  std::error_code ec;
  if (fs::is_directory(folder, ec)) walk(out, folder, folder.filename().string(), warn);
  out.write(tag(kEndTag));
  return out.position() - start;
}

fs::path safeRelativeName(const std::string& cp936Name) {
  std::string name = text::cp936ToUtf8(cp936Name);
  if (name.empty() || name.find('\0') != std::string::npos)
    damaged("empty or binary file-set name");
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.front() == '/') damaged("absolute file-set name");
  if (name.size() >= 2 && name[1] == ':') damaged("file-set name with a drive letter");
  fs::path result;
  std::size_t pos = 0;
  while (pos <= name.size()) {
    std::size_t slash = name.find('/', pos);
    std::string part =
        name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (part == "..") damaged("file-set name leaves its folder");
    if (!part.empty() && part != ".") result /= part;
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  if (result.empty()) damaged("empty file-set name");
  return result;
}

void walkFileSet(const InFile& book, std::int64_t offset, std::int64_t size,
                 const std::function<void(const fs::path&)>& onFolder,
                 const std::function<void(const fs::path&, std::int64_t, std::int32_t)>& onFile) {
  if (size < 0 || !book.contains(offset, size)) damaged("file set lies past the end of the file");
  const std::int64_t end = offset + size;
  std::int64_t at = offset;
  while (at + 14 <= end) {
    const std::string head = book.readAt(at, 14);
    if (head[0] != kFolderTag && head[0] != kFileTag) break;
    const std::int32_t nameLen = getI32(head, 10);
    if (nameLen <= 0 || nameLen > end - (at + 14)) damaged("file-set name of bogus length");
    const std::string name = book.readAt(at + 14, static_cast<std::size_t>(nameLen));
    at += 14 + nameLen;
    const fs::path rel = safeRelativeName(name);
    if (head[0] == kFolderTag) {
      onFolder(rel);
      continue;
    }
    if (rel.has_parent_path()) damaged("file-set file name with a folder");
    if (at + 4 > end) damaged("file-set record cut short");
    const std::int32_t n = getI32(book.readAt(at, 4), 0);
    at += 4;
    if (n < 0 || n > end - at) damaged("file-set file of bogus size");
    onFile(rel, at, n);
    at += n;
  }
}

fs::path getallfile(const InFile& book, const fs::path& dest, std::int64_t offset,
                    std::int64_t size) {
  fs::path current = dest;
  fs::path startFile;
  // The unpacked page may be a protected book's: only the user reads it.
  makePrivateFolders(dest);
  walkFileSet(
      book, offset, size,
      [&](const fs::path& rel) {
        current = dest / rel;
        makePrivateFolders(current);
      },
      [&](const fs::path& rel, std::int64_t at, std::int32_t n) {
        const fs::path target = current / rel;
        const int fd = openPrivateFile(target);
        if (fd < 0) throw Error(ErrorKind::Io, 0, {}, "cannot write " + target.string());
        OutFile out = OutFile::adopt(fd, target);
        if (n > 0) unpackData(book, at, n, [&](std::string_view piece) { out.write(piece); });
        out.close();
        if (startFile.empty() && current == dest) startFile = target;
      });
  return startFile;
}

std::int64_t verifyFileSet(const InFile& book, std::int64_t offset, std::int64_t size) {
  std::int64_t total = 0;
  walkFileSet(
      book, offset, size, [](const fs::path&) {},
      [&](const fs::path&, std::int64_t at, std::int32_t n) {
        if (n > 0) total += unpackData(book, at, n, [](std::string_view) {});
      });
  return total;
}

}  // namespace mzws::store
