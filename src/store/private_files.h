#pragma once

#include <filesystem>

namespace mzws::store {

// Files and folders of the run that no one but the user may read: unpacked documents of
// protected books among them. Folders are 0700, files 0600, whatever the process umask.

// Opens a file for writing, creating it as 0600 or emptying it (append keeps what it holds).
// A symlink at path is refused, never followed; an existing file with a wider mode is
// narrowed. Returns the descriptor, or -1 with errno set.
int openPrivateFile(const std::filesystem::path& path, bool append = false);

// Creates a folder and its missing parents as 0700 folders (existing parents are left as they
// are). Throws Io when the folder does not exist afterwards.
void makePrivateFolders(const std::filesystem::path& folder);

// Removes a file, a symlink (not what it points to) or a folder with everything in it, never
// following a symlink inside. Errors are ignored. Only system calls and no allocation, so a
// signal handler may call it.
void removeTree(const char* path) noexcept;

}  // namespace mzws::store
