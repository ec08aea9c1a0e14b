#include "navigate/annotation_popup.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace mzws::navigate {

AnnotationPopup::AnnotationPopup(QWidget* window) : QPlainTextEdit(window) {
  setObjectName(QStringLiteral("annotationPopup"));
  setAccessibleName(QStringLiteral("注释"));
  setToolTip(QStringLiteral("双击稳藏"));
  setReadOnly(true);
  setFixedSize(kSize);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, QColor(251, 213, 244));
  setPalette(colours);
  setAutoFillBackground(true);
  viewport()->installEventFilter(this);
  hide();
}

QPoint AnnotationPopup::placement(const QPoint& pointer, const QRect& frame, const QRect& screen) {
  const int x = pointer.x(), y = pointer.y();
  const int w = kSize.width(), h = kSize.height();
  const bool lowerHalf = y - screen.top() > screen.height() / 2;
  const int top = lowerHalf ? y - frame.top() - h - 55 : y - frame.top() - 35;
  int left;
  if (x - screen.left() < w / 2)
    left = 10;
  else if (frame.left() + frame.width() - x < w / 2)
    left = frame.width() - w - 20;
  else
    left = x - frame.left() - w / 2 - 5;
  return {left, top};
}

void AnnotationPopup::showText(const QString& text, const QPoint& pointer) {
  setPlainText(text);
  QWidget* w = window();
  const QScreen* screen = QGuiApplication::screenAt(pointer);
  if (!screen) screen = w->screen();
  // The window's client area starts below its menu bar.
  QPoint at = placement(pointer, w->frameGeometry(), screen->geometry());
  if (auto* main = qobject_cast<QMainWindow*>(w);
      main && main->menuWidget() && main->menuWidget()->isVisible())
    at.ry() += main->menuWidget()->height();
  move(at);
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
}

bool AnnotationPopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::MouseButtonDblClick) {
    hide();
    emit doubleClicked();
    return true;
  }
  return QPlainTextEdit::eventFilter(watched, event);
}

void AnnotationPopup::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // Its own copy menu does not count as leaving it.
  if (event->reason() != Qt::PopupFocusReason) hide();
}

}  // namespace mzws::navigate
