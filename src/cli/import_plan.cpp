#include "cli/import_plan.h"

#include <algorithm>
#include <set>

#include "cli/entry_kinds.h"
#include "cli/failure.h"
#include "store/file_set.h"
#include "text/bytes.h"

namespace mzws::cli {
namespace fs = std::filesystem;

std::string lowerExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  return text::asciiLower(ext);
}

ImportPlan::ImportPlan(const std::vector<fs::path>& paths, std::size_t limit, const Warn& warn)
    : limit_(limit), warn_(warn) {
  for (const fs::path& p : paths) {
    if (overLimit()) break;
    addPath(p, -1, true);
  }
}

void ImportPlan::addPath(const fs::path& path, int parent, bool topLevel) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  if (ec || !fs::exists(link))
    throw Failure(kExitRefused, path.string() + ": no such file or folder");
  const fs::file_status target = fs::status(path, ec);
  if (fs::is_directory(target)) {
    // A link to a folder could lead back into the tree; only the paths given are followed.
    if (fs::is_symlink(link) && !topLevel) {
      warn_("skipping " + path.string() + ": a link to a folder");
      return;
    }
    addFolder(path, parent);
  } else if (fs::is_regular_file(target)) {
    addFile(path, parent);
  } else {
    warn_("skipping " + path.string() + ": not a regular file or folder");
  }
}

void ImportPlan::addFolder(const fs::path& folder, int parent) {
  const int self = static_cast<int>(entries_.size());
  PlannedEntry entry;
  entry.parent = parent;
  entry.source = ImportSource::Folder;
  entry.path = folder;
  entries_.push_back(entry);

  std::vector<fs::path> children;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    children.push_back(it->path());
  }
  if (ec)
    throw Failure(kExitRefused, folder.string() + ": cannot read the folder: " + ec.message());
  std::sort(children.begin(), children.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });

  // Folders that belong to a page of this folder travel with the page.
  std::set<std::string> companions;
  for (const fs::path& child : children) {
    const std::string ext = lowerExtension(child);
    if ((ext == "htm" || ext == "html") && !fs::is_directory(child, ec))
      companions.insert(store::companionFolder(child).filename().string());
  }
  for (const fs::path& child : children) {
    if (overLimit()) return;
    if (companions.count(child.filename().string()) && fs::is_directory(child, ec)) continue;
    addPath(child, self, false);
  }
  entries_[static_cast<std::size_t>(self)].hasChildren =
      static_cast<int>(entries_.size()) > self + 1;
}

void ImportPlan::addFile(const fs::path& file, int parent) {
  const std::string ext = lowerExtension(file);
  const auto kind = importKind(ext);
  if (!kind) {
    warn_("skipping " + file.string() + ": " +
          (ext.empty() ? std::string("a file without extension")
                       : "a book does not hold \"." + ext + "\" files"));
    return;
  }
  PlannedEntry entry;
  entry.parent = parent;
  entry.kind = *kind;
  entry.path = file;
  if (ext == "txt")
    entry.source = ImportSource::PlainText;
  else if (ext == "rtf")
    entry.source = ImportSource::RichText;
  else if (*kind == store::ContentKind::WebPage)
    entry.source = ImportSource::WebPage;
  else
    entry.source = ImportSource::Document;
  entries_.push_back(entry);
}

}  // namespace mzws::cli
