#include "platform/web_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/temp_dir.h"
#include "support/web_clicks.h"
#include "text/cp936.h"

namespace mzws::platform {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;

QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
std::string cp936(const char* utf8) { return text::utf8ToCp936(utf8).bytes; }
QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }
QString fileAddress(const fs::path& p) { return QStringLiteral("file://") + qpath(p); }

// Waits for the value a continuation hands over; empty when it never comes.
template <typename T, typename Call>
std::optional<T> awaitResult(Call call) {
  auto out = std::make_shared<std::optional<T>>();
  call([out](T value) { *out = std::move(value); });
  (void)QTest::qWaitFor([&] { return out->has_value(); }, kWaitMs);
  return *out;
}

// Records every completed document and waits for a given address to complete.
class Completions {
 public:
  explicit Completions(WebView& view) : spy_(&view, &WebView::documentComplete) {}

  // True once the address has completed (with its ok flag in *ok).
  bool waitFor(const QString& address, bool* ok = nullptr) {
    for (;;) {
      for (; seen_ < spy_.size(); ++seen_) {
        if (spy_.at(seen_).at(0).toString() == address) {
          if (ok) *ok = spy_.at(seen_).at(1).toBool();
          ++seen_;
          return true;
        }
      }
      if (!spy_.wait(kWaitMs)) return false;
    }
  }
  QStringList addresses() const {
    QStringList out;
    for (const auto& args : spy_) out << args.at(0).toString();
    return out;
  }

 private:
  QSignalSpy spy_;
  qsizetype seen_ = 0;
};

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(MZWS_TEST_DATA) / "web", dir_.path(), fs::copy_options::recursive);
    view_.setServedFolder(qpath(dir_.path()));
    view_.resize(800, 600);
    view_.show();
  }

  // Opens a file of the fixture folder and waits until it has completed.
  void open(const char* name) {
    Completions done(view_);
    ASSERT_TRUE(view_.navigate(qpath(dir_ / name)));
    ASSERT_TRUE(done.waitFor(fileAddress(dir_ / name)));
  }
  QVariant script(const QString& js) {
    return awaitResult<QVariant>([&](auto cb) { view_.runScript(js, cb); }).value_or(QVariant());
  }
  QString bodyText() {
    return awaitResult<QString>([&](auto cb) { view_.bodyText(cb); }).value_or(QString());
  }
  QList<WebElement> read(WebView::Collection c, const QStringList& names) {
    return awaitResult<QList<WebElement>>([&](auto cb) { view_.readCollection(c, names, cb); })
        .value_or(QList<WebElement>());
  }
  bool save() {
    return awaitResult<bool>([&](auto cb) { view_.save(cb); }).value_or(false);
  }
  void click(const char* id) { test::clickElement(view_, QLatin1String(id)); }

  TempDir dir_;
  WebView view_;
};

