#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace mzws::session {
class Session;
}
namespace mzws::content {
class ContentArea;
}

namespace mzws::publish {

// The menu of the tool-bar button "设置字体、背景色等": the web text size, the scrolling speed
// (only with double-click scrolling on), "文本字体设置(&T)" (only when the book shows the font
// command) and "皮肤设置(&P)" (only for a locked browse-mode book).
class SettingsButtonMenu : public QObject {
  Q_OBJECT

 public:
  SettingsButtonMenu(session::Session& session, content::ContentArea& area,
                     QObject* parent = nullptr);
  ~SettingsButtonMenu() override;

  QMenu& menu() const { return *menu_; }
  // Shows the items the open book asks for (run as the menu opens).
  void refresh();
  // "更快" and "变慢": the reading speed of this run, then a web page is shown again.
  void faster();
  void slower();
  // A skin command: passed on only while the open book is locked and in the browse mode.
  void chooseSkin(int skin);

 signals:
  // "文本字体设置(&T)".
  void fontRequested();
  // "木质皮肤", "苹果皮肤" or "金属皮肤" of "皮肤设置(&P)": skin 1 to 3, for a locked browse-mode
  // book.
  void skinChosen(int skin);

 private:
  void setSpeed(int speed);

  session::Session& session_;
  content::ContentArea& area_;
  QMenu* menu_;
  QMenu* speedMenu_;
  QAction* font_;
  QAction* skin_;
};

}  // namespace mzws::publish
