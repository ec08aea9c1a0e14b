#include "publish/skin_pictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace mzws::publish {
namespace {

using Piece = SkinPictures::Piece;
using Skin = SkinPictures::Skin;
constexpr int kEdge = SkinPictures::kEdge;

// The three looks the pictures are drawn in: wood, light silver, dark brushed steel.
enum class Style { Wood, Silver, Steel };

// Border colours from the outer edge inwards, one a pixel.
using Ramp = std::array<QColor, kEdge>;

const Ramp& rampOf(Style style) {
  static const Ramp wood = {QColor(0x2a, 0x16, 0x06), QColor(0xa8, 0x74, 0x3f),
                            QColor(0x8c, 0x5a, 0x2c), QColor(0x74, 0x46, 0x1f),
                            QColor(0x5a, 0x34, 0x16), QColor(0x2e, 0x18, 0x08)};
  // The steel skin stands on the silver borders, so its bar ends take the silver colours.
  static const Ramp silver = {QColor(0x5f, 0x65, 0x6c), QColor(0xf7, 0xf8, 0xf9),
                              QColor(0xe1, 0xe3, 0xe6), QColor(0xcd, 0xd0, 0xd4),
                              QColor(0xb3, 0xb8, 0xbd), QColor(0x80, 0x86, 0x8d)};
  return style == Style::Wood ? wood : silver;
}

std::array<Skin, SkinPictures::kSkins> makeSkins() {
  auto names = [](std::initializer_list<const char*> list) {
    std::array<QString, SkinPictures::kPieces> out;
    std::size_t i = 0;
    for (const char* n : list) out[i++] = QString::fromLatin1(n);
    return out;
  };
  Skin wood;
  wood.number = 1;
  wood.command = QStringLiteral("木质皮肤");
  wood.pictures =
      names({"IMAGE0011", "IMAGE0012", "IMAGE0013", "IMAGE0014", "IMAGE0015", "IMAGE0016",
             "IMAGE0017", "IMAGE0018", "IMAGE0019", "IMAGE001A", "IMAGE001B"});
  wood.buttons = {QPoint(18, 5), QPoint(39, 5), QPoint(59, 4)};
  wood.titleTop = 15;
  wood.titleColour = QColor(241, 245, 90);
  wood.barHeight = 34;
  wood.cornerWidth = 40;
  wood.stripWidth = 88;

  Skin silver;
  silver.number = 2;
  silver.command = QStringLiteral("苹果皮肤");
  silver.pictures =
      names({"IMAGE0021", "IMAGE0022", "IMAGE0023", "IMAGE0024", "IMAGE0025", "IMAGE0026",
             "IMAGE0027", "IMAGE0028", "IMAGE0029", "IMAGE002A", "IMAGE002B"});
  silver.buttons = {QPoint(6, 5), QPoint(22, 5), QPoint(38, 3)};
  silver.titleTop = 7;
  silver.titleColour = QColor(0, 0, 0);
  silver.barHeight = 24;
  silver.cornerWidth = 30;
  silver.stripWidth = 64;
  silver.roundness = 7;

  Skin steel;
  steel.number = 3;
  steel.command = QStringLiteral("金属皮肤");
  steel.pictures =
      names({"IMAGE0031", "IMAGE0032", "IMAGE0023", "IMAGE0024", "IMAGE0025", "IMAGE0036",
             "IMAGE0037", "IMAGE0038", "IMAGE0039", "IMAGE002A", "IMAGE002B"});
  steel.buttons = {QPoint(45, 4), QPoint(63, 4), QPoint(78, 4)};
  steel.titleTop = 7;
  steel.titleColour = QColor(241, 245, 90);
  steel.barHeight = 24;
  steel.cornerWidth = 36;
  steel.stripWidth = 100;
  return {wood, silver, steel};
}

const std::array<Skin, SkinPictures::kSkins>& skins() {
  static const std::array<Skin, SkinPictures::kSkins> all = makeSkins();
  return all;
}

Style styleOf(int skin) {
  return skin == 1 ? Style::Wood : skin == 2 ? Style::Silver : Style::Steel;
}

QSize buttonSize(Style style, Piece piece) {
  switch (style) {
    case Style::Wood:
      return piece == Piece::Close ? QSize(20, 20) : QSize(18, 18);
    case Style::Silver:
      return piece == Piece::Close ? QSize(18, 18) : QSize(14, 14);
    case Style::Steel:
      break;
  }
  return {14, 16};
}

// The natural size of a piece; the bars and borders are stretched to fit.
QSize pieceSize(const Skin& skin, Piece piece) {
  switch (piece) {
    case Piece::TopLeft:
      return {skin.cornerWidth, skin.barHeight};
    case Piece::TopBar:
      return {256, skin.barHeight};
    case Piece::LeftBorder:
    case Piece::RightBorder:
      return {kEdge, 128};
    case Piece::BottomBar:
      return {128, kEdge};
    case Piece::CaptionStrip:
      return {skin.stripWidth, skin.barHeight};
    case Piece::BottomLeft:
    case Piece::BottomRight:
      return {kEdge, kEdge};
    default:
      return buttonSize(styleOf(skin.number), piece);
  }
}

double hashed(int y) {
  auto h = static_cast<std::uint32_t>(y + 7) * 2654435761u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<double>(h & 0xFFFF) / 32767.5 - 1.0;
}

// A row's texture, the same in every piece of the bar so that they join: wood grain, brushed
// streaks, or none on silver.
double rowTexture(Style style, int y) {
  switch (style) {
    case Style::Wood:
      return 0.09 * std::sin(y * 1.9) + 0.05 * std::sin(y * 0.61 + 0.7) + 0.03 * hashed(y);
    case Style::Steel:
      return 0.08 * hashed(y);
    case Style::Silver:
      break;
  }
  return 0;
}

QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor scaled(const QColor& c, double factor) {
  auto f = [factor](int v) {
    return std::clamp(static_cast<int>(std::lround(v * factor)), 0, 255);
  };
  return QColor(f(c.red()), f(c.green()), f(c.blue()));
}

// The bar's colour at a height: top, middle and bottom tones, silver with a gloss break.
QColor barColour(Style style, int y, int height) {
  const double t = (y + 0.5) / height;
  QColor c;
  switch (style) {
    case Style::Wood:
      c = t < 0.45 ? mix(QColor(0x9e, 0x68, 0x36), QColor(0x80, 0x4e, 0x25), t / 0.45)
                   : mix(QColor(0x80, 0x4e, 0x25), QColor(0x58, 0x32, 0x14), (t - 0.45) / 0.55);
      break;
    case Style::Silver:
      c = t < 0.5 ? mix(QColor(0xfd, 0xfd, 0xfe), QColor(0xec, 0xed, 0xef), t / 0.5)
                  : mix(QColor(0xe0, 0xe2, 0xe5), QColor(0xc8, 0xcb, 0xd0), (t - 0.5) / 0.5);
      break;
    case Style::Steel:
      c = t < 0.5 ? mix(QColor(0x6c, 0x72, 0x79), QColor(0x4a, 0x4f, 0x55), t / 0.5)
                  : mix(QColor(0x44, 0x49, 0x4f), QColor(0x2c, 0x30, 0x35), (t - 0.5) / 0.5);
      break;
  }
  return scaled(c, 1.0 + rowTexture(style, y));
}

QImage blank(const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Borders and bottom corners: each pixel takes the border colour of its distance from the
// outer edges it lies on, so pieces meet without a seam.
QImage edgePicture(Style style, const QSize& size, bool left, bool right, bool bottom) {
  QImage image = blank(size);
  const Ramp& ramp = rampOf(style);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      int d = kEdge - 1;
      if (left) d = std::min(d, x);
      if (right) d = std::min(d, size.width() - 1 - x);
      if (bottom) d = std::min(d, size.height() - 1 - y);
      image.setPixelColor(x, y, ramp[static_cast<std::size_t>(d)]);
    }
  return image;
}

// The little boat of the program's mark, centred on c, s pixels wide.
void drawEmblem(QPainter& p, QPointF c, double s, const QColor& fill, const QColor& line) {
  auto at = [&](double x, double y) { return QPointF(c.x() + x * s, c.y() + y * s); };
  QPainterPath hull;
  hull.moveTo(at(-0.5, 0.18));
  hull.lineTo(at(0.5, 0.18));
  hull.cubicTo(at(0.36, 0.48), at(-0.36, 0.48), at(-0.5, 0.18));
  QPainterPath sail;
  sail.moveTo(at(0.06, -0.5));
  sail.lineTo(at(0.44, 0.08));
  sail.lineTo(at(0.06, 0.08));
  sail.closeSubpath();
  sail.moveTo(at(-0.04, -0.34));
  sail.lineTo(at(-0.04, 0.08));
  sail.lineTo(at(-0.34, 0.08));
  sail.closeSubpath();
  p.setPen(QPen(line, 1.0));
  p.setBrush(fill);
  p.drawPath(hull);
  p.drawPath(sail);
}

QImage barPicture(Style style, const Skin& skin, Piece piece) {
  const QSize size = pieceSize(skin, piece);
  const int w = size.width();
  const int h = size.height();
  const bool leftEnd = piece == Piece::TopLeft;
  const bool rightEnd = piece == Piece::CaptionStrip;
  const Ramp& ramp = rampOf(style);
  QImage image = blank(size);
  for (int y = 0; y < h; ++y) {
    const QColor c = barColour(style, y, h);
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, c);
  }
  QPainter p(&image);
  auto row = [&](int y, int from, int to, const QColor& c) {
    p.setPen(c);
    p.drawLine(from, y, to, y);
  };
  // The outer line, the highlight under it and the inner line above the content.
  row(0, 0, w - 1, ramp[0]);
  const QColor highlight = style == Style::Wood     ? QColor(255, 222, 170, 120)
                           : style == Style::Silver ? QColor(255, 255, 255, 230)
                                                    : QColor(255, 255, 255, 70);
  row(1, leftEnd ? 1 : 0, rightEnd ? w - 2 : w - 1, highlight);
  if (style == Style::Steel) row(h - 2, 0, w - 1, QColor(255, 255, 255, 40));
  row(h - 1, 0, w - 1, ramp[kEdge - 1]);
  // The bar's ends turn into the borders below them.
  for (int d = 0; d < kEdge - 1; ++d) {
    if (leftEnd) image.setPixelColor(d, h - 1, ramp[static_cast<std::size_t>(d)]);
    if (rightEnd) image.setPixelColor(w - 1 - d, h - 1, ramp[static_cast<std::size_t>(d)]);
  }
  if (leftEnd) {
    p.setPen(ramp[0]);
    p.drawLine(0, 0, 0, h - 1);
  }
  if (rightEnd) {
    p.setPen(ramp[0]);
    p.drawLine(w - 1, 0, w - 1, h - 1);
  }
  p.setRenderHint(QPainter::Antialiasing);
  if (skin.roundness > 0 && (leftEnd || rightEnd)) {
    const double r = skin.roundness;
    const QRectF corner = leftEnd ? QRectF(0, 0, 2 * r, 2 * r) : QRectF(w - 2 * r, 0, 2 * r, 2 * r);
    QPainterPath outside;
    outside.addRect(leftEnd ? QRectF(0, 0, r, r) : QRectF(w - r, 0, r, r));
    QPainterPath round;
    round.addEllipse(corner);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(outside.subtracted(round), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(ramp[0], 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawArc(corner.adjusted(0.5, 0.5, -0.5, -0.5), leftEnd ? 90 * 16 : 0, 90 * 16);
  }
  if (leftEnd) {
    const QColor fill = style == Style::Wood     ? QColor(0xe8, 0xc0, 0x62)
                        : style == Style::Silver ? QColor(0x8b, 0x92, 0x9a)
                                                 : QColor(0xc9, 0xcf, 0xd5);
    const QColor line = style == Style::Wood     ? QColor(0x4a, 0x2c, 0x0e)
                        : style == Style::Silver ? QColor(0x55, 0x5b, 0x62)
                                                 : QColor(0x16, 0x19, 0x1c);
    const double s = std::min(w - 14, h - 9);
    drawEmblem(p, QPointF(w / 2.0 + 1, h / 2.0 - 1), s, fill, line);
  }
  if (rightEnd && style == Style::Steel) {
    // Rivets left of the buttons.
    for (int i = 0; i < 3; ++i) {
      const QPointF c(12 + i * 10, h / 2.0);
      QRadialGradient head(c - QPointF(0.8, 0.8), 3.2);
      head.setColorAt(0, QColor(0xe8, 0xec, 0xef));
      head.setColorAt(0.6, QColor(0x8a, 0x91, 0x98));
      head.setColorAt(1, QColor(0x3a, 0x3e, 0x43));
      p.setPen(QPen(QColor(0x14, 0x16, 0x19), 0.8));
      p.setBrush(head);
      p.drawEllipse(c, 2.6, 2.6);
    }
  }
  return image;
}

// The glyphs: a low bar, a window, a cross; on round buttons a minus, a plus and a cross.
void drawGlyph(QPainter& p, const QRectF& box, Piece piece, const QPen& pen, bool round) {
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const double w = box.width();
  const double h = box.height();
  const QPointF c = box.center();
  if (round) {
    const double a = w * 0.24;
    if (piece == Piece::Close) {
      p.drawLine(QPointF(c.x() - a, c.y() - a), QPointF(c.x() + a, c.y() + a));
      p.drawLine(QPointF(c.x() - a, c.y() + a), QPointF(c.x() + a, c.y() - a));
      return;
    }
    p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    if (piece == Piece::Maximise) p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
    return;
  }
  const QRectF inner = box.adjusted(w * 0.27, h * 0.27, -w * 0.27, -h * 0.27);
  switch (piece) {
    case Piece::Minimise:
      p.drawLine(QPointF(inner.left(), inner.bottom()), QPointF(inner.right(), inner.bottom()));
      break;
    case Piece::Maximise:
      p.drawRect(inner);
      p.drawLine(QPointF(inner.left(), inner.top() + 1), QPointF(inner.right(), inner.top() + 1));
      break;
    default:
      p.drawLine(inner.topLeft(), inner.bottomRight());
      p.drawLine(inner.bottomLeft(), inner.topRight());
      break;
  }
}

QImage buttonPicture(Style style, Piece piece) {
  const QSize size = buttonSize(style, piece);
  QImage image = blank(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool close = piece == Piece::Close;
  if (style == Style::Silver) {
    // Coloured round buttons with a glossy cap.
    const QColor base = close                      ? QColor(0xee, 0x5a, 0x50)
                        : piece == Piece::Maximise ? QColor(0x5c, 0xc2, 0x4f)
                                                   : QColor(0xf6, 0xbd, 0x44);
    QRadialGradient body(box.center() + QPointF(0, box.height() * 0.25), box.width() * 0.62);
    body.setColorAt(0, base.lighter(135));
    body.setColorAt(0.7, base);
    body.setColorAt(1, base.darker(125));
    p.setPen(QPen(base.darker(165), 1.0));
    p.setBrush(body);
    p.drawEllipse(box);
    QLinearGradient gloss(box.topLeft(), QPointF(box.left(), box.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, 200));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(box.left() + box.width() * 0.2, box.top() + 1, box.width() * 0.6,
                         box.height() * 0.45));
    QColor mark = base.darker(250);
    mark.setAlpha(190);
    drawGlyph(p, box, piece, QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap), true);
    return image;
  }
  const bool wood = style == Style::Wood;
  QLinearGradient face(box.topLeft(), box.bottomLeft());
  if (wood && close) {
    face.setColorAt(0, QColor(0xe0, 0x82, 0x58));
    face.setColorAt(0.5, QColor(0xa8, 0x44, 0x22));
    face.setColorAt(1, QColor(0x6e, 0x24, 0x10));
  } else if (wood) {
    face.setColorAt(0, QColor(0xf6, 0xda, 0x88));
    face.setColorAt(0.5, QColor(0xcc, 0x98, 0x30));
    face.setColorAt(1, QColor(0x8e, 0x62, 0x15));
  } else if (close) {
    face.setColorAt(0, QColor(0xdd, 0x6e, 0x61));
    face.setColorAt(0.5, QColor(0xa6, 0x3a, 0x2e));
    face.setColorAt(1, QColor(0x6b, 0x1f, 0x17));
  } else {
    face.setColorAt(0, QColor(0xc4, 0xca, 0xd0));
    face.setColorAt(0.5, QColor(0x80, 0x88, 0x90));
    face.setColorAt(1, QColor(0x50, 0x57, 0x5e));
  }
  const double radius = wood ? 4 : 3;
  p.setPen(QPen(wood ? QColor(0x3a, 0x22, 0x08) : QColor(0x15, 0x17, 0x1a), 1.0));
  p.setBrush(face);
  p.drawRoundedRect(box, radius, radius);
  p.setPen(QPen(QColor(255, 255, 255, wood ? 130 : 90), 1.0));
  p.drawLine(QPointF(box.left() + radius, box.top() + 1.2),
             QPointF(box.right() - radius, box.top() + 1.2));
  const QColor mark = wood && !close ? QColor(0x3b, 0x22, 0x0b) : QColor(0xf6, 0xf4, 0xec);
  if (!wood) drawGlyph(p, box.translated(0, 1), piece, QPen(QColor(0, 0, 0, 120), 1.6), false);
  drawGlyph(p, box, piece, QPen(mark, wood ? 2.0 : 1.6, Qt::SolidLine, Qt::SquareCap), false);
  return image;
}

QImage draw(int owner, Piece piece) {
  const Skin& skin = SkinPictures::skin(owner);
  const Style style = styleOf(owner);
  switch (piece) {
    case Piece::TopLeft:
    case Piece::TopBar:
    case Piece::CaptionStrip:
      return barPicture(style, skin, piece);
    case Piece::LeftBorder:
      return edgePicture(style, pieceSize(skin, piece), true, false, false);
    case Piece::RightBorder:
      return edgePicture(style, pieceSize(skin, piece), false, true, false);
    case Piece::BottomBar:
      return edgePicture(style, pieceSize(skin, piece), false, false, true);
    case Piece::BottomLeft:
      return edgePicture(style, pieceSize(skin, piece), true, false, true);
    case Piece::BottomRight:
      return edgePicture(style, pieceSize(skin, piece), false, true, true);
    default:
      return buttonPicture(style, piece);
  }
}

}  // namespace

