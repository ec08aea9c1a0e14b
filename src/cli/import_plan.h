#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/catalog_entry.h"

namespace mzws::cli {

// How an imported file's content and title are made.
enum class ImportSource {
  Folder,     // no content; titled by the folder's name
  PlainText,  // ".txt": plain text, titled by its first non-blank line
  RichText,   // ".rtf": RTF, titled by the first non-blank line of its text
  WebPage,    // ".htm", ".html" with its companion folder, titled by the file's name
  Document,   // every other kind, stored whole and titled by the file's name
};

// One entry to be made, in catalog order (a folder before its contents).
struct PlannedEntry {
  int parent = -1;  // index of the folder's entry, -1 at the top level
  ImportSource source = ImportSource::Folder;
  store::ContentKind kind = store::ContentKind::RichText;
  std::filesystem::path path;
  bool hasChildren = false;
};

// The entries that importing some files and folders makes: each file of a kind a book takes
// becomes an entry, a folder an entry whose children are its contents in name order.
// Companion folders of pages, hidden names and folder links inside folders are left out.
class ImportPlan {
 public:
  using Warn = std::function<void(const std::string&)>;

  // Walks the paths; stops early once more than `limit` entries were found. Throws Failure
  // when a path does not exist or a folder cannot be read.
  ImportPlan(const std::vector<std::filesystem::path>& paths, std::size_t limit, const Warn& warn);

  // The entries in catalog order.
  const std::vector<PlannedEntry>& entries() const { return entries_; }
  // True when the paths hold more entries than the limit.
  bool overLimit() const { return entries_.size() > limit_; }

 private:
  void addPath(const std::filesystem::path& path, int parent, bool topLevel);
  void addFolder(const std::filesystem::path& folder, int parent);
  void addFile(const std::filesystem::path& file, int parent);

  std::vector<PlannedEntry> entries_;
  std::size_t limit_;
  Warn warn_;
};

// The lower-cased extension of a file name without its dot ("" when none).
std::string lowerExtension(const std::filesystem::path& file);

}  // namespace mzws::cli