TEST_F(WebViewTest, CompletesFilePagesAndTheBlankPageByAddress) {
  Completions done(view_);
  ASSERT_TRUE(view_.navigate(qpath(dir_ / "page.htm")));
  EXPECT_TRUE(view_.busy());
  bool ok = false;
  ASSERT_TRUE(done.waitFor(fileAddress(dir_ / "page.htm"), &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(view_.location(), fileAddress(dir_ / "page.htm"));
  EXPECT_FALSE(view_.busy());

  // The blank page twice in a row, as leaving an empty pane through it does.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(view_.navigate(QStringLiteral("about:blank")));
    ASSERT_TRUE(done.waitFor(QStringLiteral("about:blank"), &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(view_.location(), QStringLiteral("about:blank"));
    EXPECT_FALSE(view_.busy());
  }

  // A missing file completes too, as a failure, so that a caller waiting on it moves on.
  ASSERT_TRUE(view_.navigate(qpath(dir_ / "missing.htm")));
  ASSERT_TRUE(done.waitFor(fileAddress(dir_ / "missing.htm"), &ok));
  EXPECT_FALSE(ok);
}

TEST_F(WebViewTest, TheLastOfTwoNavigationsInOneTurnCompletes) {
  open("page.htm");
  Completions done(view_);
  ASSERT_TRUE(view_.navigate(qpath(dir_ / "second.htm")));
  ASSERT_TRUE(view_.navigate(QStringLiteral("about:blank")));
  ASSERT_TRUE(done.waitFor(QStringLiteral("about:blank")));
  EXPECT_EQ(view_.location(), QStringLiteral("about:blank"));
}

TEST_F(WebViewTest, BeforeNavigateCanCancelTheProgramsOwnNavigation) {
  open("page.htm");
  QStringList asked;
  QObject::connect(&view_, &WebView::beforeNavigate, [&](const QString& address, bool& cancel) {
    asked << address;
    cancel = address.contains(QStringLiteral("second"));
  });
  EXPECT_FALSE(view_.navigate(qpath(dir_ / "second.htm")));
  EXPECT_FALSE(view_.busy());
  Completions done(view_);
  EXPECT_TRUE(view_.navigate(QStringLiteral("about:blank")));
  ASSERT_TRUE(done.waitFor(QStringLiteral("about:blank")));
  EXPECT_EQ(asked, QStringList({fileAddress(dir_ / "second.htm"), QStringLiteral("about:blank")}));
}

TEST_F(WebViewTest, BodyTextIsDecodedFromTheDeclaredOrTheDefaultCharset) {
  open("page.htm");
  EXPECT_TRUE(bodyText().contains(qs("墨舟文书示例网页：春眠不觉晓")));
  // second.htm declares no charset; it is read as code page 936.
  open("second.htm");
  EXPECT_TRUE(bodyText().contains(qs("第二页没有声明字符集。")));
}

struct AttributeCase {
  WebView::Collection collection;
  int index;
  const char* tag;
  const char* name;
  const char* value;     // as written in the page
  const char* resolved;  // relative to the fixture folder; "" when not an address
};

TEST_F(WebViewTest, CollectionsGiveTagsAndAttributes) {
  using C = WebView::Collection;
  const AttributeCase cases[] = {
      {C::Images, 0, "IMG", "SRC", "page.files/red.png", "page.files/red.png"},
      {C::Images, 0, "IMG", "width", "16", ""},
      {C::Images, 1, "IMG", "src", "page.files/green.gif", "page.files/green.gif"},
      {C::Images, 1, "IMG", "height", "8", ""},
      {C::Objects, 0, "OBJECT", "MOVIE", "page.files/film.swf", "page.files/film.swf"},
      {C::Objects, 0, "OBJECT", "width", "40", ""},
      {C::Links, 0, "A", "HREF", "http:ml-第一章 标题", nullptr},
      {C::Links, 1, "A", "href", "http:zs-注释一", nullptr},
      {C::Links, 2, "A", "HREF", "second.htm", "second.htm"},
  };
  open("page.htm");
  const int counts[] = {2, 1, 4};
  for (int c = 0; c < 3; ++c) {
    auto n = awaitResult<int>(
        [&](auto cb) { view_.collectionCount(static_cast<WebView::Collection>(c), cb); });
    EXPECT_EQ(n, counts[c]) << "collection " << c;
  }
  for (const AttributeCase& k : cases) {
    SCOPED_TRACE(k.name);
    QList<WebElement> all = read(k.collection, {QString::fromLatin1(k.name)});
    ASSERT_GT(all.size(), k.index);
    const WebElement& e = all[k.index];
    EXPECT_EQ(e.tagName, QLatin1String(k.tag));
    EXPECT_TRUE(e.hasAttribute(QString::fromLatin1(k.name).toUpper()));
    EXPECT_EQ(e.attribute(QString::fromLatin1(k.name)), qs(k.value));
    if (k.resolved && *k.resolved) {
      EXPECT_EQ(e.url(QString::fromLatin1(k.name)), fileAddress(dir_ / k.resolved));
    }
  }
  EXPECT_FALSE(read(C::Images, {QStringLiteral("title")})[0].hasAttribute(QStringLiteral("title")));
}

TEST_F(WebViewTest, AttributesAreSetAndSavedWithThePage) {
  using C = WebView::Collection;
  open("page.htm");
  auto set = [&](C c, int i, const char* name, const QString& value) {
    return awaitResult<bool>(
               [&](auto cb) { view_.setAttribute(c, i, QString::fromLatin1(name), value, cb); })
        .value_or(false);
  };
  EXPECT_TRUE(set(C::Images, 1, "SRC", qs("page.files/新图.gif")));
  EXPECT_TRUE(set(C::Objects, 0, "MOVIE", QStringLiteral("page.files/other.swf")));
  EXPECT_TRUE(set(C::Links, 2, "HREF", QStringLiteral("page.files/third.htm")));
  EXPECT_FALSE(set(C::Images, 5, "SRC", QStringLiteral("x.gif")));

  QList<WebElement> images = read(C::Images, {QStringLiteral("src")});
  ASSERT_EQ(images.size(), 2);
  EXPECT_EQ(images[1].attribute(QStringLiteral("SRC")), qs("page.files/新图.gif"));
  EXPECT_EQ(images[1].url(QStringLiteral("SRC")), fileAddress(dir_ / "page.files/新图.gif"));
  EXPECT_EQ(read(C::Objects, {QStringLiteral("movie")})[0].attribute(QStringLiteral("movie")),
            QStringLiteral("page.files/other.swf"));

  ASSERT_TRUE(save());
  std::string bytes = test::readFile(dir_ / "page.htm");
  EXPECT_NE(bytes.find(cp936("src=\"page.files/新图.gif\"")), std::string::npos);
  EXPECT_NE(bytes.find("<param name=\"movie\" value=\"page.files/other.swf\">"), std::string::npos);
  EXPECT_NE(bytes.find("href=\"page.files/third.htm\""), std::string::npos);
}

TEST_F(WebViewTest, EditedPageIsSavedInItsOwnCharsetAndReloads) {
  open("page.htm");
  view_.setDesignMode(true);
  EXPECT_TRUE(view_.designMode());
  EXPECT_EQ(script(QStringLiteral("document.designMode")).toString(), QStringLiteral("on"));

  // Type at the end of the first paragraph, then add a character code page 936 lacks.
  ASSERT_TRUE(test::typeAtEnd(view_, QStringLiteral("intro"), qs("新增")));
  (void)QTest::qWaitFor([&] { return bodyText().contains(qs("新增")); }, kWaitMs);
  script(QStringLiteral("document.execCommand('insertText', false, '\\u{1F600}')"));
  ASSERT_TRUE(bodyText().contains(qs("啼鸟。新增\U0001F600")));

  ASSERT_TRUE(save());
  std::string bytes = test::readFile(dir_ / "page.htm");
  EXPECT_TRUE(text::isValidCp936(bytes));
  EXPECT_EQ(bytes.rfind("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                        "\"http://www.w3.org/TR/html4/loose.dtd\">",
                        0),
            0u);
  EXPECT_NE(bytes.find("charset=gb2312"), std::string::npos);
  EXPECT_NE(bytes.find(cp936("啼鸟。新增&#128512;</p>")), std::string::npos);

  open("page.htm");
  EXPECT_FALSE(view_.designMode());
  EXPECT_TRUE(bodyText().contains(qs("春眠不觉晓，处处闻啼鸟。新增\U0001F600")));
}

TEST_F(WebViewTest, AnEditedPageKeepsItsOwnBytesApartFromTheEdit) {
  // Written as by hand: capital tags, unquoted values, CR LF, a comment before the page.
  struct Case {
    const char* name;
    std::string page;
    std::string typedAfter;  // where the typed text lands, as the file has it
    std::string typed;       // the typed text as the file must have it
  } cases[] = {
      {"gb.htm",
       cp936("<!-- 手写 -->\r\n<HTML>\r\n<HEAD>\r\n"
             "<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">\r\n"
             "<TITLE>旧网页</TITLE>\r\n</HEAD>\r\n<BODY bgColor=#ffffff>\r\n"
             "<P id=intro align=center>春眠不觉晓</P>\r\n<P>处处闻啼鸟<BR>夜来风雨声</P>\r\n"
             "</BODY>\r\n</HTML>\r\n"),
       cp936("春眠不觉晓"), cp936("新增")},
      {"utf8.htm",
       "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=utf-8>\r\n"
       "<title>\xE6\x96\xB0</title>\r\n</head>\r\n<body>\r\n"
       "<p id=intro class='a b'>\xE6\x98\xA5\xE7\x9C\xA0</p>\r\n<p>second<br>line</p>\r\n"
       "</body>\r\n</html>\r\n",
       "\xE6\x98\xA5\xE7\x9C\xA0", "\xE6\x96\xB0\xE5\xA2\x9E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFile(dir_ / c.name, c.page);
    open(c.name);
    view_.setDesignMode(true);
    ASSERT_TRUE(test::typeAtEnd(view_, QStringLiteral("intro"), qs("新增")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodyText().contains(qs("新增")); }, kWaitMs));
    ASSERT_TRUE(save());
    std::string expected = c.page;
    expected.insert(expected.find(c.typedAfter) + c.typedAfter.size(), c.typed);
    EXPECT_EQ(test::readFile(dir_ / c.name), expected);
  }
}

TEST_F(WebViewTest, APageWithoutEditsIsNotWrittenOverItsFile) {
  open("page.htm");
  // The page's file is rewritten meanwhile (as the source editor does); the shown copy has no
  // edits of its own to put over it.
  test::writeFile(dir_ / "page.htm", "<html><body>newer</body></html>");
  ASSERT_TRUE(save());
  EXPECT_EQ(test::readFile(dir_ / "page.htm"), "<html><body>newer</body></html>");
}

TEST_F(WebViewTest, SaveFollowedAtOnceByNavigationWritesThePageFirst) {
  open("page.htm");
  view_.setDesignMode(true);
  script(QStringLiteral("document.getElementById('intro').textContent = '改过了'"));
  Completions done(view_);
  std::optional<bool> saved;
  view_.save([&](bool ok) { saved = ok; });
  ASSERT_TRUE(view_.navigate(QStringLiteral("about:blank")));
  EXPECT_TRUE(view_.busy());
  ASSERT_TRUE(done.waitFor(QStringLiteral("about:blank")));
  ASSERT_EQ(saved, true);
  EXPECT_NE(test::readFile(dir_ / "page.htm").find(cp936("<p id=\"intro\">改过了</p>")),
            std::string::npos);
}

TEST_F(WebViewTest, SaveAsWritesAnotherFileAndLeavesTheOriginal) {
  open("page.htm");
  const std::string original = test::readFile(dir_ / "page.htm");
  script(QStringLiteral("document.getElementById('intro').textContent = '另存'"));

  auto saveAs = [&](const char* name) {
    return awaitResult<bool>([&](auto cb) { view_.saveAs(qpath(dir_ / name), cb); })
        .value_or(false);
  };
  ASSERT_TRUE(saveAs("copy.htm"));
  std::string copy = test::readFile(dir_ / "copy.htm");
  EXPECT_NE(copy.find(cp936("<p id=\"intro\">另存</p>")), std::string::npos);
  EXPECT_TRUE(text::isValidCp936(copy));
  EXPECT_EQ(test::readFile(dir_ / "page.htm"), original);

  ASSERT_TRUE(saveAs("copy.mht"));
  EXPECT_NE(test::readFile(dir_ / "copy.mht").find("multipart/related"), std::string::npos);
}

TEST_F(WebViewTest, SaveRefusesWhatIsNotALocalPage) {
  Completions done(view_);
  ASSERT_TRUE(view_.navigate(QStringLiteral("about:blank")));
  ASSERT_TRUE(done.waitFor(QStringLiteral("about:blank")));
  EXPECT_FALSE(save());
  open("page.files/red.png");
  EXPECT_FALSE(save());
}

TEST_F(WebViewTest, TextSizesZoomThePageAndStayForLaterPages) {
  open("page.htm");
  EXPECT_EQ(view_.textSize(), 2);
  for (int level = 0; level < WebView::kTextSizes; ++level) {
    view_.setTextSize(level);
    EXPECT_EQ(view_.textSize(), level);
    const double want = WebView::zoomFactor(level);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return qAbs(script(QStringLiteral("devicePixelRatio")).toDouble() - want) < 0.01; },
        kWaitMs))
        << "level " << level;
  }
  view_.setTextSize(9);
  EXPECT_EQ(view_.textSize(), 4);
  open("second.htm");
  EXPECT_NEAR(script(QStringLiteral("devicePixelRatio")).toDouble(), 1.5, 0.01);
  view_.setTextSize(-3);
  EXPECT_EQ(view_.textSize(), 0);
}

