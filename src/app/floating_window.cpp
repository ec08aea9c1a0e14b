#include "app/floating_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace mzws::app {

FloatingWindow::FloatingWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("floatingWindow"));
  setAccessibleName(QStringLiteral("悬浮窗"));
  setWindowTitle(QStringLiteral("墨舟文书"));
  setFixedSize(44, 44);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.right() - width() - 40, area.top() + 80);
  }
}

void FloatingWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Filled edge to edge: without a compositor the corners would not be see-through anyway.
  p.fillRect(rect(), QColor(180, 220, 160));
  p.setPen(QColor(60, 90, 60));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  QFont font = p.font();
  font.setPixelSize(20);
  p.setFont(font);
  p.setPen(QColor(30, 50, 30));
  p.drawText(rect(), Qt::AlignCenter, QStringLiteral("墨"));
}

void FloatingWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

void FloatingWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) grab_ = event->globalPosition().toPoint() - pos();
}

void FloatingWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - grab_);
}

}  // namespace mzws::app
