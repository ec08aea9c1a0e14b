#pragma once

#include <array>
#include <cstdint>

namespace mzws::text {

// The four kinds of links in rich text; the number is the kind's own (0 for ordinary text).
enum class LinkKind : std::uint8_t { None = 0, Entry = 1, Web = 2, File = 3, Note = 4 };

// The text colour that marks a link of one kind, as 0xRRGGBB.
struct LinkColour {
  LinkKind kind;
  std::uint32_t rgb;
};

// The reserved text colours: exactly these values make a run of text a link.
inline constexpr std::array<LinkColour, 4> kLinkColours = {{
    {LinkKind::Entry, 0x0303FD},  // 3, 3, 253: another entry of the book
    {LinkKind::Web, 0x0304FC},    // 3, 4, 252: an internet address
    {LinkKind::File, 0x0305FA},   // 3, 5, 250: an external file
    {LinkKind::Note, 0x0203FD},   // 2, 3, 253: an annotation
}};

// The colour ordinary text gets in place of a link colour chosen for it (0, 0, 253).
inline constexpr std::uint32_t kNearLinkColour = 0x0000FD;

// The kind a text colour marks; None for any other colour.
constexpr LinkKind linkKindOf(std::uint32_t rgb) {
  for (const LinkColour& c : kLinkColours)
    if (c.rgb == (rgb & 0xFFFFFF)) return c.kind;
  return LinkKind::None;
}

// The colour of a kind; 0 (black) for None.
constexpr std::uint32_t linkColourOf(LinkKind kind) {
  for (const LinkColour& c : kLinkColours)
    if (c.kind == kind) return c.rgb;
  return 0;
}

constexpr std::uint32_t rgbOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

}  // namespace mzws::text
