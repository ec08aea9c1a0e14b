#include "publish/cover_screen.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTextCursor>
#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/rich_text_edit.h"
#include "store/book.h"
#include "store/book_settings.h"
#include "store/work_folder.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

using publish::CoverScreen;

class RecordingDesktop : public platform::Desktop {
 public:
  bool open(const QString& address) override {
    opened << address;
    return true;
  }
  bool launch(const QString&, const QString&) override { return false; }
  QStringList opened;
};

std::string bmp(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(20, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

struct CoverScreenTest : ::testing::Test {
  TempDir dir;
  store::WorkFolder work{dir / "work"};
  store::Book book{work};
  store::BookSettings settings{book};
  RecordingDesktop desktop;

  void TearDown() override {
    if (CoverScreen* left = CoverScreen::current()) delete left;
  }
  // Clicks the cover where the reader would: on the picture or on the text.
  static void clickOn(CoverScreen& cover, QPoint at = QPoint(5, 5)) {
    auto* text = cover.findChild<platform::RichTextEdit*>();
    clickAt(text ? text->viewport() : static_cast<QWidget*>(&cover), at);
  }
  static void clickAt(QWidget* widget, QPoint at) {
    const QPointF local(at), global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        {});
    QCoreApplication::sendEvent(widget, &release);
  }
  // Counts a signal's emissions.
  template <typename Signal>
  static std::shared_ptr<int> count(CoverScreen* cover, Signal signal) {
    auto n = std::make_shared<int>(0);
    QObject::connect(cover, signal, [n] { ++*n; });
    return n;
  }
};

TEST_F(CoverScreenTest, ABookShowsItsPictureOrItsText) {
  EXPECT_FALSE(CoverScreen::of(book));
  settings.setCoverPicture(bmp(120, 80));
  ASSERT_TRUE(CoverScreen::of(book));
  EXPECT_TRUE(CoverScreen::of(book)->picture);

  settings.setCoverText(text::cp936("欢迎阅读\n第二行"));
  EXPECT_FALSE(CoverScreen::of(book)->picture);
  // Books before 5.2.0 knew only picture covers, whatever the kind byte says.
  book.cover.bytes = bmp(20, 10);
  EXPECT_FALSE(CoverScreen::of(book)->picture);
  book.header.setVersion("5.1.9");
  ASSERT_TRUE(CoverScreen::of(book));
  EXPECT_TRUE(CoverScreen::of(book)->picture);

  // A picture that cannot be read is no cover: the book still opens.
  book.header.setVersion("5.2.7");
  book.cover = {true, "BM not really a bitmap"};
  book.settings.setU8(store::SettingsBlock::kCoverKind, 1);
  EXPECT_FALSE(CoverScreen::of(book));
  EXPECT_EQ(CoverScreen::atStartUp(book), nullptr);
}

TEST_F(CoverScreenTest, APictureCoverTakesThePictureSizeAndATextCoverKeepsItsOwn) {
  settings.setCoverPicture(bmp(150, 90));
  QPointer<CoverScreen> picture = CoverScreen::atStartUp(book, &desktop);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->showsPicture());
  EXPECT_EQ(picture->size(), QSize(150, 90));
  EXPECT_TRUE(picture->isVisible());
  EXPECT_TRUE(picture->windowFlags() & Qt::WindowStaysOnTopHint);
  delete picture;

  settings.setCoverText(text::cp936("一\n二\n三\n四\n五\n六\n七\n八\n九\n十\n十一\n十二\n十三"));
  QPointer<CoverScreen> text = CoverScreen::atStartUp(book, &desktop);
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->showsPicture());
  EXPECT_EQ(text->size(), QSize(CoverScreen::kTextWidth, CoverScreen::kTextHeight));
  EXPECT_EQ(text->findChild<platform::RichTextEdit*>()->verticalScrollBarPolicy(),
            Qt::ScrollBarAlwaysOff);
}

