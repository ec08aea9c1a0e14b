#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "store/file_io.h"

namespace mzws::store {

// Offsets of the slot table in an executable's first kilobyte.
inline constexpr std::int64_t kSlotAreaStart = 824;
inline constexpr std::int64_t kSlotAreaEnd = 1024;
inline constexpr std::int64_t kReservedWord = 868;
inline constexpr std::int64_t kBookSlot = 940;
inline constexpr std::int64_t kHelpSlot = 970;
inline constexpr std::int64_t kWordTemplateSlot = 985;
inline constexpr std::int64_t kExcelTemplateSlot = 993;

// An appended block: where it starts and how long it is.
struct Span {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// Reads a 16-byte book or help slot. Nothing when the slot is empty (marker <= 256 or length
// 0); throws Damaged when a filled slot points outside the file.
std::optional<Span> readBookSlot(const InFile& exe, std::int64_t slot = kBookSlot);
// The slot's offset field alone (the builder decides by it).
std::int32_t readSlotOffset(const InFile& exe, std::int64_t slot = kBookSlot);
// Reads an 8-byte template slot (offset, length); nothing when empty or out of the file.
std::optional<Span> readTemplateSlot(const InFile& exe, std::int64_t slot);

// True when bytes 824..1023 are all zero or hold only slot fields.
bool slotAreaUsable(const InFile& exe);

// Throws Refused unless the file is a program that can carry books and blocks in its slots: an
// ELF executable whose slot area is usable.
void requireSlotProgram(const InFile& program);

// A book to read: the file and the offset of the book in it.
struct BookSource {
  std::filesystem::path file;
  std::int64_t base = 0;
  bool fromExecutable = false;
};

// A plain book file, or an executable carrying one in its book slot. Throws Damaged when an
// executable's slot points outside the file, BadFormat when an executable carries no book.
BookSource locateBook(const std::filesystem::path& path);

// True when the file starts like an ELF executable.
bool isExecutableFile(const InFile& file);

}  // namespace mzws::store
