#pragma once

#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <array>

class QLabel;

namespace mzws::platform {
class RichTextEdit;
class WebView;
}  // namespace mzws::platform

namespace mzws::content {

// The content area: the text pane (the rich-text control), the web pane (message bar above
// the web view) and the cover panel, a plain white panel that hides the web pane while a page
// loads, all filling the area on top of each other. The view toggle and the three picture zoom
// buttons are made here for the main window's tool bars (QToolBar::addWidget); the area deletes
// them when no tool bar took them, and shows and hides them through their tool bar's action.
class ContentArea : public QWidget {
  Q_OBJECT

 public:
  explicit ContentArea(QWidget* parent = nullptr);
  ~ContentArea() override;

  platform::RichTextEdit& textPane() { return *text_; }
  QWidget& webPane() { return *webPane_; }
  // The strip above the web view that says why a document cannot be shown.
  QLabel& messageBar() { return *message_; }
  platform::WebView& webView() { return *web_; }
  QWidget& coverPanel() { return *cover_; }
  // "TXT" while the text pane is in front, "COM" while the web pane is.
  QToolButton& viewToggle() { return *toggle_; }
  // "放大图片", "缩小图片", "图片全部可视"; hidden until a one-picture page has loaded.
  QToolButton& zoomButton(int index) { return *zoom_.at(index); }

  // Caption "TXT": the text pane shown in front, the web pane hidden.
  void bringTextForward();
  // Caption "COM": the web pane shown in front, the text pane hidden.
  void bringWebForward();
  // True while the toggle's caption is "TXT".
  bool textInFront() const;

  // The web pane alone, without touching the toggle (the navigation cycle's steps).
  void showWebPane();
  void hideWebPane();
  void showCover();
  void hideCover();

  // Shows text as the message bar's caption; clearMessage hides and empties it.
  void showMessage(const QString& text);
  void clearMessage();
  void hideZoomButtons();

 signals:
  // The toggle's caption changed: the text pane (true) or the web pane came in front.
  void viewChanged(bool textInFront);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  platform::RichTextEdit* text_;
  QWidget* webPane_;
  QLabel* message_;
  platform::WebView* web_;
  QWidget* cover_;
  QPointer<QToolButton> toggle_;
  std::array<QPointer<QToolButton>, 3> zoom_;
};

}  // namespace mzws::content
