#include "content/web_pane_menu.h"

#include <QAction>

#include "content/content_area.h"
#include "content/editor_menu.h"
#include "content/rich_text_content.h"
#include "content/web_text_size_menu.h"
#include "platform/web_view.h"
#include "session/session.h"

namespace mzws::content {

WebPaneMenu::WebPaneMenu(session::Session& session, ContentArea& area, RichTextContent& richText,
                         QObject* parent)
    : QObject(parent), session_(session), area_(area), menu_(new EditorMenu(&area.webView())) {
  menu_->setObjectName(QStringLiteral("webPaneMenu"));
  platform::WebView& view = area.webView();
  auto item = [this](const QString& text, MenuRule rule, auto slot) {
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, slot);
    menu_->addItem(action, rule);
  };
  item(QStringLiteral("复制(&C)"), MenuRule::Copying, [&view] { view.copy(); });
  item(QStringLiteral("全选(&A)"), MenuRule::Copying, [&view] { view.selectAll(); });
  menu_->addSeparator();
  item(QStringLiteral("查找(&F)"), MenuRule::Always, [&richText] { richText.find(); });
  addWebTextSizeMenu(*menu_, view);
  menu_->addSeparator();
  connect(&view, &platform::WebView::contextMenuRequested, this, &WebPaneMenu::popup);
}

WebPaneMenu::~WebPaneMenu() = default;

MenuState WebPaneMenu::state() const {
  const store::Book& book = session_.book();
  const int current = book.currentEntry;
  // As in the text pane: copying is forbidden only while the book may not be edited.
  const bool forbidden = book.noCopy == 2 || (current >= 0 && current < book.catalog.size() &&
                                              book.catalog.entry(current).noCopy());
  MenuState s;
  s.editing = !book.locked() && area_.webView().designMode();
  s.readOnly = !s.editing;
  s.copyAllowed = !book.locked() || !forbidden;
  return s;
}

void WebPaneMenu::popup(const QPoint& globalPos) {
  menu_->update(state());
  if (!menu_->shownItems().isEmpty()) menu_->popup(globalPos);
}

}  // namespace mzws::content