TEST_F(WebViewTest, FindCountsMatchesBothWaysAndHonoursCase) {
  open("page.htm");
  using Found = std::pair<int, int>;
  auto find = [&](const QString& text, int flags) {
    return awaitResult<Found>([&](auto cb) {
             view_.find(text, flags, [cb](int n, int active) { cb(Found(n, active)); });
           })
        .value_or(Found(-1, -1));
  };
  EXPECT_EQ(find(qs("风雨"), WebView::FindForward), Found(2, 1));
  EXPECT_EQ(find(qs("风雨"), WebView::FindForward), Found(2, 2));
  EXPECT_EQ(find(qs("风雨"), WebView::FindBackward), Found(2, 1));
  EXPECT_EQ(find(QStringLiteral("boat"), WebView::FindForward).first, 2);
  EXPECT_EQ(find(QStringLiteral("boat"), WebView::FindCaseSensitive).first, 1);
  EXPECT_EQ(find(qs("不存在"), WebView::FindForward).first, 0);
}

TEST_F(WebViewTest, CopyPutsTheSelectionOnTheClipboard) {
  open("page.htm");
  QApplication::clipboard()->clear();
  QSignalSpy changed(QApplication::clipboard(), &QClipboard::dataChanged);
  view_.selectAll();
  view_.copy();
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return QApplication::clipboard()->text().contains(qs("春眠不觉晓")); }, kWaitMs));
}

