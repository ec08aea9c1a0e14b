#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace mzws::publish {

// The window skins a browse-mode book may wear, as data: per skin eleven pictures known by
// their resource names, where the caption buttons sit in the caption strip, where the title
// goes and in which colour, and the reader's menu command. The pictures are drawn here; skins
// that name the same picture share it.
class SkinPictures {
 public:
  // The frame's pieces, in the order a skin lists its pictures.
  enum Piece {
    TopLeft,
    TopBar,
    LeftBorder,
    RightBorder,
    BottomBar,
    CaptionStrip,
    Minimise,
    Maximise,
    Close,
    BottomLeft,
    BottomRight,
    kPieces
  };

  // One skin.
  struct Skin {
    int number = 0;                         // 1 to 3
    QString command;                        // its menu command: "木质皮肤", ...
    std::array<QString, kPieces> pictures;  // resource names in piece order
    std::array<QPoint, 3> buttons;          // minimise, maximise, close: left/top in the strip
    int titleTop = 0;                       // the title's top in the window
    QColor titleColour;
    int barHeight = 0;    // the height of the top-left corner, top bar and caption strip
    int cornerWidth = 0;  // the top-left corner's width
    int stripWidth = 0;   // the caption strip's width
    int roundness = 0;    // radius of the window's rounded top corners; 0: square
  };

  // Where the pieces of a skinned window go, in window coordinates.
  struct Layout {
    std::array<QRect, kPieces> pieces;  // the caption buttons inside the strip
    QRect title;                        // the title label on the top bar
    QRect content;                      // what the frame leaves inside
  };

  static constexpr int kSkins = 3;
  // The width of the borders and the height of the bottom bar (the bottom corners are square).
  static constexpr int kEdge = 6;

  // Whether number names a skin (1 to 3).
  static bool exists(int number);
  // The skin of a number from 1 to 3; any other number gives the first.
  static const Skin& skin(int number);

  // The picture known by a resource name; a null picture for a name no skin uses.
  static QPixmap picture(const QString& name);
  // A skin's picture of one piece.
  static QPixmap picture(int skin, Piece piece);

  // The frame of a window of the given size in the skin.
  static Layout layout(int skin, const QSize& window);
  // A whole small window in the skin, to choose one by.
  static QPixmap preview(int skin, const QSize& size);
};

}  // namespace mzws::publish
