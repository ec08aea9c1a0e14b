#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "app/book_look.h"
#include "app/book_opener.h"
#include "app/floating_window.h"
#include "app/main_window.h"
#include "app/skin_frame.h"
#include "app_fixture.h"
#include "store/book_reader.h"
#include "store/exe_slots.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using app::BookLook;
using store::OpenMode;

BookSpec skinned(OpenMode mode, int skin, const char* title = "", const char* caption = "") {
  BookSpec spec;
  spec.entries = {{"第一章", "天地玄黄"}, {"第二章", "宇宙洪荒"}};
  spec.mode = mode;
  spec.skin = skin;
  spec.browseTitle = title;
  spec.caption = caption;
  return spec;
}

struct SkinLookTest : AppFixture, ::testing::Test {};

TEST_F(SkinLookTest, OnlyABrowseModeBookBringsItsSkin) {
  struct Case {
    OpenMode mode;
    int stored;
    const char* title;
    const char* caption;
    int skin;
    QString skinTitle;  // empty: the bar shows the window's caption
  };
  const Case cases[] = {
      {OpenMode::Browse, 2, "山水游记", "", 2, QStringLiteral("山水游记")},
      {OpenMode::Browse, 3, "", "", 3, {}},
      {OpenMode::Browse, 1, "山水游记", "游记!end!仅供学习", 1, {}},  // its own caption
      {OpenMode::Browse, 0, "山水游记", "", 0, QStringLiteral("山水游记")},
      {OpenMode::Browse, 9, "", "", 0, {}},
      {OpenMode::ReadOnly, 2, "", "", 0, {}},
      {OpenMode::Normal, 2, "", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " skin " << c.stored);
    const fs::path path = writeBook("skin.mws", skinned(c.mode, c.stored, c.title, c.caption));
    store::BookReader::open(session->book(), store::locateBook(path));
    const QString title = BookLook::titleFor(session->book(), BookLook::productTitle());
    const BookLook look = BookLook::forBook(session->book(), title, {1280, 1024});
    EXPECT_EQ(look.skin, c.skin);
    EXPECT_EQ(look.skinTitle, c.skinTitle);
  }
}

struct SkinWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  app::SkinFrame& frame() const { return *window->findChild<app::SkinFrame*>(); }
  bool frameless() const { return window->windowFlags().testFlag(Qt::FramelessWindowHint); }
  QAction* skinCommand(const QString& caption) const {
    QMenu* menu = window->findChild<QToolButton*>(QStringLiteral("settingsButton"))->menu();
    for (QAction* a : menu->actions())
      if (a->menu() && a->text() == QStringLiteral("皮肤设置(&P)"))
        for (QAction* skin : a->menu()->actions())
          if (skin->text() == caption) return skin;
    return nullptr;
  }
};

TEST_F(SkinWindowTest, ABrowseModeBookWearsItsSkinUntilANormalBookOpens) {
  window->opener().openFile(writeBook("游记.mws", skinned(OpenMode::Browse, 2, "山水游记")), false);
  window->show();
  EXPECT_EQ(frame().skin(), 2);
  EXPECT_TRUE(frameless());
  EXPECT_EQ(frame().title(), QStringLiteral("山水游记"));
  EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("skinTitle"))->isVisible());

  // The reader changes it for the run.
  skinCommand(QStringLiteral("金属皮肤"))->trigger();
  EXPECT_EQ(frame().skin(), 3);
  EXPECT_EQ(frame().title(), QStringLiteral("山水游记"));
  EXPECT_EQ(session->book().header.skin(), 2);

  window->opener().openFile(writeBook("普通.mws", skinned(OpenMode::Normal, 2)), false);
  EXPECT_EQ(frame().skin(), 0);
  EXPECT_FALSE(frameless());
  EXPECT_TRUE(window->isVisible());
  skinCommand(QStringLiteral("木质皮肤"))->trigger();
  EXPECT_EQ(frame().skin(), 0);

  // A browse-mode book carried by an executable book, without a title of its own: the bar
  // shows the caption.
  window->opener().openFile(
      executableBook("游记.exe", skinned(OpenMode::Browse, 1), store::kBookSlot), false);
  EXPECT_EQ(frame().skin(), 1);
  EXPECT_EQ(frame().title(), window->windowTitle());
  EXPECT_EQ(frame().title(), QStringLiteral("游记"));
}

}  // namespace
}  // namespace mzws::test
