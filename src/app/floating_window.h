#pragma once

#include <QPoint>
#include <QWidget>

namespace mzws::app {

// The small always-on-top window that is the program's main form: the program ends when it
// closes. Its text, picture and menu come with the window chrome.
class FloatingWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FloatingWindow(QWidget* parent = nullptr);

 signals:
  // The window closed: the run ends.
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint grab_;
};

}  // namespace mzws::app
