// Scripts appended to the pages of books opened for reading.
#include <QVariant>

#include "content_fixture.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "store/entry_store.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

using store::ContentKind;

std::string scrollScript(int speed, bool copyProtected) {
  std::string s =
      "<script language\"javascript\">\nvar currentpos,timer;\nfunction initialize()\n{\n"
      "  timer=setInterval(\"scrollwindow()\"," +
      std::to_string(speed) + ");\n}\nfunction sc(){\n";
  if (copyProtected)
    s += "if (event.button==2){alert\n('" + text::cp936("没有复制权限!") + "');}\n";
  s += "if (event.buttons==1){\n  clearInterval(timer);}\n} \nfunction scrollwindow()\n {\n"
       "   currentpos=document.body.scrollTop;\n   window.scroll(0,++currentpos);\n"
       "   if (currentpos != document.body.scrollTop)\n     clearInterval(timer);\n }\n"
       " document.onmousedown=sc\n document.ondblclick=initialize\n";
  if (copyProtected)
    s += " document.onselectstart=new Function(\"event.returnValue=false;\");\n"
         " document.onkeydown=new Function(\"event.returnValue=false;\");\n";
  return s + " </script>";
}

const std::string kCopyScript =
    "<Script Language=\"javascript\">\nfunction Click(){\nif(event.button==2){alert\n('" +
    text::cp936("没有复制权限!") +
    "');}}\ndocument.onmousedown=Click;\n"
    "document.onselectstart=new Function(\"event.returnValue=false;\");\n"
    "document.onkeydown=new Function(\"event.returnValue=false;\");\n</Script>";

TEST_F(ContentTest, ReaderScriptsFollowTheBookSettings) {
  const std::string html = "<html><body>page</body></html>\n";
  struct Case {
    bool locked;
    int bookNoCopy;  // 1 allowed, 2 denied
    bool entryNoCopy;
    int noAutoScroll;  // S357: 0 = double-click scrolling on
    int speed;         // S358
    std::string script;
  } cases[] = {
      {true, 2, false, 1, 0, kCopyScript},
      {true, 1, true, 1, 0, kCopyScript},
      {true, 1, false, 1, 0, ""},
      {true, 1, false, 0, 0, scrollScript(25, false)},
      {true, 2, false, 0, 201, scrollScript(25, true)},
      {true, 1, true, 0, 80, scrollScript(80, true)},
      {true, 1, false, 0, 200, scrollScript(200, false)},
      {false, 2, true, 0, 50, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.locked << c.bookNoCopy << c.entryNoCopy << c.noAutoScroll << ' ' << c.speed);
    book().isLocked = c.locked;
    book().noCopy = c.bookNoCopy;
    book().settings.setU8(store::SettingsBlock::kNoAutoScroll, c.noAutoScroll);
    book().settings.setU8(store::SettingsBlock::kScrollSpeed, c.speed);
    if (!c.locked) area->textPane().setReadOnly(false);
    const int p = addWebPage(html);
    book().catalog.entry(p).setNoCopy(c.entryNoCopy);
    engine->getdata(p);
    // Read before a locked book's page is removed on load.
    EXPECT_EQ(fileBytes(display().currentPageFile), html + c.script);
    ASSERT_TRUE(waitFor([&] { return display().catalogClicksEnabled; }));
  }
}

TEST_F(ContentTest, PicturePagesOfLockedBooksGetTheScriptsToo) {
  book().isLocked = true;
  book().noCopy = 2;
  book().settings.setU8(store::SettingsBlock::kNoAutoScroll, 1);
  const int p = addFile("p.gif", gifBytes(), ContentKind::GifPicture);
  engine->getdata(p);
  const std::string page = fileBytes(display().currentPageFile);
  EXPECT_EQ(page.substr(page.size() - kCopyScript.size()), kCopyScript);
  EXPECT_NE(page.find("</html>" + kCopyScript), std::string::npos);
}

TEST_F(ContentTest, ReaderScriptsRunInTheWebEngine) {
  book().isLocked = true;
  book().noCopy = 2;
  book().settings.setU8(store::SettingsBlock::kNoAutoScroll, 0);
  book().settings.setU8(store::SettingsBlock::kScrollSpeed, 1);
  // No doctype: the page scrolls its body, as the script expects.
  ASSERT_TRUE(
      showAndWait(addWebPage("<html><body><div style=\"height:5000px\">tall</div></body></html>")));
  auto evaluate = [&](const QString& script) {
    QVariant result;
    bool done = false;
    area->webView().runScript(script, [&](const QVariant& v) {
      result = v;
      done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return result;
  };
  auto scrollTop = [&] { return evaluate("document.body.scrollTop").toInt(); };

  evaluate("document.dispatchEvent(new MouseEvent('dblclick', {bubbles: true}))");
  ASSERT_TRUE(waitFor([&] { return scrollTop() > 20; }));
  evaluate("document.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, buttons: 1}))");
  const int stopped = scrollTop();
  waitFor([] { return false; }, 200);
  EXPECT_EQ(scrollTop(), stopped);

  // Keys and selection are refused through event.returnValue.
  EXPECT_TRUE(evaluate("var e = new KeyboardEvent('keydown', {cancelable: true});"
                       "document.dispatchEvent(e); e.defaultPrevented")
                  .toBool());
  EXPECT_TRUE(evaluate("var s = new Event('selectstart', {cancelable: true});"
                       "document.dispatchEvent(s); s.defaultPrevented")
                  .toBool());
}

}  // namespace
}  // namespace mzws::test
