#include "app/skin_frame.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "app_fixture.h"
#include "publish/skin_pictures.h"

namespace mzws::test {
namespace {

using publish::SkinPictures;

struct SkinFrameTest : ::testing::Test {
  QMainWindow window;
  app::SkinFrame* frame = new app::SkinFrame(window);
  QWidget* centre = new QWidget;

  SkinFrameTest() {
    window.setWindowTitle(QStringLiteral("游记-无标题"));
    window.menuBar()->addMenu(QStringLiteral("文件(&F)"));
    window.setCentralWidget(centre);
    window.statusBar()->showMessage(QStringLiteral("就绪"));
    window.resize(640, 480);
    window.show();
  }

  template <typename T = QWidget>
  T* piece(const char* name) const {
    return window.findChild<T*>(QString::fromLatin1(name));
  }
  QRect rectOf(const char* name) const { return piece(name)->geometry(); }
  // A widget's place in the window.
  QRect inWindow(const QWidget* w) const {
    return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
  }
  bool resizedTo(const QSize& size) {
    window.resize(size);
    return waitUntil([&] { return window.size() == size; });
  }
};

TEST_F(SkinFrameTest, FramesTheWindowAfterEveryResize) {
  for (int skin = 1; skin <= SkinPictures::kSkins; ++skin) {
    frame->getimage(skin);
    const SkinPictures::Skin& s = SkinPictures::skin(skin);
    for (const QSize size : {QSize(640, 480), QSize(900, 620), QSize(420, 300)}) {
      SCOPED_TRACE(testing::Message()
                   << "skin " << skin << " at " << size.width() << "x" << size.height());
      ASSERT_TRUE(resizedTo(size));
      const int w = size.width(), h = size.height(), bar = s.barHeight;
      EXPECT_EQ(rectOf("skinBottomRight"), QRect(w - 6, h - 6, 6, 6));
      EXPECT_EQ(rectOf("skinBottomLeft"), QRect(0, h - 6, 6, 6));
      EXPECT_EQ(rectOf("skinLeftBorder"), QRect(0, bar, 6, h - 6 - bar));
      EXPECT_EQ(rectOf("skinRightBorder"), QRect(w - 6, bar, 6, h - 6 - bar));
      EXPECT_EQ(rectOf("skinBottomBar"), QRect(6, h - 6, w - 12, 6));
      const QRect corner = rectOf("skinTopLeft");
      const QRect strip = rectOf("skinCaptionStrip");
      const QRect top = rectOf("skinTopBar");
      EXPECT_EQ(corner.topLeft(), QPoint(0, 0));
      EXPECT_EQ(strip.right(), w - 1);
      EXPECT_EQ(strip.top(), 0);
      EXPECT_EQ(top, QRect(corner.right() + 1, 0, strip.left() - corner.right() - 1, bar));
      // The caption buttons sit in the strip where the skin says; the title on the bar.
      const std::array<const char*, 3> buttons = {"skinMinimise", "skinMaximise", "skinClose"};
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        QWidget* button = piece(buttons[i]);
        EXPECT_EQ(button->parentWidget(), piece("skinCaptionStrip"));
        EXPECT_EQ(button->pos(), s.buttons[i]) << buttons[i];
        EXPECT_TRUE(QRect(QPoint(0, 0), strip.size()).contains(button->geometry())) << buttons[i];
        EXPECT_TRUE(button->isVisible());
      }
      EXPECT_EQ(inWindow(piece("skinTitle")),
                QRect(top.left() + 2, s.titleTop, top.width() - 4, bar - s.titleTop));
      // Menus, centre and status line inside the frame.
      const QRect inside(6, bar, w - 12, h - bar - 6);
      for (QWidget* content : {static_cast<QWidget*>(window.menuBar()), centre,
                               static_cast<QWidget*>(window.statusBar())})
        EXPECT_TRUE(inside.contains(inWindow(content))) << content->metaObject()->className();
      EXPECT_EQ(window.menuBar()->geometry().topLeft(), QPoint(6, bar));
    }
  }
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(SkinFrameTest, ShowsTheGivenTitleOrTheCaptionInTheSkinsColour) {
  struct Case {
    int skin;
    QString title;
    QColor colour;
  };
  for (const Case& c :
       {Case{1, QStringLiteral("山水游记"), QColor(241, 245, 90)},
        Case{2, QString(), QColor(0, 0, 0)}, Case{3, QString(), QColor(241, 245, 90)}}) {
    frame->getimage(c.skin, c.title);
    EXPECT_EQ(frame->skin(), c.skin);
    auto* title = piece<QLabel>("skinTitle");
    EXPECT_EQ(title->palette().color(QPalette::WindowText), c.colour);
    EXPECT_EQ(title->text(), c.title.isEmpty() ? window.windowTitle() : c.title);
    window.setWindowTitle(QStringLiteral("另一个标题"));
    EXPECT_EQ(frame->title(), c.title.isEmpty() ? QStringLiteral("另一个标题") : c.title);
  }
}

TEST_F(SkinFrameTest, CaptionButtonsAndTheBarActOnTheWindow) {
  window.showMaximized();
  frame->getimage(2);
  EXPECT_FALSE(window.isMaximized());  // a skin starts from the normal size

  QTest::mouseClick(piece("skinMaximise"), Qt::LeftButton);
  EXPECT_TRUE(window.isMaximized());
  QTest::mouseClick(piece("skinMaximise"), Qt::LeftButton);
  EXPECT_FALSE(window.isMaximized());
  for (const char* bar : {"skinTopBar", "skinTitle"}) {
    QTest::mouseDClick(piece(bar), Qt::LeftButton);
    EXPECT_TRUE(window.isMaximized()) << bar;
    QTest::mouseDClick(piece(bar), Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized()) << bar;
  }

  // Pressing the bar and moving drags the window (by hand where the desktop cannot).
  ASSERT_TRUE(waitUntil([&] { return !window.isMaximized(); }));
  const QPoint before = window.pos();
  QWidget* top = piece("skinTopBar");
  QTest::mousePress(top, Qt::LeftButton, {}, QPoint(40, 10));
  QTest::mouseMove(top, QPoint(100, 50));
  QTest::mouseRelease(top, Qt::LeftButton, {}, QPoint(100, 50));
  EXPECT_EQ(window.pos(), before + QPoint(60, 40));

  QTest::mouseClick(piece("skinMinimise"), Qt::LeftButton);
  EXPECT_TRUE(window.isMinimized());
  window.showNormal();
  QTest::mouseClick(piece("skinClose"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(SkinFrameTest, BordersAndBottomCornersResizeTheWindow) {
  frame->getimage(1);
  ASSERT_TRUE(resizedTo(QSize(640, 480)));
  struct Case {
    const char* piece;
    QPoint by;
    QRect grows;  // left, top, width and height change
  };
  const Case cases[] = {
      {"skinRightBorder", {30, 99}, {0, 0, 30, 0}},
      {"skinBottomBar", {99, 20}, {0, 0, 0, 20}},
      {"skinBottomRight", {-40, -30}, {0, 0, -40, -30}},
      {"skinLeftBorder", {-25, 99}, {-25, 0, 25, 0}},
      {"skinBottomLeft", {10, 15}, {10, 0, -10, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    const QRect before = window.geometry();
    QWidget* edge = piece(c.piece);
    QTest::mousePress(edge, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(edge, QPoint(2, 2) + c.by);
    QTest::mouseRelease(edge, Qt::LeftButton, {}, QPoint(2, 2) + c.by);
    const QRect& g = c.grows;
    EXPECT_TRUE(waitUntil([&] {
      return window.geometry() == QRect(before.x() + g.x(), before.y(), before.width() + g.width(),
                                        before.height() + g.height());
    }));
  }
  // It never shrinks below what the frame needs.
  QWidget* corner = piece("skinBottomRight");
  QTest::mousePress(corner, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseMove(corner, QPoint(-2000, -2000));
  QTest::mouseRelease(corner, Qt::LeftButton, {}, QPoint(-2000, -2000));
  EXPECT_GE(window.width(), 200);
  EXPECT_GE(window.height(), 120);
}

TEST_F(SkinFrameTest, RemoveGivesTheNormalFrameBack) {
  window.setContentsMargins(1, 2, 3, 4);
  frame->getimage(3, QStringLiteral("书名"));
  frame->getimage(1);  // switching skins keeps the window's own margins to come back to
  frame->remove();
  EXPECT_EQ(frame->skin(), 0);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.contentsMargins(), QMargins(1, 2, 3, 4));
  for (const char* name : {"skinTopLeft", "skinTopBar", "skinCaptionStrip", "skinBottomRight"})
    EXPECT_FALSE(piece(name)->isVisible()) << name;
  EXPECT_TRUE(frame->title().isEmpty());
  // Another skin number is the normal frame too.
  frame->getimage(2);
  frame->getimage(0);
  EXPECT_EQ(frame->skin(), 0);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
}

}  // namespace
}  // namespace mzws::test