TEST_F(WebViewTest, ARightClickAsksForTheProgramsMenuAndTheEnginesNeverShows) {
  open("page.htm");
  QSignalSpy asked(&view_, &WebView::contextMenuRequested);
  const QPoint at = test::centreOf(view_, QStringLiteral("intro"));
  ASSERT_FALSE(at.isNull());
  QTest::mouseClick(test::mouseTarget(view_), Qt::RightButton, {}, at);
  ASSERT_TRUE(asked.wait(kWaitMs));
  EXPECT_EQ(asked.at(0).at(0).toPoint(), view_.mapToGlobal(at));
  test::waitMs(200);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QMenu*>(w) && w->isVisible()) << "a menu of the engine shows";
}

TEST_F(WebViewTest, TheEnginesErrorPagesAreInChinese) {
  Completions done(view_);
  ASSERT_TRUE(view_.navigate(qpath(dir_ / "missing.htm")));
  bool ok = true;
  ASSERT_TRUE(done.waitFor(fileAddress(dir_ / "missing.htm"), &ok));
  EXPECT_FALSE(ok);
  QString body;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(body = bodyText()).trimmed().isEmpty(); }, kWaitMs));
  // Only the error's code is in Latin letters.
  EXPECT_TRUE(body.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
      << body.toStdString();
  EXPECT_FALSE(body.remove(QRegularExpression(QStringLiteral("ERR_[A-Z_]+")))
                   .contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
      << body.toStdString();
}

struct LinkCase {
  const char* id;
  const char* address;  // a file of the fixture when it starts with '/'
};

TEST_F(WebViewTest, ClickedLinksReachBeforeNavigateAsWritten) {
  const LinkCase cases[] = {
      {"chapter", "http:ml-第一章 标题"},
      {"note", "http:zs-注释一"},
      {"second", "/second.htm"},
  };
  open("page.htm");
  QStringList asked;
  QObject::connect(&view_, &WebView::beforeNavigate, [&](const QString& address, bool& cancel) {
    asked << address;
    cancel = true;
  });
  QStringList want;
  for (const LinkCase& k : cases) {
    want << (k.address[0] == '/' ? fileAddress(dir_ / (k.address + 1)) : qs(k.address));
    click(k.id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.size() == want.size(); }, kWaitMs)) << k.id;
  }
  EXPECT_EQ(asked, want);
  EXPECT_EQ(view_.location(), fileAddress(dir_ / "page.htm"));
}

