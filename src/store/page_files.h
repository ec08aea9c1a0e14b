#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::store {

// Where a page names a file: a picture's "SRC", an embedded film's "MOVIE" (only ".swf"
// films count), a link's "HREF" (only "file://" addresses count).
enum class ReferenceForm { Picture, Film, Link };

// A local file a page names.
struct PageReference {
  std::filesystem::path file;  // absolute and clean
  std::string name;            // the part after the last separator
};

// The local file an attribute value names, seen from the page's folder. Pictures and films:
// a "file:" address gives the path after its first "///", a value without a scheme is a path
// (relative ones start at the page's folder), any other scheme names no local file. Links:
// the absolute path after "file://". "\" counts as a separator and "%20" as a space. Nothing
// when no local file is named.
std::optional<PageReference> localReference(std::string_view value, ReferenceForm form,
                                            const std::filesystem::path& pageFolder);

// True when the reference already lies in the companion folder (or a folder inside it).
bool insideFolder(const PageReference& reference, const std::filesystem::path& folder);

// The value a collected file is named by in the page: the companion folder's name, "/" and the
// file's name.
std::string companionReference(const std::filesystem::path& page, const std::string& name);

// What became of a file to be copied into a page's folder.
enum class CollectResult {
  Copied,
  Missing,   // no such regular file: nothing is copied
  LeadsOut,  // a symbolic link to a file outside its own folder: not followed
  Failed,    // it could not be read or written
};

// Copies a file's bytes to folder/name, creating the folder, private to the user, and
// replacing what is there, a link included (the file itself, when it lies there already, stays
// as it is). A symbolic link is followed only to a file in its own folder.
CollectResult collectFile(const std::filesystem::path& from, const std::filesystem::path& folder,
                          const std::string& name);

// Copies a folder with its files and folders into to, file by file as collectFile does;
// folders reached through links are left out. Returns the files that were not copied.
std::vector<std::filesystem::path> copyFolder(const std::filesystem::path& from,
                                              const std::filesystem::path& to);

}  // namespace mzws::store
