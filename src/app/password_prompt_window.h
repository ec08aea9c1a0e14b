#pragma once

#include <QPoint>
#include <QWidget>

namespace mzws::app {

class PasswordPanel;

// The open-password prompt at start-up, before the main window shows: a borderless tool window
// on top of the others, 10 pixels above the screen's centre, dragged by pressing anywhere.
class PasswordPromptWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PasswordPromptWindow(QWidget* parent = nullptr);

  PasswordPanel& panel() const { return *panel_; }
  // Places the window 10 pixels above the centre of its screen.
  void centre();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  PasswordPanel* panel_;
  QPoint grab_;
};

}  // namespace mzws::app
