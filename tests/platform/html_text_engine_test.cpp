// The text our HTML reader takes from a page against what the web engine shows of its body.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>
#include <optional>

#include "platform/web_view.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"
#include "text/cp936.h"
#include "text/html_text.h"

namespace mzws::platform {
namespace {

constexpr int kWaitMs = 20000;

struct PageCase {
  const char* name;
  std::string bytes;  // the page file as written
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

std::string utf8Page(const std::string& body) {
  return "<html><head><meta charset=\"utf-8\"><title>标题不算</title></head><body>" + body +
         "</body></html>";
}

// The page as the program's own pages are written: code page 936, declared in http-equiv.
std::string gbPage(const char* utf8Body) {
  return "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=gb2312\">\r\n<title>New Page 1</title>\r\n</head>\r\n<body>\r\n" +
         text::cp936(utf8Body) + "\r\n</body>\r\n</html>\r\n";
}

class HtmlTextEngineTest : public ::testing::TestWithParam<PageCase> {
 protected:
  // One view for every page: a page loads faster than a view starts.
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    view_ = new WebView;
    view_->setServedFolder(QString::fromStdString(dir_->path().string()));
    view_->resize(800, 600);
    view_->show();
  }
  static void TearDownTestSuite() {
    delete view_;
    delete dir_;
  }
  // The engine's text of the page's body.
  static std::optional<QString> engineText(const std::string& name, const std::string& bytes) {
    const auto file = *dir_ / (name + ".htm");
    test::writeFile(file, bytes);
    QSignalSpy done(view_, &WebView::documentComplete);
    const QString path = QString::fromStdString(file.string());
    if (!view_->navigate(path)) return std::nullopt;
    const QString address = QStringLiteral("file://") + path;
    auto completed = [&] {
      for (const auto& args : done)
        if (args.at(0).toString() == address) return true;
      return false;
    };
    while (!completed())
      if (!done.wait(kWaitMs)) return std::nullopt;
    auto text = std::make_shared<std::optional<QString>>();
    view_->bodyText([text](const QString& t) { *text = t; });
    test::waitUntil([&] { return text->has_value(); }, kWaitMs);
    return *text;
  }

  static inline test::TempDir* dir_ = nullptr;
  static inline WebView* view_ = nullptr;
};

TEST_P(HtmlTextEngineTest, OurTextIsTheEnginesUpToWhiteSpace) {
  const std::optional<QString> engine = engineText(GetParam().name, GetParam().bytes);
  ASSERT_TRUE(engine.has_value());
  const QString ours = QString::fromStdString(text::htmlText(GetParam().bytes));
  EXPECT_EQ(ours.simplified().toStdString(), engine->simplified().toStdString());
  EXPECT_FALSE(engine->trimmed().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlTextEngineTest,
    ::testing::Values(
        PageCase{"Blocks", utf8Page("<p>一</p><p>二</p>三<div>四</div>五<br>六<h2>七</h2>八<hr>九"
                                    "<blockquote>十</blockquote><center>c</center>d")},
        PageCase{"InlineRuns", utf8Page("x<b>y</b>z <i> w </i>  v<font size=3>f</font><a "
                                        "href=\"#\">link</a><span>s</span>\n  t\r\n\tu")},
        PageCase{"ListsAndTables",
                 utf8Page("<ul><li>one<li>two</ul><ol><li>three</ol><dl><dt>t<dd>d</dl>"
                          "<table><tr><td>a</td><td>b</td></tr><tr><th>c<td>d</table>after")},
        PageCase{"References",
                 utf8Page("&amp;&lt;&gt;&quot;&apos; a&nbsp;b &copy;&#20013;&#x6587;&#X6587 "
                          "&nbspx &ampy &unknown; &#128;&#0;&mdash;&hellip;&ldquo;&rdquo;&euro;"
                          "&alpha;&Omega;&times;&yuml;&copyright")},
        PageCase{"WhatIsNotShown",
                 utf8Page("<script>var s = '<p>no</p>';</script>v<style>p{}</style>w<!-- c -->x"
                          "<!DOCTYPE h>y<?pi?>z<noscript>ns</noscript><template>tp</template>"
                          "<iframe>if</iframe><span hidden>hid</span><div style=\"DISPLAY: none\">"
                          "<div>none</div></div><img alt=\"alt\" src=\"x.png\">shown"
                          "<input value=\"in\"><textarea>ta</textarea>")},
        PageCase{"Preformatted", utf8Page("<pre>\n  a\n   b  </pre>c<xmp><b>x</b></xmp>d")},
        PageCase{"FormsAndFallbacks",
                 utf8Page("<form><select><option>A</option><option>B</option></select>"
                          "<button>Bt</button></form><object>fallback</object>")},
        PageCase{"TheProgramsOwnPage",
                 gbPage("<p>墨舟文书示例：春眠不觉晓，</p><p>处处闻啼鸟。&nbsp;夜来风雨声</p>")},
        PageCase{"NoCharsetIsCodePage936",
                 "<html><body>" + text::cp936("没有声明字符集的网页") + "</body></html>"},
        // Pages cut short.
        PageCase{"CutInAComment", "<html><body><p>kept</p>a< b<!-- lost"},
        PageCase{"CutInAScript", "<body>kept &amp<script>lost"},
        PageCase{"CutInATag", "<body>kept</ x> y<a href='lost"},
        PageCase{"ADeclarationAfterTheFirstTextCounts",
                 "<html><body><p>统一码网页</p><meta charset=utf-8>"},
        PageCase{"ADeclarationPastTheFirstKilobyteCountsOnlyInTheHead",
                 "<html><head><title>" + std::string(1024, ' ') +
                     "</title><meta charset=utf-8></head><body>统一码网页<p>" +
                     std::string(1024, ' ') + "<meta charset=big5>"},
        PageCase{"ADeclarationAfterTextPastTheFirstKilobyteDoesNotCount",
                 "<html><p>" + text::cp936("没有声明") + "</p>" + std::string(1024, ' ') +
                     "<meta charset=utf-8>"},
        PageCase{"MetaCharsetNamesUtf8",
                 "<html><head><meta http-equiv=\"content-type\" content=\"text/html;charset="
                 "UTF-8\"></head><body>统一码网页</body></html>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mzws::platform
