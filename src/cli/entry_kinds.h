#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/catalog_entry.h"

namespace mzws::cli {

// The name of a content kind as the tool prints it ("RichText", ..., "Unknown(8)").
std::string kindName(std::uint8_t kind);

// The file extension an entry's document is written with ("txt" for plain text, "rtf" for
// rich text, ...); nothing for web pages (stored page and folder) and unknown kinds.
std::optional<std::string> documentExtension(const store::CatalogEntry& entry);

// The kind a file of the given lower-cased extension ("txt", "htm", ...) is imported as,
// nothing for files a book does not take.
std::optional<store::ContentKind> importKind(const std::string& lowerExtension);

}  // namespace mzws::cli
