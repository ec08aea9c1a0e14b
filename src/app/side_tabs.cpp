#include "app/side_tabs.h"

#include <QTabWidget>
#include <algorithm>

namespace mzws::app {

bool SideTabs::apply(const std::array<bool, 4>& hidden) {
  const std::array<QString, 4> captions = {QStringLiteral("目录"), QStringLiteral("搜索"),
                                           QStringLiteral("书签"), QStringLiteral("索引")};
  int shown = 0;
  for (int i = 0; i < tabs_.count(); ++i) {
    const auto at = std::find(captions.begin(), captions.end(), tabs_.tabText(i));
    const bool hide =
        at != captions.end() && hidden[static_cast<std::size_t>(at - captions.begin())];
    tabs_.setTabVisible(i, !hide);
    if (!hide) ++shown;
  }
  const bool paneHidden = shown == 0;
  tabs_.setVisible(!paneHidden);
  if (!paneHidden && !tabs_.isTabVisible(tabs_.currentIndex())) {
    for (int i = 0; i < tabs_.count(); ++i) {
      if (tabs_.isTabVisible(i)) {
        tabs_.setCurrentIndex(i);
        break;
      }
    }
  }
  return paneHidden;
}

}  // namespace mzws::app
