#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "store/header_record.h"
#include "store/random.h"
#include "store/settings_block.h"

namespace mzws::store {

// The longest password a slot holds, in bytes.
inline constexpr std::size_t kSlotPasswordMax = 12;

// The three password slots of the header.
enum class PasswordSlot { Open = 1, Modify = 2, Third = 3 };

// Scrambles a password into a 20-byte slot tied to the header's H56, H200 and H204 and a
// marker byte. Passwords longer than 12 bytes are cut.
std::array<unsigned char, 20> mwsmijj(const HeaderRecord& header, std::string_view password,
                                      Random& random = Random::shared());

// Writes the scrambled slot into the header.
void setPasswordSlot(HeaderRecord& header, PasswordSlot slot, std::string_view password,
                     Random& random = Random::shared());

// Decodes a slot of the header; nothing when the slot is damaged (or copied from another book).
std::optional<std::string> mwsmeji(const HeaderRecord& header, PasswordSlot slot);

// The upgrade-password slot of the settings block (S305, 19 bytes).
void setUpgradePassword(SettingsBlock& settings, std::string_view password,
                        Random& random = Random::shared());
// The upgrade password, empty when none is set.
std::string upgradePassword(const SettingsBlock& settings);

}  // namespace mzws::store
