/*
 * Checks the settings button's menu against books of different modes and settings. Each case
 * writes a book, loads it into the session the menu was built over, and then looks at the menu's
 * items, triggers them or calls the speed commands. Menu and tests share that one session, so
 * loading a new book is enough to change what the menu works on.
 */
#include "publish/settings_button_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "content/content_area.h"
#include "publish_fixture.h"
#include "store/book_settings.h"

namespace mzws::test {
namespace {

using publish::SettingsButtonMenu;

// Matches the whole caption, including its & shortcut mark, and returns nullptr when no action has
// it.
QAction* item(const QMenu& menu, const QString& caption) {
  for (QAction* a : menu.actions())
    if (a->text() == caption) return a;
  return nullptr;
}

// PublishFixture is the first base, so session and area exist when the menu member is built from
// them.
struct SettingsButtonMenuTest : PublishFixture, ::testing::Test {
  SettingsButtonMenu menu{*session, *area};
};

TEST_F(SettingsButtonMenuTest, ShowsWhatTheBookAllows) {
  struct Case {
    store::OpenMode mode;
    bool scrolling, fontCommand;
    bool speedShown, fontShown, skinShown;
  };
  for (const Case& c : {Case{store::OpenMode::Normal, false, false, false, false, false},
                        Case{store::OpenMode::Normal, true, true, true, true, false},
                        Case{store::OpenMode::Browse, false, false, false, false, true}}) {
    open(threeChapters("book.mws", [&](store::Book& b) {
      b.openMode = c.mode;
      store::BookSettings s(b);
      s.setDoubleClickScrolling(c.scrolling);
      s.setFontCommand(c.fontCommand);
    }));
    // The menu was built before this book was loaded, so visibility is worked out anew for each
    // case.
    menu.refresh();
    EXPECT_EQ(item(menu.menu(), QStringLiteral("网页滚动速度"))->isVisible(), c.speedShown);
    EXPECT_EQ(item(menu.menu(), QStringLiteral("文本字体设置(&T)"))->isVisible(), c.fontShown);
    EXPECT_EQ(item(menu.menu(), QStringLiteral("皮肤设置(&P)"))->isVisible(), c.skinShown);
  }
}

TEST_F(SettingsButtonMenuTest, SkinCommandsActOnlyForALockedBrowseModeBook) {
  QMenu* skins = item(menu.menu(), QStringLiteral("皮肤设置(&P)"))->menu();
  ASSERT_NE(skins, nullptr);
  QList<int> chosen;
  QObject::connect(&menu, &SettingsButtonMenu::skinChosen, [&](int skin) { chosen << skin; });
  struct Case {
    store::OpenMode mode;
    const char* modifyPassword;
    QList<int> chosen;
  };
  for (const Case& c :
       {Case{store::OpenMode::Normal, "", {}},
        Case{store::OpenMode::Normal, "pw", {}},  // locked, but not browsing
        Case{store::OpenMode::ReadOnly, "", {}}, Case{store::OpenMode::Browse, "", {1, 2, 3}}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    open(threeChapters("book.mws", [&](store::Book& b) {
      b.openMode = c.mode;
      b.modifyPassword = c.modifyPassword;
    }));
    // Drops what the case before reported, so the list holds this book's choices only.
    chosen.clear();
    for (const char* command : {"木质皮肤", "苹果皮肤", "金属皮肤"})
      item(*skins, QString::fromUtf8(command))->trigger();
    EXPECT_EQ(chosen, c.chosen);
  }
}

TEST_F(SettingsButtonMenuTest, FasterAndSlowerChangeTheSpeedForThisRunOnly) {
  open(threeChapters());
  const int state = session->book().state;
  store::BookSettings s(session->book());
  // From 25 one step of 7 down gives 18; two steps up then give 18 + 7 + 7 = 32.
  menu.faster();  // 0 counts as 25
  EXPECT_EQ(s.scrollSpeed(), 18);
  menu.slower();
  menu.slower();
  EXPECT_EQ(s.scrollSpeed(), 32);
  EXPECT_EQ(session->book().state, state);
}

}  // namespace
}  // namespace mzws::test