TEST_F(CoverScreenTest, DelaysOfZeroCountAsOneSecond) {
  struct Case {
    int seconds, ms;
  } cases[] = {{0, 1000}, {-3, 1000}, {1, 1000}, {4, 4000}};
  for (const Case& c : cases) EXPECT_EQ(CoverScreen::delayMs(c.seconds), c.ms) << c.seconds;
}

TEST_F(CoverScreenTest, ClicksGoThroughOnlyAfterTheFirstDelay) {
  settings.setCoverPicture(bmp(60, 40));
  settings.setCoverDelays(1, 30);
  QPointer<CoverScreen> cover = CoverScreen::atStartUp(book, &desktop);
  ASSERT_TRUE(cover);
  const auto handed = count(cover.data(), &CoverScreen::handedOver);
  clickOn(*cover);
  EXPECT_FALSE(cover->clickable());
  EXPECT_TRUE(cover && cover->isVisible());
  EXPECT_EQ(*handed, 0);

  ASSERT_TRUE(waitUntil([&] { return cover && cover->clickable(); }, 8000));
  EXPECT_TRUE(cover->isVisible());
  clickOn(*cover);
  EXPECT_EQ(*handed, 1);
  EXPECT_TRUE(waitUntil([&] { return cover.isNull(); }, 8000));
}

TEST_F(CoverScreenTest, TheCoverClosesByItselfAfterTheSecondDelay) {
  // Both delays 0: clickable after a second, gone after a second, without a click.
  for (bool picture : {true, false}) {
    if (picture)
      settings.setCoverPicture(bmp(60, 40));
    else
      settings.setCoverText(text::cp936("封面文字"));
    settings.setCoverDelays(0, 0);
    QPointer<CoverScreen> cover = CoverScreen::atStartUp(book, &desktop);
    ASSERT_TRUE(cover);
    const auto clickable = count(cover.data(), &CoverScreen::becameClickable);
    const auto handed = count(cover.data(), &CoverScreen::handedOver);
    ASSERT_TRUE(waitUntil([&] { return cover.isNull(); }, 8000)) << picture;
    EXPECT_EQ(*clickable, 1);
    EXPECT_EQ(*handed, 1);
  }
  EXPECT_EQ(CoverScreen::current(), nullptr);
}

TEST_F(CoverScreenTest, APreviewBringsBackTheDialogInsteadOfTheMainWindow) {
  QWidget dialog;
  dialog.show();
  QPointer<CoverScreen> cover = CoverScreen::preview(bmp(40, 30), true, 0, 30, &dialog, &desktop);
  ASSERT_TRUE(cover);
  EXPECT_TRUE(cover->isPreview());
  EXPECT_EQ(CoverScreen::current(), cover.data());
  const auto handed = count(cover.data(), &CoverScreen::handedOver);
  dialog.hide();
  ASSERT_TRUE(waitUntil([&] { return cover && cover->clickable(); }, 8000));
  clickOn(*cover);
  EXPECT_TRUE(waitUntil([&] { return cover.isNull(); }, 8000));
  EXPECT_EQ(*handed, 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(CoverScreen::current(), nullptr);

  // Nothing to preview: no cover screen.
  EXPECT_EQ(CoverScreen::preview(book), nullptr);
  EXPECT_EQ(CoverScreen::preview(std::string(), false, 1, 3), nullptr);
}

TEST_F(CoverScreenTest, AddressesInTheTextOpenAndLeaveTheCoverUp) {
  settings.setCoverText(text::cp936("www.example.com"));
  settings.setCoverDelays(0, 30);
  QPointer<CoverScreen> cover = CoverScreen::atStartUp(book, &desktop);
  ASSERT_TRUE(cover);
  ASSERT_TRUE(waitUntil([&] { return cover && cover->clickable(); }, 8000));
  auto* text = cover->findChild<platform::RichTextEdit*>();
  ASSERT_NE(text, nullptr);
  const QRect first = text->cursorRect(QTextCursor(text->document()));
  clickAt(text->viewport(), first.center() + QPoint(4, 0));
  EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("http://www.example.com")});
  EXPECT_TRUE(cover && cover->isVisible());
}

}  // namespace
}  // namespace mzws::test
