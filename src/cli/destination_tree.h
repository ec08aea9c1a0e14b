#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace mzws::cli {

// A folder tree written below a root folder. Nothing below the root is reached through a
// symbolic link: every folder is opened from its parent's descriptor with O_NOFOLLOW and every
// file is written into the folder so opened, so a link planted in the destination is refused,
// never followed. Paths are relative to the root.
class DestinationTree {
 public:
  using Sink = std::function<void(std::string_view)>;

  // The tree below root, which is made with its parents when missing (root itself is the
  // user's and may be a link). With force, files that exist are replaced.
  DestinationTree(std::filesystem::path root, bool force);
  ~DestinationTree();
  DestinationTree(const DestinationTree&) = delete;
  DestinationTree& operator=(const DestinationTree&) = delete;

  // The full path of a relative one, for messages.
  std::filesystem::path shown(const std::filesystem::path& relative) const {
    return root_ / relative;
  }

  // Makes the folder and those above it; folders that exist are kept. Throws Failure when one
  // is a link or no folder.
  void makeFolder(const std::filesystem::path& relative);

  // Throws Failure unless relative may be written: a link there is refused, a folder unless a
  // folder is to be written with force, anything else without force.
  void claim(const std::filesystem::path& relative, bool folder = false) const;

  // Writes a file: `fill` hands its bytes to the sink. Written beside it under a name of its
  // own, it replaces what was there (keeping that file's mode) only when complete.
  void writeFile(const std::filesystem::path& relative,
                 const std::function<void(const Sink&)>& fill);

  // Copies a file to relative, as writeFile writes.
  void copyFile(const std::filesystem::path& from, const std::filesystem::path& relative);
  // Copies the folders and regular files of a folder tree into relative.
  void copyTree(const std::filesystem::path& from, const std::filesystem::path& relative);

 private:
  // A descriptor of the folder, or -1 when a component is missing and create is false.
  int openFolder(const std::filesystem::path& relative, bool create) const;

  std::filesystem::path root_;
  int rootFd_ = -1;
  bool force_;
};

}  // namespace mzws::cli
