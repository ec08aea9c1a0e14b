#pragma once

#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace mzws::navigate {

// The annotation pop-up: a small read-only box of an annotation's text, laid over the main
// window near the pointer, with the hint "双击稳藏". A double-click or the loss of the focus
// hides it.
class AnnotationPopup : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr QSize kSize{281, 113};

  explicit AnnotationPopup(QWidget* window);

  // Where the pop-up goes, in the window's client coordinates (below its menu bar), for the
  // pointer at pointer (on the screen): above the pointer in the screen's lower half, below it in
  // the upper half; across, centred on the pointer unless that is too near the screen's left or the
  // window's right edge. frame is the window's outer frame on the screen.
  static QPoint placement(const QPoint& pointer, const QRect& frame, const QRect& screen);

  // Shows text at the place for the pointer and takes the focus.
  void showText(const QString& text, const QPoint& pointer);

 signals:
  // Hidden by a double-click: the editor takes the focus back.
  void doubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace mzws::navigate
