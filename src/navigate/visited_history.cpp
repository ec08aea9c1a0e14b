#include "navigate/visited_history.h"

#include <algorithm>

namespace mzws::navigate {

VisitedHistory::VisitedHistory() : slots_(kSlots, 0) {}

void VisitedHistory::start(int position) {
  slots_[0] = position;
  cursor_ = top_ = 0;
}

void VisitedHistory::reset() { cursor_ = top_ = 0; }

void VisitedHistory::push(int position) {
  if (cursor_ + 1 >= kSlots) {
    std::rotate(slots_.begin(), slots_.begin() + 1, slots_.end());
    cursor_ = kSlots - 2;
  }
  slots_[static_cast<std::size_t>(++cursor_)] = position;
  top_ = cursor_;
}

std::optional<int> VisitedHistory::back() {
  if (cursor_ <= 0) return std::nullopt;
  return slots_[static_cast<std::size_t>(--cursor_)];
}

std::optional<int> VisitedHistory::forward() {
  if (cursor_ >= top_) return std::nullopt;
  return slots_[static_cast<std::size_t>(++cursor_)];
}

}  // namespace mzws::navigate
