#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "store/file_io.h"

namespace mzws::store {

// Work-folder names of the blank documents new Word and Excel entries are made from.
inline constexpr const char* kWordTemplateName = "neww.doc";
inline constexpr const char* kExcelTemplateName = "newe.xls";
// Largest template the program inflates; a blank document is a few kilobytes.
inline constexpr std::int64_t kTemplateMax = 64LL << 20;

// The work-folder name of the template found through slot (Word or Excel template slot).
const char* templateName(std::int64_t slot);

// A template block: the document's length as a u32, then its zlib stream.
std::string packTemplate(std::string_view document);

// Inflates the template block that slot of the program points to into destination, replacing
// an older file. False when the slot is empty; throws Damaged when the block does not inflate
// to its stated length or states one past kTemplateMax, Io when destination cannot be written.
bool readTemplate(const InFile& program, std::int64_t slot,
                  const std::filesystem::path& destination);

}  // namespace mzws::store
