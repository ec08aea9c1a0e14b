#include "platform/hand_cursor.h"

#include <QImage>
#include <QPixmap>

namespace mzws::platform {
namespace {

// '#' outline, '+' fill, anything else transparent.
constexpr const char* kHand[] = {
    "     ##           ",  //
    "    #++#          ",  //
    "    #++#          ",  //
    "    #++#          ",  //
    "    #++#          ",  //
    "    #++###        ",  //
    "    #++#++###     ",  //
    "    #++#++#++##   ",  //
    "    #++#++#++#+#  ",  //
    " ## #++#++#++#++# ",  //
    "#++##++++++++#++# ",  //
    "#+++#+++++++++++# ",  //
    " #++++++++++++++# ",  //
    "  #+++++++++++++# ",  //
    "  #++++++++++++#  ",  //
    "   #+++++++++++#  ",  //
    "   #++++++++++#   ",  //
    "    #+++++++++#   ",  //
    "    #+++++++++#   ",  //
    "    ###########   ",  //
};
constexpr int kHotX = 5, kHotY = 0;

}  // namespace

QCursor handCursor() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  int y = 0;
  for (const char* row : kHand) {
    for (int x = 0; row[x] != '\0'; ++x) {
      if (row[x] == '#') image.setPixel(x, y, qRgb(0, 0, 0));
      if (row[x] == '+') image.setPixel(x, y, qRgb(255, 255, 255));
    }
    ++y;
  }
  return QCursor(QPixmap::fromImage(image), kHotX, kHotY);
}

}  // namespace mzws::platform
