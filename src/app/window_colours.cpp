#include "app/window_colours.h"

#include <QBrush>
#include <QColor>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

#include "app/book_look.h"
#include "store/window_state.h"
#include "text/cp936.h"

namespace mzws::app {

WindowColours::WindowColours(QMainWindow& window, QToolBar& toolBar, QWidget& catalogTree)
    : window_(window),
      toolBar_(toolBar),
      tree_(catalogTree),
      windowPalette_(window.palette()),
      toolPalette_(toolBar.palette()),
      treeFont_(catalogTree.font()),
      treePalette_(catalogTree.palette()) {}

QString WindowColours::menuStyleSheet(const std::array<QColor, 6>& c) {
  QString sheet;
  auto rule = [&sheet](const QString& selector, const QColor& background, const QColor& text) {
    if (!background.isValid() && !text.isValid()) return;
    sheet += selector + QStringLiteral("{");
    if (background.isValid()) sheet += QStringLiteral("background:%1;").arg(background.name());
    if (text.isValid()) sheet += QStringLiteral("color:%1;").arg(text.name());
    sheet += QStringLiteral("}");
  };
  rule(QStringLiteral("QMenuBar"), c[0], c[3]);
  rule(QStringLiteral("QMenuBar::item"), c[0], c[3]);
  rule(QStringLiteral("QMenuBar::item:selected,QMenu::item:selected"), c[2], c[4]);
  rule(QStringLiteral("QMenu"), c[1], c[3]);
  if (c[4].isValid())
    sheet += QStringLiteral("QMenu::item:selected{border:1px solid %1;border-radius:3px;}")
                 .arg(c[4].name());
  return sheet;
}

void WindowColours::apply(const BookLook& look) {
  const std::array<QColor, 6>& c = look.windowColours;
  applied_ = c;
  QPalette p = windowPalette_;
  if (c[0].isValid()) p.setColor(QPalette::Window, c[0]);
  const QPixmap background(look.backgroundPicture);
  if (!background.isNull()) p.setBrush(QPalette::Window, QBrush(background));
  window_.setPalette(p);
  QPalette tools = toolPalette_;
  if (c[5].isValid()) tools.setColor(QPalette::Button, c[5]);
  toolBar_.setPalette(tools);
  window_.menuBar()->setStyleSheet(menuStyleSheet(c));

  QFont font = treeFont_;
  if (!look.catalogFontName.isEmpty()) font.setFamily(look.catalogFontName);
  if (look.catalogFontSize > 0) font.setPointSize(look.catalogFontSize);
  tree_.setFont(font);
  // The tree's current palette carries the catalog background the book set.
  QPalette tree = tree_.palette();
  tree.setColor(QPalette::Text, look.catalogFontColour.isValid()
                                    ? look.catalogFontColour
                                    : treePalette_.color(QPalette::Text));
  tree_.setPalette(tree);
}

void WindowColours::shown(store::WindowState& state) const {
  for (std::size_t i = 0; i < applied_.size(); ++i)
    state.colours[i] = BookLook::toWindowsColour(applied_[i]);
  const QFont font = tree_.font();
  // A name the code page cannot hold would come back as another.
  const text::Cp936Result name = text::utf8ToCp936(font.family().toStdString());
  state.catalogFont = name.replaced == 0 ? name.bytes : std::string();
  state.catalogFontSize = font.pointSize() >= 1 && font.pointSize() <= 99 ? font.pointSize() : 0;
  state.catalogFontColour = BookLook::toWindowsColour(tree_.palette().color(QPalette::Text));
  state.catalogColour = BookLook::toWindowsColour(tree_.palette().color(QPalette::Base));
}

}  // namespace mzws::app
