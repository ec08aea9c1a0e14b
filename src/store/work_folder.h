#pragma once

#include <filesystem>
#include <string>

namespace mzws::store {

// The four kinds of stored item, each with its own store.
enum class Store { Content = 0, Link = 1, Music = 2, Props = 3 };

// The per-system temporary folder of a run: its file stem, four store files and run folder.
class WorkFolder {
 public:
  // $MZWS_HOME/mztmp1, else $XDG_CACHE_HOME/mzws/mztmp1 (~/.cache/mzws/mztmp1).
  static std::filesystem::path defaultRoot();

  // Creates the folder, claims a free stem and creates the empty stores and the run folder.
  explicit WorkFolder(const std::filesystem::path& root = defaultRoot());
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  const std::string& stem() const { return stem_; }
  // work folder + stem: where shown documents are unpacked.
  std::filesystem::path runFolder() const { return root_ / stem_; }
  std::filesystem::path storePath(Store s) const;
  // A fixed name inside the work folder ("mwstree.txt", "rtf.tmp", ...).
  std::filesystem::path file(const std::string& name) const { return root_ / name; }

  // Empties the four store files (a new book begins).
  void resetStores();
  // Removes the run's files: the stores, the fixed names and the run folder.
  void deleteallfile();

 private:
  std::filesystem::path root_;
  std::string stem_;
};

// Deletes every file of a folder, recursing into subfolders, then the folder; errors ignored.
void MYRemoveDir(const std::filesystem::path& folder);

}  // namespace mzws::store
