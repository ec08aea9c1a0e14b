#include "publish/settings_button_menu.h"

#include <QMenu>

#include "content/content_area.h"
#include "content/web_text_size_menu.h"
#include "publish/skin_pictures.h"
#include "session/session.h"
#include "store/book_settings.h"

namespace mzws::publish {

SettingsButtonMenu::SettingsButtonMenu(session::Session& session, content::ContentArea& area,
                                       QObject* parent)
    : QObject(parent), session_(session), area_(area), menu_(new QMenu), speedMenu_(nullptr) {
  menu_->setObjectName(QStringLiteral("settingsButtonMenu"));
  content::addWebTextSizeMenu(*menu_, area_.webView());
  speedMenu_ = menu_->addMenu(QStringLiteral("网页滚动速度"));
  speedMenu_->addAction(QStringLiteral("更快"), this, &SettingsButtonMenu::faster);
  speedMenu_->addAction(QStringLiteral("变慢"), this, &SettingsButtonMenu::slower);
  font_ = menu_->addAction(QStringLiteral("文本字体设置(&T)"), this,
                           &SettingsButtonMenu::fontRequested);
  QMenu* skins = menu_->addMenu(QStringLiteral("皮肤设置(&P)"));
  skins->setObjectName(QStringLiteral("skinMenu"));
  for (int skin = 1; skin <= SkinPictures::kSkins; ++skin)
    skins->addAction(SkinPictures::skin(skin).command, this, [this, skin] { chooseSkin(skin); });
  skin_ = skins->menuAction();
  connect(menu_, &QMenu::aboutToShow, this, &SettingsButtonMenu::refresh);
  refresh();
}

SettingsButtonMenu::~SettingsButtonMenu() { delete menu_; }

void SettingsButtonMenu::refresh() {
  store::Book& book = session_.book();
  store::BookSettings settings(book);
  speedMenu_->menuAction()->setVisible(settings.doubleClickScrolling());
  font_->setVisible(settings.fontCommand());
  skin_->setVisible(book.locked() && book.openMode == store::OpenMode::Browse);
}

void SettingsButtonMenu::chooseSkin(int skin) {
  // Only the readers of a locked browse-mode book change its skin, and only for this run.
  const store::Book& book = session_.book();
  if (book.locked() && book.openMode == store::OpenMode::Browse) emit skinChosen(skin);
}

void SettingsButtonMenu::setSpeed(int speed) {
  store::Book& book = session_.book();
  // A reader's choice for this run: the book is not marked changed by it.
  book.settings.setU8(store::SettingsBlock::kScrollSpeed, static_cast<std::uint8_t>(speed));
  const int current = book.currentEntry;
  if (current >= 0 && current < book.catalog.size() &&
      book.catalog.entry(current).kind() == static_cast<std::uint8_t>(store::ContentKind::WebPage))
    emit session_.showEntryRequested(current);
}

void SettingsButtonMenu::faster() {
  setSpeed(store::BookSettings::fasterSpeed(store::BookSettings(session_.book()).scrollSpeed()));
}

void SettingsButtonMenu::slower() {
  setSpeed(store::BookSettings::slowerSpeed(store::BookSettings(session_.book()).scrollSpeed()));
}

}  // namespace mzws::publish
