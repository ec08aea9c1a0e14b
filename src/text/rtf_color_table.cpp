#include "text/rtf_color_table.h"

#include <algorithm>
#include <cstdint>

namespace mzws::text::rtf {
namespace {

constexpr std::size_t kMaxColors = 16384;

}  // namespace

void ColorTable::clear() {
  colors_.clear();
  color_ = {};
  set_ = false;
}

void ColorTable::word(ControlWord w, const Token& token) {
  if (w != ControlWord::Red && w != ControlWord::Green && w != ControlWord::Blue) return;
  auto v = static_cast<std::uint8_t>(token.hasParam ? std::clamp(token.param, 0, 255) : 0);
  (w == ControlWord::Red ? color_.r : w == ControlWord::Green ? color_.g : color_.b) = v;
  set_ = true;
}

void ColorTable::text(std::string_view bytes) {
  for (char c : bytes) {
    if (c != ';') continue;
    if (colors_.size() < kMaxColors)
      colors_.push_back(set_ ? std::optional<Rgb>(color_) : std::nullopt);
    color_ = {};
    set_ = false;
  }
}

std::optional<Rgb> ColorTable::at(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return std::nullopt;
  return colors_[static_cast<std::size_t>(index)];
}

}  // namespace mzws::text::rtf
