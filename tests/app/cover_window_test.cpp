#include <gtest/gtest.h>

#include <QPointer>
#include <cstdlib>

#include "app/floating_window.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "publish/cover_screen.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;

struct CoverWindowTest : AppFixture, ::testing::Test {
  app::FloatingWindow floating;
  std::unique_ptr<app::MainWindow> window = std::make_unique<app::MainWindow>(*session, floating);

  void TearDown() override {
    if (publish::CoverScreen* left = publish::CoverScreen::current()) delete left;
  }
  // Gives the book a cover as an author's script would.
  void setCover(const fs::path& book, const std::string& settings) {
    const std::string command =
        mwsProgram().string() + " set '" + book.string() + "' " + settings + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
};

TEST_F(CoverWindowTest, TheCoverShowsFirstAndHandsOverToTheWindow) {
  const fs::path book = threeChapters();
  setCover(book, "cover=text 'cover-text=欢迎' cover-delays=0,0");
  ASSERT_TRUE(window->startUp({QString::fromStdString(book.string())}));
  QPointer<publish::CoverScreen> cover = publish::CoverScreen::current();
  ASSERT_TRUE(cover);
  EXPECT_FALSE(cover->isPreview());
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(floating.isVisible());
  EXPECT_TRUE(shown.isEmpty()) << "the entry loads after the cover, not behind it";

  ASSERT_TRUE(waitUntil([&] { return cover.isNull(); }, 8000));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(floating.isVisible());
  EXPECT_EQ(shown, QList<int>{0});
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(CoverWindowTest, ABookWithoutACoverShowsTheWindowAtOnce) {
  ASSERT_TRUE(window->startUp({QString::fromStdString(threeChapters().string())}));
  EXPECT_EQ(publish::CoverScreen::current(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(shown, QList<int>{0});
}

}  // namespace
}  // namespace mzws::test