TEST_F(WebViewTest, ALinkInAFrameReachesBeforeNavigateAsWritten) {
  open("frames.htm");
  QStringList asked;
  QObject::connect(&view_, &WebView::beforeNavigate, [&](const QString& address, bool& cancel) {
    asked << address;
    cancel = true;
  });
  // The frame may still be loading after the page has completed.
  QVariantList at;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        at = script(QStringLiteral(
                        "(function(){var f=document.getElementById('frame');"
                        "var a=f.contentDocument && f.contentDocument.getElementById('inner');"
                        "if(!a) return null; var o=f.getBoundingClientRect(),"
                        "b=a.getBoundingClientRect();"
                        "return [o.left+f.clientLeft+b.left+b.width/2,"
                        "o.top+f.clientTop+b.top+b.height/2];})()"))
                 .toList();
        return at.size() == 2;
      },
      kWaitMs));
  QTest::mouseClick(test::mouseTarget(view_), Qt::LeftButton, {},
                    QPoint(at[0].toInt(), at[1].toInt()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, kWaitMs));
  EXPECT_EQ(asked, QStringList{qs("http:ml-框架 里的标题")});
}

TEST_F(WebViewTest, ALinkLetGoIsFollowed) {
  open("page.htm");
  QStringList asked;
  QObject::connect(&view_, &WebView::beforeNavigate,
                   [&](const QString& address, bool&) { asked << address; });
  Completions done(view_);
  click("second");
  ASSERT_TRUE(done.waitFor(fileAddress(dir_ / "second.htm")));
  EXPECT_EQ(asked, QStringList{fileAddress(dir_ / "second.htm")});
  EXPECT_EQ(done.addresses(), QStringList{fileAddress(dir_ / "second.htm")});
}

