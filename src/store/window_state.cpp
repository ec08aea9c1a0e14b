#include "store/window_state.h"

namespace mzws::store {

namespace {
// The catalog font name's room in the settings block.
constexpr std::size_t kFontNameBytes = 22;
}  // namespace

void WindowState::writeTo(HeaderRecord& header, SettingsBlock& settings) const {
  header.setI32(HeaderRecord::kEditorColour, editorColour);
  header.setI32(HeaderRecord::kTreeColour, catalogColour);
  for (std::size_t i = 0; i < window.size(); ++i)
    settings.setI32(SettingsBlock::kWindow + 4 * i, window[i]);
  for (std::size_t i = 0; i < colours.size(); ++i)
    settings.setI32(SettingsBlock::kColours + 4 * i, colours[i]);
  // A name cut short would name another font, or none.
  settings.setStr(SettingsBlock::kTreeFont, kFontNameBytes,
                  catalogFont.size() <= kFontNameBytes ? catalogFont : std::string());
  settings.setI32(SettingsBlock::kTreeFontSize, catalogFontSize);
  settings.setI32(SettingsBlock::kTreeFontColour, catalogFontColour);
  for (std::size_t i = 0; i < hiddenTabs.size(); ++i)
    settings.setU8(SettingsBlock::kDisplayOptions + i, hiddenTabs[i] ? 1 : 0);
}

}  // namespace mzws::store
