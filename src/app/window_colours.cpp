#include "app/window_colours.h"

#include <QBrush>
#include <QColor>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

#include "app/book_look.h"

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

}  // namespace mzws::app