TEST_F(WebViewTest, ALinkToANewWindowIsReportedNotOpened) {
  open("page.htm");
  QSignalSpy windows(&view_, &WebView::newWindowRequested);
  click("blank");
  ASSERT_TRUE(windows.wait(kWaitMs));
  EXPECT_EQ(windows.at(0).at(0).toString(), fileAddress(dir_ / "second.htm"));
  EXPECT_EQ(view_.location(), fileAddress(dir_ / "page.htm"));
}

TEST_F(WebViewTest, LinksAreNotFollowedInDesignMode) {
  open("page.htm");
  view_.setDesignMode(true);
  QStringList asked;
  QObject::connect(&view_, &WebView::beforeNavigate,
                   [&](const QString& address, bool&) { asked << address; });
  click("chapter");
  click("second");
  // A navigation requested afterwards is the first thing beforeNavigate hears.
  Completions done(view_);
  view_.navigate(QStringLiteral("about:blank"));
  ASSERT_TRUE(done.waitFor(QStringLiteral("about:blank")));
  EXPECT_EQ(asked, QStringList{QStringLiteral("about:blank")});
}

TEST_F(WebViewTest, PdfShowsInTheViewWithoutADownload) {
  const fs::path pdf = dir_ / "doc.pdf";
  {
    QPdfWriter writer(qpath(pdf));
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 200), QStringLiteral("PDF page"));
  }
  QSignalSpy downloads(&view_, &WebView::downloadRequested);
  Completions done(view_);
  ASSERT_TRUE(view_.navigate(qpath(pdf)));
  bool ok = false;
  ASSERT_TRUE(done.waitFor(fileAddress(pdf), &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(view_.location(), fileAddress(pdf));
  EXPECT_EQ(downloads.size(), 0);
  // The engine's viewer holds the document.
  EXPECT_EQ(script(QStringLiteral("document.contentType + ' ' + "
                                  "!!document.querySelector('embed[type=\"application/pdf\"]')"))
                .toString(),
            QStringLiteral("application/pdf true"));
  // And draws it: the white of the page shows once the viewer has all it needs. Taking the
  // picture is slow, so it is taken now and then.
  auto pageIsWhite = [&] {
    const QImage shot = view_.grab().toImage().convertToFormat(QImage::Format_RGB32);
    qsizetype white = 0;
    for (int y = 0; y < shot.height(); y += 4)
      for (int x = 0; x < shot.width(); x += 4) white += shot.pixel(x, y) == 0xFFFFFFFF;
    return white * 16 > shot.width() * shot.height() / 10;
  };
  bool drawn = false;
  for (int i = 0; i < kWaitMs / 250 && !drawn; ++i) {
    QTest::qWait(250);
    drawn = pageIsWhite();
  }
  EXPECT_TRUE(drawn);
}

class WebViewPrint : public WebViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebViewPrint, PrintsThePageAsPdf) {
  open("page.htm");
  const fs::path out = dir_ / "printed.pdf";
  QPrinter printer(QPrinter::HighResolution);
  std::optional<bool> ok;
  if (GetParam()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(qpath(out));
    ok = awaitResult<bool>([&](auto cb) { view_.print(&printer, cb); });
  } else {
    ok = awaitResult<bool>([&](auto cb) { view_.printToPdf(qpath(out), cb); });
  }
  ASSERT_EQ(ok, true);
  QPdfDocument doc;
  ASSERT_EQ(doc.load(qpath(out)), QPdfDocument::Error::None);
  ASSERT_GE(doc.pageCount(), 1);
  // A printer gets the pages as pictures; only the PDF route keeps the text.
  if (!GetParam()) {
    EXPECT_TRUE(doc.getAllText(0).text().contains(qs("春眠不觉晓")));
  }
}

INSTANTIATE_TEST_SUITE_P(PrinterOrFile, WebViewPrint, ::testing::Bool());

TEST_F(WebViewTest, EachViewHasItsOwnPrivateProfile) {
  WebView other;
  EXPECT_TRUE(view_.profile()->isOffTheRecord());
  EXPECT_NE(view_.profile(), other.profile());
  QWebEngineProfile shared;
  {
    WebView a(&shared, nullptr);
    EXPECT_EQ(a.profile(), &shared);
  }
  open("page.htm");
  view_.clearBrowsingData();
  open("second.htm");
}

}  // namespace
}  // namespace mzws::platform
