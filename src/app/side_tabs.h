#pragma once

#include <array>

class QTabWidget;

namespace mzws::app {

// The catalog pane's side tabs "目录", "搜索", "书签", "索引", of which the software settings
// may leave some out; with all four out the pane goes.
class SideTabs {
 public:
  explicit SideTabs(QTabWidget& tabs) : tabs_(tabs) {}

  // Shows the tabs not hidden (in the order above), keeps a shown tab in front and hides the
  // pane when none is left; returns whether the pane is hidden.
  bool apply(const std::array<bool, 4>& hidden);

 private:
  QTabWidget& tabs_;
};

}  // namespace mzws::app
