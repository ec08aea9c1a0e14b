#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>

#include "publish/skin_pictures.h"

class QLabel;
class QMainWindow;
class QToolButton;
class QWidget;

namespace mzws::app {

// The skin frame that stands in for the desktop's window frame: a borderless window framed by
// a skin's pictures, with its own caption buttons and title, and the window's menus, tool bars,
// centre and status line inside.
class SkinFrame : public QObject {
  Q_OBJECT

 public:
  // Attaches to the window; nothing shows until a skin is applied.
  explicit SkinFrame(QMainWindow& window);
  ~SkinFrame() override;

  // Restores the window to its normal size, takes its frame away and puts skin 1 to 3 around
  // it. title goes on the top bar; with none the bar shows the window's caption. Any other
  // skin number gives the normal frame back.
  void getimage(int skin, const QString& title = {});
  // Gives the window its normal frame back.
  void remove();

  // The skin shown, 0 for the desktop's frame.
  int skin() const { return skin_; }
  // The text on the top bar.
  QString title() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Piece = publish::SkinPictures::Piece;

  void build();
  void layout();
  void setFrameless(bool frameless);
  void showTitle();
  void toggleMaximised();
  void dragTo(const QPoint& global);
  // The window edges a frame piece resizes; none for the other pieces.
  Qt::Edges edgesOf(const QObject* piece) const;
  void resizeTo(const QPoint& global);

  QMainWindow& window_;
  std::array<QWidget*, publish::SkinPictures::kPieces> pieces_{};
  QLabel* title_ = nullptr;
  int skin_ = 0;
  QString fixedTitle_;
  QMargins normalMargins_;
  bool pressed_ = false;   // the pointer went down on the bar and may move the window
  bool dragging_ = false;  // the window follows the pointer by hand
  QPoint pressedAt_;       // where the pointer went down, on the screen
  QPoint dragOffset_;      // the pointer's place in the window
  Qt::Edges resizing_;     // the edges the window is being resized at by hand
  QRect resizedFrom_;      // the window's geometry when that began
};

}  // namespace mzws::app
