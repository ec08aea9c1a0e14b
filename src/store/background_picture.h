#pragma once

#include <filesystem>

namespace mzws::store {

// The main-window background picture named by a line file ("mwsinid"): its copy lies in the
// line file's ".files" folder as "softbkimg.bmp" when line 1 names a ".bmp", else
// "softbkimg.jpg". Empty when there is no line file or the copy does not exist.
std::filesystem::path backgroundPictureOf(const std::filesystem::path& lineFile);

}  // namespace mzws::store
