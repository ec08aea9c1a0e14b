#include "store/book_codes.h"

#include <vector>

#include "store/constants.h"
#include "store/le.h"

namespace mzws::store {

std::int64_t checksumCoverage(std::int64_t length) {
  const std::int64_t blocks = std::min<std::int64_t>(length / 4096, 500);
  return blocks == 0 ? length : blocks * 4096;
}

std::int32_t computeChecksum(const InFile& file, std::int64_t base) {
  const std::int64_t length = file.size() - base;
  if (length < 0) return 0;
  const std::int64_t covered = checksumCoverage(length);
  std::uint32_t sum = 0;
  std::vector<unsigned char> buffer(1 << 16);
  for (std::int64_t at = 0; at < covered;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(covered - at, buffer.size()));
    file.readAt(base + at, buffer.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t pos = at + static_cast<std::int64_t>(i);
      constexpr std::int64_t kField = HeaderRecord::kChecksum;
      if (pos >= kField && pos < kField + 4) continue;
      sum += buffer[i];
    }
    at += static_cast<std::int64_t>(n);
  }
  return static_cast<std::int32_t>(sum - static_cast<std::uint32_t>(kChecksumAddend));
}

void writeChecksum(OutFile& file, std::int64_t base) {
  const std::int32_t sum = computeChecksum(file.reader(), base);
  std::string bytes;
  appendI32(bytes, sum);
  file.writeAt(base + HeaderRecord::kChecksum, bytes);
}

void writeChecksum(const std::filesystem::path& path, std::int64_t base) {
  OutFile out(path, OutFile::Mode::Update);
  writeChecksum(out, base);
  out.close();
}

namespace {

constexpr std::size_t kH = HeaderRecord::kModeBytes;  // H107

int noCopyOffset(int noCopy) { return noCopy == 2 ? kNoCopyDeniedOffset : 0; }

int modeOffset(OpenMode m) {
  switch (m) {
    case OpenMode::ReadOnly:
      return kReadOnlyOffset;
    case OpenMode::Browse:
      return kBrowseOffset;
    default:
      return 0;
  }
}

}  // namespace

void encodeModeBytes(HeaderRecord& h, const ModeBytes& value, Random& random) {
  for (std::size_t i = 0; i < 10; ++i) h.setU8(kH + i, random.byte());
  const int a = (h.u8(108) + h.u8(109)) % kNoCopyModulus + noCopyOffset(value.noCopy);
  h.setU8(110, static_cast<std::uint8_t>(a));
  const int b = (h.u8(113) + h.u8(114) + h.u8(115)) % kOpenModeModulus + modeOffset(value.mode);
  h.setU8(116, static_cast<std::uint8_t>(b));
}

DecodedModeBytes decodeModeBytes(const HeaderRecord& h) {
  DecodedModeBytes d;
  const int a = (h.u8(108) + h.u8(109)) % kNoCopyModulus;
  if (h.u8(110) == a)
    d.noCopy = 1;
  else if (h.u8(110) == a + kNoCopyDeniedOffset)
    d.noCopy = 2;
  const int b = (h.u8(113) + h.u8(114) + h.u8(115)) % kOpenModeModulus;
  for (OpenMode m : {OpenMode::Normal, OpenMode::ReadOnly, OpenMode::Browse})
    if (h.u8(116) == b + modeOffset(m)) d.mode = m;
  return d;
}

std::size_t hiddenFlagOffset(int index) {
  if (index < 8) return SettingsBlock::kFlagsA + static_cast<std::size_t>(index);
  if (index < 15) return SettingsBlock::kFlagsB + static_cast<std::size_t>(index - 8);
  return index == 15 ? SettingsBlock::kNotesFlag : SettingsBlock::kAnnotationFlag;
}

namespace {

std::uint8_t flagByte(std::uint8_t base, int index, bool set) {
  const int mult = kHiddenFlagMultiplierBase + 2 * index;
  const int add = kHiddenFlagAddendBase + 13 * index;
  return static_cast<std::uint8_t>(base * mult + (set ? add : 0));
}

}  // namespace

bool hiddenFlag(const SettingsBlock& s, int index) {
  return s.u8(hiddenFlagOffset(index)) == flagByte(s.u8(SettingsBlock::kFlagBase), index, true);
}

void setHiddenFlag(SettingsBlock& s, int index, bool set) {
  s.setU8(hiddenFlagOffset(index), flagByte(s.u8(SettingsBlock::kFlagBase), index, set));
}

void rebaseHiddenFlags(SettingsBlock& s, Random& random) {
  bool states[kHiddenFlagCount];
  for (int i = 0; i < kHiddenFlagCount; ++i) states[i] = hiddenFlag(s, i);
  s.setU8(SettingsBlock::kFlagBase, random.byte());
  for (int i = 0; i < kHiddenFlagCount; ++i) setHiddenFlag(s, i, states[i]);
}

void clearHiddenFlags(SettingsBlock& s, Random& random) {
  s.setU8(SettingsBlock::kFlagBase, random.byte());
  for (int i = 0; i < kHiddenFlagCount; ++i) setHiddenFlag(s, i, false);
}

std::string addKey(std::string_view bytes, unsigned char key) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + key);
  return out;
}

std::string subtractKey(std::string_view bytes, unsigned char key) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) - key);
  return out;
}

std::string scrambleStartupLinks(std::string_view text) {
  return addKey(text, static_cast<unsigned char>(kStartupLinkOffset));
}

std::string unscrambleStartupLinks(std::string_view stored) {
  return subtractKey(stored, static_cast<unsigned char>(kStartupLinkOffset));
}

}  // namespace mzws::store
