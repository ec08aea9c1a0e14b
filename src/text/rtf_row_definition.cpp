#include "text/rtf_row_definition.h"

#include <algorithm>

namespace mzws::text::rtf {
namespace {

using W = ControlWord;

constexpr std::size_t kMaxRowCells = 128;  // cell definitions of one row; later ones are ignored
constexpr int kMaxTwips = 1'000'000;
constexpr int kMaxBorderTwips = 1440;

int twips(const Token& t) { return t.hasParam ? std::clamp(t.param, -kMaxTwips, kMaxTwips) : 0; }

}  // namespace

bool RowDefinition::word(ControlWord w, const Token& token, const ColorTable& colors) {
  const int p = token.hasParam ? token.param : 0;
  switch (w) {
    case W::TrowD:
      row_ = RowFormat{};
      cell_ = CellFormat{};
      border_ = nullptr;
      return true;
    case W::TrLeft:
      row_.left = twips(token);
      return true;
    case W::TrQl:
    case W::TrQc:
    case W::TrQr:
      row_.align = w == W::TrQc   ? RowFormat::Align::Center
                   : w == W::TrQr ? RowFormat::Align::Right
                                  : RowFormat::Align::Left;
      return true;
    case W::CellX:
      if (row_.cells.size() < kMaxRowCells) {
        const int previous = row_.cells.empty() ? row_.left : row_.cells.back().right;
        cell_.right = std::max(twips(token), previous + 1);
        row_.cells.push_back(cell_);
      }
      cell_ = CellFormat{};
      border_ = nullptr;
      return true;
    case W::ClBrdrT:
    case W::ClBrdrL:
    case W::ClBrdrB:
    case W::ClBrdrR:
      border_ = w == W::ClBrdrT   ? &cell_.top
                : w == W::ClBrdrL ? &cell_.left
                : w == W::ClBrdrB ? &cell_.bottom
                                  : &cell_.rightBorder;
      *border_ = Border{};
      return true;
    case W::OtherBorder:
      border_ = nullptr;
      return true;
    case W::BrdrNone:
    case W::BrdrS:
    case W::BrdrDb:
    case W::BrdrDot:
    case W::BrdrDash:
      if (border_) {
        border_->style = w == W::BrdrS      ? Border::Style::Single
                         : w == W::BrdrDb   ? Border::Style::Double
                         : w == W::BrdrDot  ? Border::Style::Dotted
                         : w == W::BrdrDash ? Border::Style::Dashed
                                            : Border::Style::None;
      }
      return true;
    case W::BrdrW:
      if (border_) border_->width = std::clamp(p, 0, kMaxBorderTwips);
      return true;
    case W::BrdrCf:
      if (border_) border_->color = colors.at(p);
      return true;
    case W::ClCbPat:
      cell_.shading = colors.at(p);
      return true;
    case W::ClMgf:
    case W::ClMrg:
      cell_.horizontal = w == W::ClMgf ? CellFormat::Merge::First : CellFormat::Merge::Continue;
      return true;
    case W::ClVmgf:
    case W::ClVmrg:
      cell_.vertical = w == W::ClVmgf ? CellFormat::Merge::First : CellFormat::Merge::Continue;
      return true;
    case W::ClVertalT:
    case W::ClVertalC:
    case W::ClVertalB:
      cell_.valign = w == W::ClVertalC   ? CellFormat::VAlign::Center
                     : w == W::ClVertalB ? CellFormat::VAlign::Bottom
                                         : CellFormat::VAlign::Top;
      return true;
    default:
      return false;
  }
}

}  // namespace mzws::text::rtf
