#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/header_record.h"
#include "store/settings_block.h"

namespace mzws::store {

// What the main window shows, in the book's own terms: saved into the header and settings
// block so that the book opens looking as its author left it. Colours are Windows colour
// values (0x00BBGGRR), 0 where the window keeps the desktop's own.
struct WindowState {
  // The four display options: the side tabs "目录", "搜索", "书签", "索引" left out.
  std::array<bool, 4> hiddenTabs{};
  // The window's left, top, width and height (not maximised).
  std::array<std::int32_t, 4> window{};
  std::int32_t editorColour = 0;   // the text editor's background
  std::int32_t catalogColour = 0;  // the catalog tree's and the lists' background
  // Main window, menu background, selected item background, menu text, selected item text,
  // buttons.
  std::array<std::int32_t, 6> colours{};
  std::string catalogFont;  // code page 936; empty, or longer than the field: none
  std::int32_t catalogFontSize = 0;
  std::int32_t catalogFontColour = 0;

  // Writes it into the book's header (H120, H124) and settings block (S180 to S215, the
  // catalog font and S359 to S362).
  void writeTo(HeaderRecord& header, SettingsBlock& settings) const;
};

}  // namespace mzws::store
