#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

class QLabel;
class QTimer;

namespace mzws::store {
class Book;
}
namespace mzws::platform {
class Desktop;
class RichTextEdit;
}  // namespace mzws::platform

namespace mzws::publish {

// What a cover shows: a bitmap file, or rich text.
struct CoverContent {
  bool picture = false;
  std::string bytes;
};

// The cover of a published book: a borderless window in the middle of the screen that the
// reader may click away after the first delay and that goes away by itself after the second.
// Deletes itself when it closes; one is shown at a time.
class CoverScreen : public QWidget {
  Q_OBJECT

 public:
  // The size of a text cover; a picture cover takes the picture's size.
  static constexpr int kTextWidth = 420;
  static constexpr int kTextHeight = 300;

  // The cover the opened book carries; nothing when it has none. A picture that cannot be
  // read counts as none, so the book still opens.
  static std::optional<CoverContent> of(const store::Book& book);
  // A delay in seconds as the timers take it: 0 (or less) counts as one second.
  static int delayMs(int seconds);

  // desktop opens the links of a text cover; without one the desktop's default program does.
  CoverScreen(CoverContent content, int clickDelay, int closeDelay, bool preview,
              platform::Desktop* desktop = nullptr);
  ~CoverScreen() override;

  // Shows the cover of the book opened at start-up with its two delays; nothing when the
  // book has no cover. handedOver() tells when the main window may show.
  static CoverScreen* atStartUp(const store::Book& book, platform::Desktop* desktop = nullptr);
  // "封面预览": the book's cover and delays; the click brings back instead of the main
  // window. Nothing when the book has no cover.
  static CoverScreen* preview(const store::Book& book, QWidget* back = nullptr,
                              platform::Desktop* desktop = nullptr);
  // "封面预览" with what the settings dialog holds (a bitmap file or rich text).
  static CoverScreen* preview(const std::string& bytes, bool picture, int clickDelay,
                              int closeDelay, QWidget* back = nullptr,
                              platform::Desktop* desktop = nullptr);
  // The cover screen now shown, if any: the settings dialog stays open while it is.
  static CoverScreen* current();

  // True once the first delay has passed.
  bool clickable() const { return clickable_; }
  // Opened from the settings dialog.
  bool isPreview() const { return preview_; }
  // The window a preview gives the focus back to when it goes (null for none).
  QWidget* backWindow() const { return back_; }
  // Whether it shows a picture (else text).
  bool showsPicture() const { return content_.picture; }
  // The reader's click: ignored until clickable, then hands over and closes.
  void click();
  // Places the window as the cover is placed and shows it on top.
  void showCentred();

 signals:
  // The first delay has passed: clicks go through.
  void becameClickable();
  // Closed by a click or by itself, not in preview: the main window should show now.
  void handedOver();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void firstTimer();
  void secondTimer();
  void openLink(const QString& address);

  CoverContent content_;
  bool preview_ = false;
  bool clickable_ = false;
  bool linkClicked_ = false;
  bool closing_ = false;
  platform::Desktop* desktop_ = nullptr;
  QPointer<QWidget> back_;
  QLabel* picture_ = nullptr;
  platform::RichTextEdit* text_ = nullptr;
  QTimer* clickTimer_ = nullptr;
  QTimer* closeTimer_ = nullptr;
};

}  // namespace mzws::publish
