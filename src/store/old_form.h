#pragma once

#include <string>
#include <string_view>

namespace mzws::store {

// Descrambles the payload of an old-form content item with the key from its lead word.
std::string descrambleContent(std::string_view stored, std::uint32_t key);
// The inverse, for building old-form items (tests and conversion checks).
std::string scrambleContent(std::string_view plain, std::uint32_t key);

// Kind data (30 bytes) of old-form items is stored raised by key + 1.
std::string descrambleKindData(std::string_view stored, std::uint32_t key);
std::string scrambleKindData(std::string_view plain, std::uint32_t key);

// Old link tables: every byte raised by the key.
std::string descrambleLinkTable(std::string_view stored, std::uint32_t key);

}  // namespace mzws::store
