/*
 * Checks the skins' picture tables, the geometry of the window frame drawn from them, and the
 * preview in the settings dialog. The first test compares each skin's data with fixed values and
 * makes sure that its pictures load and show something. The second lays out frames at two window
 * sizes and counts how often each pixel is covered. The last clicks through the dialog's skin
 * buttons and compares the label with the preview drawn directly.
 */
#include "publish/skin_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "publish/book_settings_dialog.h"
#include "publish_fixture.h"

namespace mzws::test {
namespace {

using publish::SkinPictures;

TEST(SkinPictures, EachSkinNamesItsElevenPicturesAndDrawsThem) {
  struct Case {
    int skin;
    const char* command;
    QStringList names;
    std::array<QPoint, 3> buttons;
    int titleTop;
    QColor titleColour;
  };
  // The names stand in the order of SkinPictures::Piece, because the loop below uses one index for
  // both. Skin 3 borrows some of skin 2's pictures, such as IMAGE0023, so names do not follow from
  // the skin number alone.
  const Case cases[] = {
      {1,
       "木质皮肤",
       QString("IMAGE0011 IMAGE0012 IMAGE0013 IMAGE0014 IMAGE0015 IMAGE0016 IMAGE0017 IMAGE0018 "
               "IMAGE0019 IMAGE001A IMAGE001B")
           .split(' '),
       {QPoint(18, 5), QPoint(39, 5), QPoint(59, 4)},
       15,
       QColor(241, 245, 90)},
      {2,
       "苹果皮肤",
       QString("IMAGE0021 IMAGE0022 IMAGE0023 IMAGE0024 IMAGE0025 IMAGE0026 IMAGE0027 IMAGE0028 "
               "IMAGE0029 IMAGE002A IMAGE002B")
           .split(' '),
       {QPoint(6, 5), QPoint(22, 5), QPoint(38, 3)},
       7,
       QColor(0, 0, 0)},
      {3,
       "金属皮肤",
       QString("IMAGE0031 IMAGE0032 IMAGE0023 IMAGE0024 IMAGE0025 IMAGE0036 IMAGE0037 IMAGE0038 "
               "IMAGE0039 IMAGE002A IMAGE002B")
           .split(' '),
       {QPoint(45, 4), QPoint(63, 4), QPoint(78, 4)},
       7,
       QColor(241, 245, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    const SkinPictures::Skin& s = SkinPictures::skin(c.skin);
    EXPECT_EQ(s.command, QString::fromUtf8(c.command));
    EXPECT_EQ(s.buttons, c.buttons);
    EXPECT_EQ(s.titleTop, c.titleTop);
    EXPECT_EQ(s.titleColour, c.titleColour);
    for (int i = 0; i < SkinPictures::kPieces; ++i) {
      EXPECT_EQ(s.pictures[static_cast<std::size_t>(i)], c.names[i]);
      const QPixmap picture = SkinPictures::picture(c.skin, static_cast<SkinPictures::Piece>(i));
      EXPECT_FALSE(picture.isNull()) << c.names[i].toStdString();
      // Something is drawn: not one flat colour.
      const QImage image = picture.toImage();
      bool varied = false;
      // Both loops stop at the first pixel that differs from the top left one.
      for (int y = 0; y < image.height() && !varied; ++y)
        for (int x = 0; x < image.width() && !varied; ++x)
          varied = image.pixel(x, y) != image.pixel(0, 0);
      EXPECT_TRUE(varied) << c.names[i].toStdString();
    }
  }
  // A shared name is one picture; a name no skin uses is none.
  EXPECT_EQ(SkinPictures::picture(3, SkinPictures::BottomRight).toImage(),
            SkinPictures::picture(QStringLiteral("IMAGE002B")).toImage());
  // By the numbering this would be skin 3's third picture, but that skin uses IMAGE0023 there.
  EXPECT_TRUE(SkinPictures::picture(QStringLiteral("IMAGE0033")).isNull());
}

TEST(SkinPictures, FixedPiecesKeepTheirPicturesSizeAndThePiecesTileTheWindow) {
  for (int skin = 1; skin <= SkinPictures::kSkins; ++skin) {
    for (const QSize size : {QSize(800, 600), QSize(300, 200)}) {
      SCOPED_TRACE(testing::Message() << skin << " " << size.width());
      const SkinPictures::Layout frame = SkinPictures::layout(skin, size);
      // These seven must not be stretched; the remaining pieces take up the difference in window
      // size.
      for (SkinPictures::Piece piece :
           {SkinPictures::TopLeft, SkinPictures::CaptionStrip, SkinPictures::Minimise,
            SkinPictures::Maximise, SkinPictures::Close, SkinPictures::BottomLeft,
            SkinPictures::BottomRight})
        EXPECT_EQ(frame.pieces[piece].size(), SkinPictures::picture(skin, piece).size()) << piece;
      EXPECT_EQ(frame.pieces[SkinPictures::BottomRight],
                QRect(size.width() - 6, size.height() - 6, 6, 6));
      // Every pixel belongs to exactly one frame piece or to the content.
      std::vector<int> cover(static_cast<std::size_t>(size.width() * size.height()), 0);
      // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
      // Pixels are counted row by row, so a rectangle must lie within the window for its index to
      // be valid.
      auto paint = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
          for (int x = r.left(); x <= r.right(); ++x)
            ++cover[static_cast<std::size_t>(y * size.width() + x)];
      };
      // The three buttons lie on top of the caption strip and would count its pixels twice.
      // Skipping them by range relies on Minimise, Maximise and Close being neighbours in the
      // enum.
      for (int i = 0; i < SkinPictures::kPieces; ++i)
        if (i < SkinPictures::Minimise || i > SkinPictures::Close) paint(frame.pieces[i]);
      paint(frame.content);
      // A count of 0 is a gap and 2 or more an overlap; either fails.
      const bool once = std::all_of(cover.begin(), cover.end(), [](int n) { return n == 1; });
      EXPECT_TRUE(once);
      for (SkinPictures::Piece button :
           {SkinPictures::Minimise, SkinPictures::Maximise, SkinPictures::Close})
        EXPECT_TRUE(frame.pieces[SkinPictures::CaptionStrip].contains(frame.pieces[button]));
    }
  }
}

struct SkinPreviewTest : PublishFixture, ::testing::Test {};

TEST_F(SkinPreviewTest, TheSettingsDialogPreviewsTheChosenSkin) {
  open(threeChapters());
  publish::BookSettingsDialog dialog(*session);
  dialog.load();
  auto* preview = dialog.findChild<QLabel*>(QStringLiteral("skinPreview"));
  QList<QImage> shown;
  for (int skin = 1; skin <= SkinPictures::kSkins; ++skin) {
    dialog.findChild<QRadioButton*>(QStringLiteral("skin%1").arg(skin))->click();
    // isHidden rather than isVisible: the dialog is never shown, so a child would not count as
    // visible even when it is not hidden.
    EXPECT_FALSE(preview->isHidden());
    const QImage image = preview->pixmap().toImage();
    EXPECT_EQ(image.size(), preview->size());
    EXPECT_EQ(image, SkinPictures::preview(skin, preview->size()).toImage());
    // Compares pixels, so two skins with the same preview would fail here.
    EXPECT_FALSE(shown.contains(image));
    shown << image;
  }
  // Button 0 stands for no skin, which leaves nothing to preview.
  dialog.findChild<QRadioButton*>(QStringLiteral("skin0"))->click();
  EXPECT_TRUE(preview->isHidden());
}

}  // namespace
}  // namespace mzws::test