bool SkinPictures::exists(int number) { return number >= 1 && number <= kSkins; }

const SkinPictures::Skin& SkinPictures::skin(int number) {
  return skins()[static_cast<std::size_t>(exists(number) ? number - 1 : 0)];
}

QPixmap SkinPictures::picture(const QString& name) {
  // A shared picture is drawn as the first skin that names it draws it.
  for (const Skin& s : skins())
    for (int i = 0; i < kPieces; ++i)
      if (s.pictures[static_cast<std::size_t>(i)] == name)
        return QPixmap::fromImage(draw(s.number, static_cast<Piece>(i)));
  return {};
}

QPixmap SkinPictures::picture(int number, Piece piece) {
  if (piece < 0 || piece >= kPieces) return {};
  return picture(skin(number).pictures[static_cast<std::size_t>(piece)]);
}

SkinPictures::Layout SkinPictures::layout(int number, const QSize& window) {
  const Skin& s = skin(number);
  const int w = window.width();
  const int h = window.height();
  Layout out;
  auto at = [&out](Piece piece) -> QRect& { return out.pieces[static_cast<std::size_t>(piece)]; };
  at(TopLeft) = QRect(0, 0, s.cornerWidth, s.barHeight);
  // The strip closes the bar at the right edge; its last six columns are the window's edge.
  at(CaptionStrip) = QRect(w - s.stripWidth, 0, s.stripWidth, s.barHeight);
  at(TopBar) = QRect(s.cornerWidth, 0, std::max(0, w - s.stripWidth - s.cornerWidth), s.barHeight);
  at(BottomLeft) = QRect(0, h - kEdge, kEdge, kEdge);
  at(BottomRight) = QRect(w - kEdge, h - kEdge, kEdge, kEdge);
  const int sides = std::max(0, h - kEdge - s.barHeight);
  at(LeftBorder) = QRect(0, s.barHeight, kEdge, sides);
  at(RightBorder) = QRect(w - kEdge, s.barHeight, kEdge, sides);
  at(BottomBar) = QRect(kEdge, h - kEdge, std::max(0, w - 2 * kEdge), kEdge);
  const Style style = styleOf(s.number);
  for (int i = 0; i < 3; ++i) {
    const auto piece = static_cast<Piece>(Minimise + i);
    at(piece) = QRect(at(CaptionStrip).topLeft() + s.buttons[static_cast<std::size_t>(i)],
                      buttonSize(style, piece));
  }
  const QRect& bar = at(TopBar);
  out.title = QRect(bar.left() + 2, s.titleTop, std::max(0, bar.width() - 4),
                    std::max(0, s.barHeight - s.titleTop));
  out.content =
      QRect(kEdge, s.barHeight, std::max(0, w - 2 * kEdge), std::max(0, h - s.barHeight - kEdge));
  return out;
}

