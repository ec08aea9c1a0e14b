#pragma once

#include <QObject>

class QPoint;

namespace mzws::session {
class Session;
}

namespace mzws::content {

class ContentArea;
class EditorMenu;
struct MenuState;
class RichTextContent;

// The web pane's context menu, in place of the engine's: "复制(&C)" and "全选(&A)" where the
// book lets the reader copy, "查找(&F)" and "网页字体大小(&N)"; other features add their items
// by rule (printing).
class WebPaneMenu : public QObject {
  Q_OBJECT

 public:
  // richText finds in the page as the editor's find does.
  WebPaneMenu(session::Session& session, ContentArea& area, RichTextContent& richText,
              QObject* parent = nullptr);
  ~WebPaneMenu() override;

  EditorMenu& menu() const { return *menu_; }
  // What the rules look at now.
  MenuState state() const;

 private:
  void popup(const QPoint& globalPos);

  session::Session& session_;
  ContentArea& area_;
  EditorMenu* menu_;
};

}  // namespace mzws::content
