#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/file_io.h"
#include "store/header_record.h"
#include "store/random.h"
#include "store/settings_block.h"

namespace mzws::store {

// The file checksum (H228) of the book at `base` of a file: the byte sum of its first
// min(L / 4096, 500) blocks (the whole book when shorter than one block) without the checksum
// field, less the addend.
std::int32_t computeChecksum(const InFile& file, std::int64_t base);
// How many bytes from the book's start the checksum covers, for a book of `length` bytes.
std::int64_t checksumCoverage(std::int64_t length);
// Computes the checksum of a book file at a path and writes it into H228, whatever file the path
// names: for tools that make test books. The program patches an open book's file only through
// patchHeldBook.
void writeChecksum(const std::filesystem::path& path, std::int64_t base = 0);
// The same through the descriptor of a file being written (read back through it).
void writeChecksum(OutFile& file, std::int64_t base = 0);

// The no-copy flag (1 allowed, 2 denied) and the open mode encoded in H107..H116.
struct ModeBytes {
  int noCopy = 1;
  OpenMode mode = OpenMode::Normal;
};
// Fills H107..H116 with random bytes that encode the flag and the mode.
void encodeModeBytes(HeaderRecord& header, const ModeBytes& value,
                     Random& random = Random::shared());
// Decodes them; each part is empty when no candidate matches.
struct DecodedModeBytes {
  std::optional<int> noCopy;
  std::optional<OpenMode> mode;
};
DecodedModeBytes decodeModeBytes(const HeaderRecord& header);

// The hidden-command flags of the settings block, by index (0..16): S151..S158, S170..S176,
// S289, S290.
inline constexpr int kHiddenFlagCount = 17;
std::size_t hiddenFlagOffset(int index);
bool hiddenFlag(const SettingsBlock& settings, int index);
void setHiddenFlag(SettingsBlock& settings, int index, bool set);
// Chooses a new random base byte and writes every flag again with its current state.
void rebaseHiddenFlags(SettingsBlock& settings, Random& random = Random::shared());
// A new book: a random base and every flag clear.
void clearHiddenFlags(SettingsBlock& settings, Random& random = Random::shared());

// Start-up link text: every byte raised by a fixed offset.
std::string scrambleStartupLinks(std::string_view text);
std::string unscrambleStartupLinks(std::string_view stored);

// Adds or subtracts a byte key to every byte (notice text, old catalog text, old link tables).
std::string addKey(std::string_view bytes, unsigned char key);
std::string subtractKey(std::string_view bytes, unsigned char key);

}  // namespace mzws::store
