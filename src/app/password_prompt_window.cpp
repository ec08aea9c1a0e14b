#include "app/password_prompt_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "app/password_panel.h"

namespace mzws::app {

PasswordPromptWindow::PasswordPromptWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      panel_(new PasswordPanel(this)) {
  setObjectName(QStringLiteral("passwordPromptWindow"));
  setAccessibleName(QStringLiteral("输入密码"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(180, 220, 160));
  setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(panel_);
  setMinimumWidth(340);
  resize(360, 220);
}

void PasswordPromptWindow::centre() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2 - 10);
}

void PasswordPromptWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) grab_ = event->globalPosition().toPoint() - pos();
  QWidget::mousePressEvent(event);
}

void PasswordPromptWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - grab_);
  QWidget::mouseMoveEvent(event);
}

}  // namespace mzws::app
