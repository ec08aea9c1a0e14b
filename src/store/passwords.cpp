#include "store/passwords.h"

#include "store/constants.h"

namespace mzws::store {
namespace {

constexpr std::size_t kMarkerByte = HeaderRecord::kMarker + 4;

std::size_t slotOffset(PasswordSlot slot) {
  switch (slot) {
    case PasswordSlot::Open:
      return HeaderRecord::kOpenSlot;
    case PasswordSlot::Modify:
      return HeaderRecord::kModifySlot;
    case PasswordSlot::Third:
      return HeaderRecord::kThirdSlot;
  }
  return HeaderRecord::kThirdSlot;
}

unsigned char bookCheck(const HeaderRecord& h) {
  const std::int64_t sum = std::int64_t{h.i32(HeaderRecord::kEntryCount)} +
                           h.i32(HeaderRecord::kContentSize) + h.i32(HeaderRecord::kRecordsSize);
  return static_cast<unsigned char>(((sum % kSlotBookModulus) + kSlotBookModulus) %
                                    kSlotBookModulus);
}

unsigned char slotSum(const unsigned char* s) {
  unsigned sum = 0;
  for (int i = 0; i < 19; ++i) sum += s[i];
  return static_cast<unsigned char>(sum % kSlotSumModulus);
}

}  // namespace

std::array<unsigned char, 20> mwsmijj(const HeaderRecord& header, std::string_view password,
                                      Random& random) {
  std::array<unsigned char, 20> s{};
  for (auto& b : s) b = random.byte();
  const int start = random.range(kSlotStartMin, kSlotStartMax);
  const unsigned char key = random.byte();
  if (password.size() > kSlotPasswordMax) {
    // Cut on a character boundary: half a double-byte character could never be typed.
    std::size_t cut = 0;
    while (cut < password.size()) {
      const std::size_t len = static_cast<unsigned char>(password[cut]) > 0x80 ? 2 : 1;
      if (cut + len > kSlotPasswordMax) break;
      cut += len;
    }
    password = password.substr(0, cut);
  }
  for (int k = 0; k < 13; ++k) {
    const unsigned char c =
        k < static_cast<int>(password.size()) ? static_cast<unsigned char>(password[k]) : 0;
    s[start - 1 + k] = static_cast<unsigned char>(k == 0 ? c + key : c + key - kSlotLaterAmount);
  }
  s[0] = bookCheck(header);
  s[1] = static_cast<unsigned char>(s[0] + start);
  s[2] = header.u8(kMarkerByte);
  s[18] = key;
  s[19] = slotSum(s.data());
  return s;
}

void setPasswordSlot(HeaderRecord& header, PasswordSlot slot, std::string_view password,
                     Random& random) {
  const auto s = mwsmijj(header, password, random);
  std::copy(s.begin(), s.end(), header.data() + slotOffset(slot));
}

std::optional<std::string> mwsmeji(const HeaderRecord& header, PasswordSlot slot) {
  const unsigned char* s = header.data() + slotOffset(slot);
  if (s[19] != slotSum(s) || s[0] != bookCheck(header)) return std::nullopt;
  const int start = static_cast<unsigned char>(s[1] - s[0]);
  if (start < kSlotStartMin || start > kSlotStartMax) return std::nullopt;
  const unsigned char key = s[18];
  std::string password;
  for (int k = 0; k < static_cast<int>(kSlotPasswordMax); ++k) {
    const unsigned char e = s[start - 1 + k];
    const auto c = static_cast<unsigned char>(k == 0 ? e - key : e - key + kSlotLaterAmount);
    if (c == 0) break;
    password.push_back(static_cast<char>(c));
  }
  return password;
}

void setUpgradePassword(SettingsBlock& settings, std::string_view password, Random& random) {
  unsigned char* s = settings.data() + SettingsBlock::kUpgradeSlot;
  for (int i = 0; i < 19; ++i) s[i] = random.byte();
  if (password.empty()) {
    s[0] = static_cast<unsigned char>(random.range(0, kUpgradeKeyMin - 1));
    return;
  }
  if (password.size() > kUpgradePasswordMax) password = password.substr(0, kUpgradePasswordMax);
  const auto key = static_cast<unsigned char>(random.range(kUpgradeKeyMin, kUpgradeKeyMax));
  s[0] = key;
  s[1] = static_cast<unsigned char>(password.size());
  for (std::size_t i = 0; i < password.size(); ++i)
    s[2 + i] = static_cast<unsigned char>(static_cast<unsigned char>(password[i]) + key);
}

std::string upgradePassword(const SettingsBlock& settings) {
  const unsigned char* s = settings.data() + SettingsBlock::kUpgradeSlot;
  if (s[0] < kUpgradeKeyMin) return {};
  std::size_t len = s[1];
  if (len > kUpgradePasswordMax) len = kUpgradePasswordMax;
  std::string password;
  for (std::size_t i = 0; i < len; ++i) password.push_back(static_cast<char>(s[2 + i] - s[0]));
  return password;
}

}  // namespace mzws::store
