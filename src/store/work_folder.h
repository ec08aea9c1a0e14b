#pragma once

#include <filesystem>
#include <string>

namespace mzws::store {

// The four kinds of stored item, each with its own store.
enum class Store { Content = 0, Link = 1, Music = 2, Props = 3 };

// The per-system temporary folder of a run: its file stem, four store files and run folder.
// The folder and the run folder are 0700 and the stores 0600: they hold unpacked documents of
// protected books. Each run holds a lock on its content store for as long as it lives, so that
// the next start can tell the files of runs that were killed from those of live ones.
class WorkFolder {
 public:
  // $MZWS_HOME/mztmp1, else $XDG_CACHE_HOME/mzws/mztmp1 (~/.cache/mzws/mztmp1).
  static std::filesystem::path defaultRoot();

  // Creates the folder (or narrows it to 0700), removes what runs that ended without cleaning
  // up left there, claims a free stem and creates the empty stores and the run folder. A folder
  // that is a symlink or not the user's is never used: a fresh private one serves instead.
  explicit WorkFolder(const std::filesystem::path& root = defaultRoot());
  ~WorkFolder();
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
  int lock_ = -1;       // the content store, locked for the life of the run
  bool fresh_ = false;  // a folder of this run alone, removed with its files
};

// Deletes every file of a folder, recursing into subfolders, then the folder; errors ignored.
// Symlinks inside are removed, never followed.
void MYRemoveDir(const std::filesystem::path& folder);

}  // namespace mzws::store
