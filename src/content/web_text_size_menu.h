#pragma once

class QMenu;

namespace mzws::platform {
class WebView;
}

namespace mzws::content {

// Adds "网页字体大小(&N)" to a menu: the web view's five text sizes, largest first, the size in use
// ticked as it opens. A size is set only while a page shows. Returns the submenu (owned by menu).
QMenu* addWebTextSizeMenu(QMenu& menu, platform::WebView& view);

}  // namespace mzws::content