QPixmap SkinPictures::preview(int number, const QSize& size) {
  const Skin& s = skin(number);
  const Layout frame = layout(number, size);
  QImage image = blank(size);
  QPainter p(&image);
  if (s.roundness > 0) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size.width(), size.height() + 2 * s.roundness), s.roundness,
                         s.roundness);
    p.setClipPath(shape);
  }
  // The window inside: a menu line, a tool bar, the catalog, a page of text, a status line.
  const QRect& c = frame.content;
  p.fillRect(c, QColor(0xf4, 0xf4, 0xf2));
  QRect menu(c.left(), c.top(), c.width(), 13);
  p.fillRect(menu, QColor(0xfa, 0xfa, 0xfa));
  QFont small = p.font();
  small.setPixelSize(9);
  p.setFont(small);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.drawText(menu.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("文件  设置  帮助"));
  const QRect tools(c.left(), menu.bottom() + 1, c.width(), 12);
  p.fillRect(tools, QColor(0xee, 0xee, 0xec));
  for (int i = 0; i < 6; ++i)
    p.fillRect(QRect(tools.left() + 4 + i * 12, tools.top() + 2, 8, 8), QColor(0xb8, 0xbc, 0xc2));
  const QRect status(c.left(), c.bottom() - 9, c.width(), 10);
  p.fillRect(status, QColor(0xe6, 0xe6, 0xe4));
  const QRect pane(c.left() + 2, tools.bottom() + 3, c.width() / 3,
                   status.top() - tools.bottom() - 5);
  p.fillRect(pane, Qt::white);
  p.setPen(QColor(0xc8, 0xc8, 0xc8));
  p.drawRect(pane.adjusted(0, 0, -1, -1));
  for (int i = 0; i * 9 + 6 < pane.height(); ++i)
    p.fillRect(QRect(pane.left() + 4 + (i % 3 ? 6 : 0), pane.top() + 5 + i * 9,
                     pane.width() / 2 - (i % 3 ? 6 : 0), 3),
               i == 1 ? QColor(0x4a, 0x7a, 0xc0) : QColor(0x9a, 0x9a, 0x9a));
  const QRect page(pane.right() + 4, pane.top(), c.right() - pane.right() - 5, pane.height());
  p.fillRect(page, Qt::white);
  p.drawRect(page.adjusted(0, 0, -1, -1));
  for (int i = 0; i * 8 + 8 < page.height(); ++i) {
    const int inset = i % 4 == 0 ? 10 : 4;
    const int width = i % 4 == 3 ? page.width() / 2 : page.width() - inset - 5;
    p.fillRect(QRect(page.left() + inset, page.top() + 6 + i * 8, width, 3),
               QColor(0xb4, 0xb4, 0xb4));
  }
  // The frame, its buttons and its title.
  for (int i = 0; i < kPieces; ++i) {
    const QRect& r = frame.pieces[static_cast<std::size_t>(i)];
    if (!r.isEmpty()) p.drawPixmap(r, picture(number, static_cast<Piece>(i)));
  }
  QFont bold = p.font();
  bold.setPixelSize(11);
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(s.titleColour);
  p.drawText(frame.title, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("墨舟文书"));
  p.end();
  return QPixmap::fromImage(image);
}

}  // namespace mzws::publish
