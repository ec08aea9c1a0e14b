#include "app/book_look.h"

#include <gtest/gtest.h>

#include "app/book_opener.h"
#include "app_fixture.h"
#include "store/book_reader.h"
#include "store/exe_slots.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using app::BookLook;
using store::OpenMode;

struct LookTest : AppFixture, ::testing::Test {
  BookLook lookOf(const fs::path& path, const QSize& screen = {1280, 1024}) {
    store::BookReader::open(session->book(), store::locateBook(path));
    const QString title = BookLook::titleFor(session->book(), BookLook::productTitle());
    return BookLook::forBook(session->book(), title, screen);
  }
  static BookSpec oneEntry() {
    BookSpec spec;
    spec.entries = {{"序", "文字"}};
    return spec;
  }
};

TEST_F(LookTest, CaptionFollowsTheOpenMode) {
  struct Case {
    const char* file;
    OpenMode mode;
    const char* browseTitle;
    bool executable;
    QString caption;
  };
  const Case cases[] = {
      {"普通.mws", OpenMode::Normal, "", false, {}},  // title + "-" + path
      {"只读.本.mws", OpenMode::ReadOnly, "", false, QStringLiteral("只读.本")},
      {"浏览.mws", OpenMode::Browse, "我的书", false, QStringLiteral("浏览")},
      {"reader", OpenMode::Normal, "", true, QStringLiteral("墨舟文书-无标题")},
      {"browser.exe", OpenMode::Browse, "书名", true, QStringLiteral("browser")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    BookSpec spec = oneEntry();
    spec.mode = c.mode;
    spec.browseTitle = c.browseTitle;
    const fs::path path =
        c.executable ? executableBook(c.file, spec, store::kBookSlot) : writeBook(c.file, spec);
    const BookLook look = lookOf(path);
    const QString expected =
        c.caption.isEmpty() ? QStringLiteral("墨舟文书-") + QString::fromStdString(path.string())
                            : c.caption;
    EXPECT_EQ(look.caption, expected);
    EXPECT_EQ(look.editorReadOnly, c.mode != OpenMode::Normal);
    EXPECT_EQ(
        BookLook::titleFor(session->book(), QStringLiteral("软件")),
        c.mode == OpenMode::Browse ? QString::fromUtf8(c.browseTitle) : QStringLiteral("软件"));
    // A browse-mode book of one entry has nowhere to go.
    EXPECT_EQ(look.navigationHidden, c.mode == OpenMode::Browse);
  }
}

TEST_F(LookTest, CaptionTextAndNoticeLineFromTheBook) {
  struct Case {
    const char* caption;
    QString windowCaption;
    QString notice;
  };
  const Case cases[] = {
      {"古文观止!end!本书仅供学习", QStringLiteral("古文观止"), QStringLiteral("本书仅供学习")},
      {"古文观止", QStringLiteral("古文观止"), {}},
      {"!end!只有提示", {}, QStringLiteral("只有提示")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    BookSpec spec = oneEntry();
    spec.caption = c.caption;
    const BookLook look = lookOf(writeBook("caption.mws", spec));
    EXPECT_EQ(look.caption, c.windowCaption);
    EXPECT_EQ(look.noticeLine, c.notice);
  }
}

TEST_F(LookTest, ColoursAreWindowsColourValues) {
  BookSpec spec = oneEntry();
  spec.editorColour = 0x00A0D0F0;  // 0x00BBGGRR
  spec.catalogColour = 0x00FFFFFF;
  BookLook look = lookOf(writeBook("colours.mws", spec));
  EXPECT_EQ(look.editorBackground, QColor(0xF0, 0xD0, 0xA0));
  EXPECT_EQ(look.catalogBackground, QColor(Qt::white));

  EXPECT_FALSE(BookLook::fromWindowsColour(0).isValid());
  EXPECT_FALSE(BookLook::fromWindowsColour(static_cast<std::int32_t>(0x80000005)).isValid());
  EXPECT_EQ(BookLook::fromWindowsColour(0x000000FF), QColor(255, 0, 0));
}

TEST_F(LookTest, StoredWindowIsFittedToTheScreen) {
  const QSize screen(1024, 768);
  struct Case {
    std::array<int, 4> stored;
    std::optional<QRect> expected;
  };
  const Case cases[] = {
      {{10, 20, 800, 600}, QRect(10, 20, 800, 600)},
      {{-30, -5, 800, 600}, QRect(0, 0, 800, 600)},
      {{100, 50, 2000, 2000}, QRect(100, 50, 1024 - 100 - 2, 768 - 50 - 25)},
      {{0, 0, 0, 0}, std::nullopt},
      {{2000, 0, 500, 500}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto fitted =
        BookLook::fitWindow(c.stored[0], c.stored[1], c.stored[2], c.stored[3], screen);
    EXPECT_EQ(fitted, c.expected) << c.stored[0] << "," << c.stored[1];
  }
  BookSpec spec = oneEntry();
  spec.window = {-30, 40, 3000, 500};
  const BookLook look = lookOf(writeBook("window.mws", spec), screen);
  EXPECT_EQ(look.geometry, QRect(0, 40, 1022, 500));
}

TEST(BookLookLinks, OnlyWebAndMailAddressesOfTheTwoPartsAreKept) {
  struct Case {
    QString text;
    QStringList links;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"http://a.example/", {"http://a.example/"}},
      {"www.a.example;;;https://b.example/x", {"http://www.a.example", "https://b.example/x"}},
      {"file:///etc/passwd;;;mailto:me@a.example", {"mailto:me@a.example"}},
      {"/usr/bin/xterm", {}},
      {"http://a.example;;;http://b.example;;;http://c.example", {"http://a.example"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::BookLook::linksOf(c.text), c.links) << c.text.toStdString();
}

TEST_F(LookTest, OpenerAppliesTheLookOfTheOpenedBook) {
  app::BookOpener opener(*session);
  QList<BookLook> looks;
  QObject::connect(&opener, &app::BookOpener::lookChanged,
                   [&](const BookLook& look) { looks << look; });
  BookSpec spec = oneEntry();
  spec.mode = OpenMode::Browse;
  spec.browseTitle = "唐诗";
  spec.entries = {{"一", "1"}, {"二", "2"}};
  opener.openFile(writeBook("唐诗.mws", spec), false);
  ASSERT_EQ(looks.size(), 1);
  EXPECT_EQ(looks[0].caption, QStringLiteral("唐诗"));
  EXPECT_FALSE(looks[0].navigationHidden);
  EXPECT_FALSE(looks[0].floatingWindowShown);
  EXPECT_EQ(opener.title(), QStringLiteral("唐诗"));
  opener.showNewBook();
  EXPECT_EQ(looks.last().caption, QStringLiteral("墨舟文书-无标题"));
}

}  // namespace
}  // namespace mzws::test
