#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <array>

class QColor;
class QMainWindow;
class QToolBar;
class QWidget;

namespace mzws::store {
struct WindowState;
}

namespace mzws::app {

struct BookLook;

// The window colours, background picture and catalog font an opened book brings. What the
// widgets had when this was made is their default, which a book without its own gets back.
class WindowColours {
 public:
  WindowColours(QMainWindow& window, QToolBar& toolBar, QWidget& catalogTree);

  void apply(const BookLook& look);
  // What the window shows of these now, for a book saved from it: the six colours applied (0
  // where the desktop's own show), the catalog font with its colour and the catalog background.
  void shown(store::WindowState& state) const;

  // The menu bar's style sheet for the window colours (main window, menu background, selected
  // item background, menu text, selected item text, buttons); empty when none is given.
  static QString menuStyleSheet(const std::array<QColor, 6>& colours);

 private:
  QMainWindow& window_;
  QToolBar& toolBar_;
  QWidget& tree_;
  const QPalette windowPalette_;
  const QPalette toolPalette_;
  const QFont treeFont_;
  const QPalette treePalette_;
  std::array<QColor, 6> applied_;
};

}  // namespace mzws::app
