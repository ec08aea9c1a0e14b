#pragma once

#include <optional>
#include <vector>

namespace mzws::navigate {

// The visited-entry history behind "后退" and "前进": catalog positions with a cursor and a top.
class VisitedHistory {
 public:
  // Slots 0 to 5002.
  static constexpr int kSlots = 5003;

  VisitedHistory();

  // Slot 0 becomes the entry shown at opening; cursor and top go to 0.
  void start(int position);
  // Cursor and top go back to 0 (after deletions and drags); slot 0 is kept.
  void reset();
  // A completed switch: the position goes to cursor + 1, which becomes cursor and top. When
  // every slot is used the oldest is dropped.
  void push(int position);
  // Moves the cursor down by one and gives that slot; nothing at the bottom.
  std::optional<int> back();
  // Moves the cursor up by one while it is below the top and gives that slot.
  std::optional<int> forward();

  int cursor() const { return cursor_; }
  int top() const { return top_; }
  int at(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }

 private:
  std::vector<int> slots_;
  int cursor_ = 0;
  int top_ = 0;
};

}  // namespace mzws::navigate
