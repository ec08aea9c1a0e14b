#include "navigate/catalog_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <array>
#include <cmath>

namespace mzws::navigate {
namespace {

constexpr int kSide = 16;

// A closed book with a spine: the entry holds further entries.
void drawBranch(QPainter& p) {
  p.setPen(QColor(90, 60, 20));
  p.setBrush(QColor(230, 180, 80));
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  p.setBrush(QColor(170, 110, 40));
  p.drawRect(QRectF(2.5, 2.5, 3, 11));
}

// A page with a folded corner and lines of text.
void drawLeaf(QPainter& p) {
  QPolygonF page;
  page << QPointF(3.5, 1.5) << QPointF(10.5, 1.5) << QPointF(13.5, 4.5) << QPointF(13.5, 14.5)
       << QPointF(3.5, 14.5);
  p.setPen(QColor(80, 80, 90));
  p.setBrush(Qt::white);
  p.drawPolygon(page);
  p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
  p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
  p.setPen(QColor(120, 140, 200));
  for (double y : {7.5, 9.5, 11.5}) p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
}

QPolygonF star(double cx, double cy, double outer, double inner, int points) {
  QPolygonF poly;
  for (int i = 0; i < points * 2; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    const double a = -M_PI / 2 + i * M_PI / points;
    poly << QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return poly;
}

// The ten chosen images: simple shapes in distinct colours.
void drawChosen(QPainter& p, int number) {
  static const std::array<QColor, 10> colours = {
      QColor(220, 40, 40),   QColor(240, 140, 20), QColor(200, 180, 0),  QColor(40, 160, 60),
      QColor(20, 150, 170),  QColor(40, 80, 210),  QColor(130, 60, 200), QColor(210, 60, 150),
      QColor(110, 110, 110), QColor(140, 90, 40)};
  const int k = number - 3;
  p.setPen(colours[static_cast<std::size_t>(k)].darker(150));
  p.setBrush(colours[static_cast<std::size_t>(k)]);
  switch (k) {
    case 0:
      p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
      break;
    case 1:
      p.drawRect(QRectF(2.5, 2.5, 11, 11));
      break;
    case 2:
      p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 14), QPointF(1.5, 14)}));
      break;
    case 3:
      p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 8), QPointF(8, 15), QPointF(1, 8)}));
      break;
    case 4:
      p.drawPolygon(star(8, 8.5, 7, 3, 5));
      break;
    case 5: {
      QPainterPath heart;
      heart.moveTo(8, 14);
      heart.cubicTo(0, 8, 2, 1, 8, 5);
      heart.cubicTo(14, 1, 16, 8, 8, 14);
      p.drawPath(heart);
      break;
    }
    case 6: {  // a flag on its pole
      p.drawLine(QPointF(3.5, 1.5), QPointF(3.5, 14.5));
      p.drawPolygon(QPolygonF({QPointF(3.5, 2), QPointF(14, 5), QPointF(3.5, 9)}));
      break;
    }
    case 7: {  // a ribbon bookmark
      p.drawPolygon(QPolygonF({QPointF(4, 1.5), QPointF(12, 1.5), QPointF(12, 14.5),
                               QPointF(8, 10.5), QPointF(4, 14.5)}));
      break;
    }
    case 8: {  // a plus in a circle
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setPen(QPen(Qt::white, 2));
      p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
      p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
      break;
    }
    default: {  // a six-pointed star
      p.drawPolygon(star(8, 8, 7, 4, 6));
      break;
    }
  }
}

QPixmap draw(int number) {
  QPixmap pixmap(kSide, kSide);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (number == 1)
    drawBranch(p);
  else if (number == 2)
    drawLeaf(p);
  else
    drawChosen(p, number);
  return pixmap;
}

}  // namespace

CatalogIcons::CatalogIcons() {
  for (int n = 1; n <= kCount; ++n) icons_[static_cast<std::size_t>(n - 1)] = QIcon(draw(n));
}

QIcon CatalogIcons::icon(int number) const {
  if (number < 1 || number > kCount) return {};
  return icons_[static_cast<std::size_t>(number - 1)];
}

int CatalogIcons::shownNumber(int storedIcon, bool hasChildren) {
  if (storedIcon >= 3 && storedIcon <= kCount) return storedIcon;
  return hasChildren ? 1 : 2;
}

}  // namespace mzws::navigate
