#pragma once

// The implementer's constants of the book format. Books written with these values open only
// with these values: never change them.

#include <cstddef>
#include <cstdint>

namespace mzws::store {

// Encoded no-copy flag (H108..H110) and open mode (H113..H116). Random filler bytes hide the
// flags from a casual byte edit; the moduli and offsets make a random byte match rarely.
inline constexpr int kNoCopyModulus = 97;
inline constexpr int kNoCopyDeniedOffset = 17;
inline constexpr int kOpenModeModulus = 89;
inline constexpr int kReadOnlyOffset = 31;
inline constexpr int kBrowseOffset = 67;

// Hidden-command flag bytes: set = base * multiplier + addend, clear = base * multiplier.
// Per-flag multipliers keep two flags with the same state from showing the same byte.
inline constexpr int kHiddenFlagMultiplierBase = 3;  // flag i uses 3 + 2 * i
inline constexpr int kHiddenFlagAddendBase = 41;     // flag i uses 41 + 13 * i (never 0 mod 256)

// Header check byte: sum of bytes 0..226 modulo this. Catches edits to the header.
inline constexpr int kHeaderCheckModulus = 239;

// File checksum addend: a plain byte sum would accept an all-zero block.
inline constexpr std::int32_t kChecksumAddend = 0x2D1A;

// Password slots. The book check ties a slot to the sizes of its book; the slot sum catches
// edits to the slot itself.
inline constexpr int kSlotBookModulus = 251;
inline constexpr int kSlotSumModulus = 253;
inline constexpr int kSlotStartMin = 4;  // start offset range: positions start-1..start+11
inline constexpr int kSlotStartMax = 6;  // must stay inside bytes 3..17
inline constexpr int kSlotLaterAmount = 7;

// Upgrade-password slot S305: a key above 50 marks a password.
inline constexpr int kUpgradeKeyMin = 51;
inline constexpr int kUpgradeKeyMax = 250;
inline constexpr std::size_t kUpgradePasswordMax = 17;

// Start-up link text: every byte raised by this offset.
inline constexpr int kStartupLinkOffset = 37;

// Old scrambled content (books up to 4.5.6): keys at or above the threshold lower every byte;
// below it two runs of key + kOldRunExtra bytes in each block are lowered.
inline constexpr int kOldScrambleThreshold = 128;
inline constexpr std::size_t kOldBlockSize = 1024;
inline constexpr std::size_t kOldRunExtra = 16;
inline constexpr std::size_t kOldSecondRunEnd = 512;

// Limits that keep a damaged book from costing more than it could hold.
inline constexpr int kMaxEntries = 5000;
// The longest catalog text: a line per entry of a title (at most 80 bytes) and CR LF, behind
// one TAB per level, and an entry lies at most one level below the one before it.
inline constexpr std::size_t kMaxCatalogText =
    std::size_t{kMaxEntries} * (80 + 2) + std::size_t{kMaxEntries} * (kMaxEntries - 1) / 2;
// Deflate cannot expand data more than about 1032:1; a larger stated length is damage.
inline constexpr std::uint64_t kMaxInflateRatio = 1040;
// No single packed item may state more than this (a whole book cannot exceed 2 GiB).
inline constexpr std::uint64_t kMaxItemLength = 1ull << 31;
// The most an item may unpack to where it is held whole in memory (a rich-text document shown
// in the editor, a text copy searched, a book-level picture); chunked data streams otherwise.
inline constexpr std::size_t kMaxHeldItem = std::size_t{64} << 20;
// File-set folder names longer than this are reported but written.
inline constexpr std::size_t kMaxFolderName = 255;

// Format sizes. Data longer than a chunk is packed in chunks, so no packed item of a book (a
// single one or a chunk) states more than kChunkSize.
inline constexpr std::size_t kChunkSize = 3145728;
// The packed size of an item of kChunkSize bytes cannot pass this: deflate adds a few bytes
// per stored block to data it cannot shrink, far less than the slack allowed here.
inline constexpr std::size_t kMaxPackedItem = 4 + kChunkSize + kChunkSize / 256;
inline constexpr std::size_t kCopyBlock = 40960;
inline constexpr std::size_t kHeaderSize = 256;
inline constexpr std::size_t kSettingsSize = 656;
inline constexpr std::size_t kTextFormatSize = 396;
inline constexpr std::size_t kRecordSize = 56;
inline constexpr std::size_t kOldRecordSize = 20;
inline constexpr std::size_t kKindDataSize = 30;
inline constexpr int kMaxStartupLinkText = 2000;

// The writer's version and the book markers.
inline constexpr const char* kWriterVersion = "5.2.7";
inline constexpr const char* kBookMarker = "!!!mwschina!!!";

}  // namespace mzws::store
