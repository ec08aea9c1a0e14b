#include "store/page_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "store/file_set.h"
#include "store/private_files.h"
#include "text/bytes.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

// "http:", "data:", "c:" and the like; a path has none.
bool hasScheme(std::string_view v) {
  if (v.empty() || !std::isalpha(static_cast<unsigned char>(v[0]))) return false;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::string pathText(std::string_view v) {
  std::string out(v);
  std::replace(out.begin(), out.end(), '\\', '/');
  for (std::size_t at = out.find("%20"); at != std::string::npos; at = out.find("%20", at))
    out.replace(at, 3, " ");
  return out;
}

bool copyBytes(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
  }
}

}  // namespace

std::optional<PageReference> localReference(std::string_view value, ReferenceForm form,
                                            const fs::path& pageFolder) {
  const std::string_view v = text::trim(value);
  const std::string lower = text::asciiLower(v);
  std::string path;
  if (form == ReferenceForm::Link) {
    const std::size_t at = lower.find("file://");
    if (at == std::string::npos) return std::nullopt;
    path = pathText(v.substr(at + 7));
    if (path.empty() || path.front() != '/') return std::nullopt;
  } else {
    if (form == ReferenceForm::Film && lower.find(".swf") == std::string::npos) return std::nullopt;
    if (const std::size_t at = v.find("///"); at != std::string_view::npos)
      path = "/" + pathText(v.substr(at + 3));
    else if (!hasScheme(v))
      path = pathText(v);
    if (path.empty()) return std::nullopt;
  }
  fs::path file(path);
  if (file.is_relative()) file = pageFolder / file;
  file = file.lexically_normal();
  std::string name = file.filename().string();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return PageReference{std::move(file), std::move(name)};
}

bool insideFolder(const PageReference& reference, const fs::path& folder) {
  const fs::path rel = reference.file.lexically_relative(folder.lexically_normal());
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

std::string companionReference(const fs::path& page, const std::string& name) {
  return companionFolder(page).filename().string() + "/" + name;
}

CollectResult collectFile(const fs::path& from, const fs::path& folder, const std::string& name) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(from, ec);
  if (ec || !fs::exists(link)) return CollectResult::Missing;
  fs::path source = from;
  if (fs::is_symlink(link)) {
    const fs::path target = fs::canonical(from, ec);
    if (ec) return CollectResult::Missing;
    const fs::path home = fs::canonical(from.parent_path(), ec);
    if (ec) return CollectResult::Missing;
    if (target.parent_path() != home) return CollectResult::LeadsOut;
    source = target;
  }
  if (!fs::is_regular_file(source, ec)) return CollectResult::Missing;
  const fs::path dest = folder / name;
  if (fs::equivalent(source, dest, ec)) return CollectResult::Copied;
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return CollectResult::Failed;
  bool ok = false;
  try {
    makePrivateFolders(folder);
    // The folder is the page's own: a link found at the name is replaced, not written through.
    if (fs::is_symlink(fs::symlink_status(dest, ec))) fs::remove(dest, ec);
    const int out = openPrivateFile(dest);
    if (out >= 0) {
      ok = copyBytes(in, out);
      ok = ::close(out) == 0 && ok;
      if (!ok) fs::remove(dest, ec);
    }
  } catch (const std::exception&) {
    ok = false;
  }
  ::close(in);
  return ok ? CollectResult::Copied : CollectResult::Failed;
}

std::vector<fs::path> copyFolder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(from, ec)) || !fs::is_directory(from, ec)) return {from};
  std::vector<fs::path> left;
  try {
    makePrivateFolders(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
      if (fs::is_directory(e.symlink_status())) {
        const std::vector<fs::path> inner = copyFolder(e.path(), to / e.path().filename());
        left.insert(left.end(), inner.begin(), inner.end());
      } else if (collectFile(e.path(), to, e.path().filename().string()) != CollectResult::Copied) {
        left.push_back(e.path());
      }
    }
  } catch (const std::exception&) {
    left.push_back(from);
  }
  return left;
}

}  // namespace mzws::store
