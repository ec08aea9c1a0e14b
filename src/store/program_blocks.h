#pragma once

#include <cstdint>
#include <filesystem>

#include "store/exe_slots.h"
#include "store/random.h"

namespace mzws::store {

// The help book must be shorter than this: the top byte of its length is the Word slot's first.
inline constexpr std::int64_t kHelpBookLimit = 16LL << 20;
// The Word template block starts at a multiple of this, for the same shared byte.
inline constexpr std::int64_t kTemplateAlignment = 256;

// What the distributed program carries after its own bytes.
struct ProgramBlocks {
  std::filesystem::path wordTemplate;   // a blank Word document
  std::filesystem::path excelTemplate;  // a blank Excel workbook
  std::filesystem::path helpBook;       // a complete book file
};

// The name the build gives the distributed program, in the folder of the program it is made
// from.
inline constexpr char kDistributedProgramName[] = "mzws-dist";

// The program to publish books with when program is asked for: the distributed program beside
// it when program carries no help book (a plain build, whose copies would lack the help book
// and the templates), else program itself.
std::filesystem::path publishingProgram(const std::filesystem::path& program);

// Where each appended block lies in the written program.
struct PlacedBlocks {
  Span word, excel, help;
};

// Writes destination as program (stripped beforehand: nothing may change it after), zero
// padding up to a multiple of 256, the Word and Excel template blocks and the help book, and
// fills the help slot and the two template slots. Throws Refused when the program is no ELF
// program, its slot area is in use or holds any slot already, the help book is not shorter than 16
// MiB or the result would pass 2 GiB; Io when a file cannot be read or written. destination is
// replaced only when complete.
PlacedBlocks attachProgramBlocks(const std::filesystem::path& program, const ProgramBlocks& blocks,
                                 const std::filesystem::path& destination,
                                 Random& random = Random::shared());

}  // namespace mzws::store
