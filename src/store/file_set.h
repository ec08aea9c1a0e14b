#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "store/file_io.h"

namespace mzws::store {

// The companion folder of a page: its path without extension and without a trailing
// "_mtmpf", followed by ".files".
std::filesystem::path companionFolder(const std::filesystem::path& page);

// Appends the file set of a start file and its companion folder to out: four zero bytes,
// the records and the end tag. Returns the size counted from the first record to the end
// tag. `warn` receives the system's message for a folder name over 255 bytes.
std::int64_t saveallfile(OutFile& out, const std::filesystem::path& startFile,
                         const std::function<void(const std::string&)>& warn = {});

// Recreates the folders and files of the file set whose first record is at `offset` (size
// bytes, up to the end tag) under dest. Names that would leave dest are refused as damage.
// Returns the start file's full path (empty when the set has none).
std::filesystem::path getallfile(const InFile& book, const std::filesystem::path& dest,
                                 std::int64_t offset, std::int64_t size);

// Walks a file set without writing anything, unpacking every file; returns the bytes unpacked.
std::int64_t verifyFileSet(const InFile& book, std::int64_t offset, std::int64_t size);

// Checks a stored relative name ("a\b" or "a/b"): no "..", no root, no drive letter.
// Returns it as a relative path in the local form, or throws Damaged.
std::filesystem::path safeRelativeName(const std::string& cp936Name);

}  // namespace mzws::store
