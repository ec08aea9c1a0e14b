#include "navigate/hyperlinks.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "navigate/catalog_editor.h"
#include "navigate/catalog_model.h"
#include "navigate/catalog_navigator.h"
#include "navigate/catalog_pane.h"
#include "navigate/link_dialog.h"
#include "navigate/link_hover.h"
#include "navigate_fixture.h"
#include "platform/hand_cursor.h"
#include "platform/rich_text_edit.h"
#include "store/entry_store.h"
#include "text/link_colours.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using navigate::LinkDialog;
using text::LinkKind;

// A desktop that records what it is asked to open, start or browse.
class LinkDesktop : public platform::Desktop {
 public:
  bool open(const QString& what) override {
    opened << what;
    return true;
  }
  bool launch(const QString& program, const QString&) override {
    launched << program;
    return true;
  }
  QString browserProgram() override { return browser; }
  bool startBrowser(const QString&, const QString& address) override {
    browsed << address;
    return true;
  }
  QStringList opened, launched, browsed;
  QString browser;  // none unless a test names one
};

// RTF with the four link colours as \cf1 (entry) to \cf4 (note); the body is UTF-8.
std::string linkRtf(const std::string& body) {
  std::string out;
  for (const char c : text::cp936(body)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\'";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}"
         "{\\colortbl ;\\red3\\green3\\blue253;\\red3\\green4\\blue252;\\red3\\green5\\blue250;"
         "\\red2\\green3\\blue253;}\\f0\\fs24 " +
         out + "\\par}";
}

struct HyperlinksTest : ::testing::Test {
  TempDir dir;
  platform::ScriptedPrompter prompter;
  LinkDesktop desktop;
  session::Session session{dir / "work", prompter, desktop};
  content::ContentArea area;
  content::ContentEngine engine{session, area};
  content::RichTextContent richText{session, area, engine};
  navigate::CatalogPane pane{session};
  navigate::CatalogNavigator navigator{session, pane};
  navigate::CatalogEditor catalogEditor{session, pane, navigator, area, engine, richText};
  navigate::Hyperlinks links{session, area, engine, richText, pane, navigator};

  HyperlinksTest() {
    pane.resize(240, 400);
    pane.show();
    area.resize(600, 400);
    area.show();
    links.addEditorMenuItems();
    fs::create_directories(dir / "program");
    links.setProgramFolder(dir / "program");
  }

  store::Book& book() { return session.book(); }
  platform::RichTextEdit& text() { return area.textPane(); }
  int current() { return book().currentEntry; }

  // A rich-text entry with the RTF body of linkRtf and a link table (code page 936).
  int add(const std::string& title, const std::string& body, const std::string& table = {}) {
    const int p = book().catalog.append(text::cp936(title), store::CatalogEntry::fresh());
    store::EntryStore::commit(book(), p,
                              store::EntryStore::prepareRichText(linkRtf(body), table, "copy"));
    return p;
  }
  // The catalog as opened, showing the entry at position.
  void opened(int position = 0) {
    emit session.bookAboutToBeReplaced();
    book().currentEntry = position;
    book().state = 1;
    emit session.bookReplaced();
    engine.getdata(position);
  }

  // Document position of the first occurrence of a text.
  int at(const std::string& utf8) {
    const QTextCursor c = text().document()->find(QString::fromStdString(utf8));
    EXPECT_FALSE(c.isNull()) << utf8;
    return c.selectionStart();
  }
  void select(const std::string& utf8) {
    text().setSelection(at(utf8), static_cast<int>(QString::fromStdString(utf8).size()));
  }
  // The middle of the character at a document position, in viewport coordinates.
  QPoint pointOf(int position) {
    QTextCursor c(text().document());
    c.setPosition(position);
    const QRect left = text().cursorRect(c);
    c.setPosition(position + 1);
    const QRect right = text().cursorRect(c);
    const int x = right.top() == left.top() ? (left.left() + right.left()) / 2 : left.left() + 3;
    return QPoint(x, left.center().y());
  }
  // The pointer rests on the character and the left button clicks it.
  void click(int position) {
    const QPoint p = pointOf(position);
    links.hover().setArmed(true);
    links.hover().examine(p);
    QWidget* viewport = text().viewport();
    QMouseEvent press(QEvent::MouseButtonPress, p, viewport->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(viewport, &release);
  }

  // An item of the editor's menu as it would show now, submenus searched too.
  QAction* menuItem(const QString& caption) {
    richText.updateEditorMenu();
    std::function<QAction*(QMenu&)> find = [&](QMenu& menu) -> QAction* {
      for (QAction* a : menu.actions()) {
        if (a->text() == caption) return a->isVisible() ? a : nullptr;
        if (a->menu() && a->isVisible())
          if (QAction* inner = find(*a->menu())) return inner;
      }
      return nullptr;
    };
    return find(richText.editorMenu());
  }
  // Chooses "超链接(&K)" on the selection: the dialog shows.
  LinkDialog& openDialog() {
    QAction* item = menuItem(QStringLiteral("超链接(&K)"));
    EXPECT_NE(item, nullptr);
    if (item) item->trigger();
    EXPECT_TRUE(links.dialog() && links.dialog()->isVisible());
    return *links.dialog();
  }

  std::string table() {
    return engine.linkBuffer().document()->isEmpty() ? std::string()
                                                     : engine.linkBuffer().textCp936();
  }
  std::uint32_t colourAt(int position) {
    return text().charAttributesAt(position).color.rgb() & 0xFFFFFF;
  }
  bool underlinedAt(int position) {
    return text().charAttributesAt(position).style & platform::CharAttributes::Underline;
  }
};

TEST_F(HyperlinksTest, TheDialogMakesChangesAndRemovesLinksOfEachKind) {
  add("第一章", "去第二章看看\\par 网址 www.a.b 和文件 手册 在此");
  add("第二章", "二");
  add("第三章", "三");
  opened(0);
  QSignalSpy shown(&links, &navigate::Hyperlinks::dialogShown);

  // Clicking an entry of the dialog's tree makes an in-book link to its title.
  select("第二章");
  LinkDialog& dialog = openDialog();
  EXPECT_EQ(shown.count(), 1);
  EXPECT_TRUE(shown.last().at(0).toBool());
  EXPECT_EQ(dialog.address(), QStringLiteral("第二章"));  // no record: the text itself
  QTreeView& tree = dialog.tree();
  EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
  const QModelIndex third = pane.model().indexOf(2);
  emit tree.clicked(third);
  EXPECT_TRUE(dialog.kindButton(LinkDialog::Kind::Entry).isChecked());
  EXPECT_EQ(dialog.address(), QStringLiteral("第三章"));
  dialog.okButton().click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(shown.last().at(0).toBool());
  const int link = at("第二章");
  EXPECT_EQ(colourAt(link), text::linkColourOf(LinkKind::Entry));
  EXPECT_TRUE(underlinedAt(link));
  EXPECT_EQ(text::cp936ToUtf8(table()), "??link!!第二章!@006第三章!!end??");
  EXPECT_TRUE(session.display().textChanged);

  // An address written in the text stays its own target: no record, the internet colour.
  select("www.a.b");
  openDialog();
  EXPECT_EQ(dialog.address(), QStringLiteral("www.a.b"));
  dialog.kindButton(LinkDialog::Kind::Web).click();
  EXPECT_EQ(dialog.address(), QStringLiteral("http://"));
  dialog.setAddress(QStringLiteral("www.a.b"));
  dialog.underlineBox().setChecked(true);
  emit dialog.addressBox().returnPressed();
  EXPECT_EQ(colourAt(at("www.a.b")), text::linkColourOf(LinkKind::Web));
  EXPECT_FALSE(underlinedAt(at("www.a.b")));
  EXPECT_EQ(text::cp936ToUtf8(table()), "??link!!第二章!@006第三章!!end??");

  // A file chosen with "浏览".
  select("手册");
  openDialog();
  dialog.kindButton(LinkDialog::Kind::File).click();
  EXPECT_TRUE(dialog.browseButton().isEnabled());
  prompter.answerFile(QStringLiteral("/docs/手册.txt"));
  dialog.browseButton().click();
  EXPECT_EQ(prompter.asked().last().caption, QStringLiteral("打开外部链接文件"));
  dialog.okButton().click();
  EXPECT_EQ(colourAt(at("手册")), text::linkColourOf(LinkKind::File));
  EXPECT_EQ(text::cp936ToUtf8(table()),
            "??link!!第二章!@006第三章!!end????link!!手册!@014/docs/手册.txt!!end??");

  // Opened again, the dialog shows the stored target and the kind of the link's colour.
  select("第二章");
  openDialog();
  EXPECT_EQ(dialog.address(), QStringLiteral("第三章"));
  EXPECT_TRUE(dialog.kindButton(LinkDialog::Kind::Entry).isChecked());
  EXPECT_FALSE(dialog.browseButton().isEnabled());
  dialog.setAddress(QStringLiteral("第二章"));
  // The target equals the text: the old record stays as it was.
  dialog.okButton().click();
  EXPECT_EQ(text::cp936ToUtf8(table()),
            "??link!!第二章!@006第三章!!end????link!!手册!@014/docs/手册.txt!!end??");

  // An empty address removes the link and its record.
  select("第二章");
  openDialog();
  dialog.setAddress(QString());
  dialog.okButton().click();
  EXPECT_EQ(colourAt(at("第二章")), 0u);
  EXPECT_FALSE(underlinedAt(at("第二章")));
  EXPECT_EQ(text::cp936ToUtf8(table()), "??link!!手册!@014/docs/手册.txt!!end??");

  // "取消" changes nothing.
  select("看看");
  openDialog();
  dialog.setAddress(QStringLiteral("别处"));
  dialog.findChild<QPushButton*>(QStringLiteral("linkCancel"))->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(colourAt(at("看看")), 0u);
}

TEST_F(HyperlinksTest, TheDialogNeedsASelectionAndRefusesTargetsThatNoRecordHolds) {
  add("第一章", "链接");
  opened(0);
  EXPECT_EQ(menuItem(QStringLiteral("超链接(&K)")), nullptr);  // shown only with a selection
  links.linkshow();
  EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("先选择要超链接的文字!")});

  select("链接");
  LinkDialog& dialog = openDialog();
  dialog.kindButton(LinkDialog::Kind::Web).click();
  dialog.setAddress(QStringLiteral("http://a.b/") + QString(989, QLatin1Char('x')));
  dialog.okButton().click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(prompter.messages().size(), 2);
  EXPECT_TRUE(prompter.messages().last().contains(QStringLiteral("999")));
  EXPECT_EQ(table(), "");
  EXPECT_EQ(colourAt(at("链接")), 0u);
  // 999 bytes fit.
  dialog.setAddress(QStringLiteral("http://a.b/") + QString(988, QLatin1Char('x')));
  dialog.okButton().click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(text::LinkTable(table()).targetOf(text::cp936("链接")).size(), 999u);
}

TEST_F(HyperlinksTest, ALinkAtTheEndOfALineGetsOneBlackSpaceAfterIt) {
  add("第一章", "前文链接\\par 下一行");
  opened(0);
  select("链接");
  openDialog().okButton().click();
  const QTextBlock first = text().document()->firstBlock();
  EXPECT_EQ(first.text(), QStringLiteral("前文链接 "));
  const int space = first.position() + 4;
  EXPECT_EQ(colourAt(space), 0u);
  EXPECT_FALSE(underlinedAt(space));
  EXPECT_EQ(text().document()->lastBlock().text(), QStringLiteral("下一行"));
  // Inside a line nothing is added.
  select("前文");
  openDialog().okButton().click();
  EXPECT_EQ(first.text(), QStringLiteral("前文链接 "));
}

TEST_F(HyperlinksTest, TheHandShowsOverALinkButNeverOnTheFirstCharacterOfALine) {
  add("第一章", "\\cf1 目录链接\\cf0  正文\\par \\cf2 www.a.b\\cf0");
  opened(0);
  navigate::LinkHover& hover = links.hover();
  hover.setArmed(true);
  struct Case {
    int position;
    bool hand;
    LinkKind kind;
  } cases[] = {
      {0, false, LinkKind::None},  // the first character of the text
      {1, true, LinkKind::Entry},           {3, true, LinkKind::Entry},
      {5, false, LinkKind::None},          // ordinary text
      {at("www"), false, LinkKind::None},  // the first character of a line
      {at("www") + 1, true, LinkKind::Web},
  };
  for (const Case& c : cases) {
    hover.examine(pointOf(c.position));
    EXPECT_EQ(hover.handShown(), c.hand) << c.position;
    EXPECT_EQ(hover.kind(), c.kind) << c.position;
    if (c.hand) {
      EXPECT_EQ(text().mouseCursor().shape(), Qt::BitmapCursor) << c.position;
      EXPECT_EQ(hover.position(), c.position);
    }
  }
  // Losing the focus, or the link options, take the hand away.
  hover.examine(pointOf(2));
  ASSERT_TRUE(hover.handShown());
  links.setLinksOff(true);
  EXPECT_FALSE(hover.handShown());
  EXPECT_EQ(text().mouseCursor().shape(), Qt::IBeamCursor);
}

TEST_F(HyperlinksTest, TheHandComesOnceThePointerRestsAndOnlyWhenTheEntryHasLinks) {
  add("第一章", "\\cf1 目录链接\\cf0", "haslink");
  add("第二章", "\\cf1 目录链接\\cf0");  // coloured, but no link table
  opened(0);
  area.activateWindow();
  text().setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(waitUntil([&] { return text().hasFocus(); }));
  navigate::LinkHover& hover = links.hover();
  ASSERT_TRUE(hover.armed());
  auto moveTo = [&](QPoint p) {
    QMouseEvent move(QEvent::MouseMove, p, text().viewport()->mapToGlobal(p), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(text().viewport(), &move);
  };
  moveTo(QPoint(300, 300));
  moveTo(pointOf(2));
  EXPECT_FALSE(hover.handShown());  // a move alone looks at nothing
  EXPECT_TRUE(waitUntil([&] { return hover.handShown(); }));
  EXPECT_EQ(hover.kind(), LinkKind::Entry);

  navigator.jump(1);
  ASSERT_EQ(current(), 1);
  text().setFocus(Qt::OtherFocusReason);
  hover.setArmed(true);
  moveTo(QPoint(300, 300));
  moveTo(pointOf(2));
  waitMs(navigate::LinkHover::kRestMs * 2);
  EXPECT_FALSE(hover.handShown());
}

TEST_F(HyperlinksTest, ClickedLinksOfEachKindLeadWhereTheirTargetsSay) {
  const std::string records = text::LinkTable::record(text::cp936("去看"), text::cp936("第三章")) +
                              text::LinkTable::record(text::cp936("网站"), "http://a.b/c") +
                              text::LinkTable::record(text::cp936("说明"), "docs\\readme.txt");
  add("第一章",
      "x\\cf1 去看\\cf0  x\\cf1 第二章\\cf0  x\\cf2 网站\\cf0  x\\cf3 说明\\cf0  x\\cf4 北京\\cf0 "
      " x\\cf4 第二章\\cf0  x\\cf1 无处\\cf0",
      records);
  add("第二章", "二");
  add("第三章", "三");
  book().annotations = text::cp936("..北京\r\n首都\r\n....\r\n");
  std::ofstream(dir / "program" / "readme.txt") << "read me";
  opened(0);
  QSignalSpy notes(&session, &session::Session::annotationRequested);

  struct Case {
    const char* link;
    int reached;     // the entry current afterwards
    QString opened;  // what the desktop was asked to open
    QString note;    // the annotation asked for
  } cases[] = {
      {"去看", 2, {}, {}},
      {"第二章", 1, {}, {}},
      {"网站", 0, QStringLiteral("http://a.b/c"), {}},
      {"说明", 0, QString::fromStdString((dir / "program" / "readme.txt").string()), {}},
      {"北京", 0, {}, QStringLiteral("北京")},
      {"第二章", 1, {}, {}},  // an annotation link without its annotation: the title
      {"无处", 0, {}, {}},    // a title that is no entry's: nothing
  };
  int noteLinkSeen = 0;
  for (const Case& c : cases) {
    if (current() != 0) navigator.jump(0);
    ASSERT_EQ(current(), 0);
    desktop.opened.clear();
    notes.clear();
    const std::string word = c.link;
    // The second 第二章 is the annotation link.
    int position = at("x" + word) + 2;
    if (word == "第二章" && c.note.isEmpty() && noteLinkSeen++ == 1)
      position =
          text().document()->find(QStringLiteral("第二章"), position + 2).selectionStart() + 1;
    click(position);
    EXPECT_EQ(current(), c.reached) << c.link;
    EXPECT_EQ(desktop.opened.value(0), c.opened) << c.link;
    EXPECT_EQ(notes.count(), c.note.isEmpty() ? 0 : 1) << c.link;
    if (!c.note.isEmpty()) {
      EXPECT_EQ(notes.value(0).at(0).toString(), c.note);
    }
    EXPECT_FALSE(links.hover().handShown()) << c.link;
  }
}

TEST_F(HyperlinksTest, AJumpIsRecordedForTheEntryLeftAndTheEntryReached) {
  add("第一章", "x\\cf1 第三章\\cf0");
  add("第二章", "二");
  add("第三章", "三");
  opened(0);
  navigate::VisitedHistory& history = navigator.history();
  const int before = history.top();
  click(at("第三章") + 1);
  ASSERT_EQ(current(), 2);
  EXPECT_EQ(history.top(), before + 2);
  EXPECT_EQ(history.at(before + 1), 0);
  EXPECT_EQ(history.at(before + 2), 2);
  navigator.back();
  EXPECT_EQ(current(), 0);
}

TEST_F(HyperlinksTest, PreviousNextAndHomeLinksAreInsertedAndFollowed) {
  add("第一章", "一");
  add("第二章", "二");
  add("第三章", "三");
  opened(1);
  for (const char* item : {"前一页超链接(&F)", "后一页超链接(&B)", "首页超链接(&A)"}) {
    QAction* a = menuItem(QString::fromUtf8(item));
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
  }
  const QString line = text().document()->firstBlock().text();
  EXPECT_TRUE(line.startsWith(QStringLiteral("  前一页    后一页    首页  ")))
      << line.toStdString();
  EXPECT_EQ(colourAt(2), text::linkColourOf(LinkKind::Entry));
  EXPECT_EQ(colourAt(0), 0u);
  EXPECT_EQ(colourAt(5), 0u);
  EXPECT_EQ(table(), "haslink");
  richText.savedata(1);

  struct Case {
    int from;
    const char* word;
    int reached;
  } cases[] = {
      {1, "前一页", 0}, {1, "后一页", 2}, {1, "首页", 0},
      {0, "前一页", 0}, {0, "首页", 0},  // nothing before the first entry
      {2, "后一页", 2},                  // nor after the last
  };
  for (const Case& c : cases) {
    navigator.jump(c.from);
    ASSERT_EQ(current(), c.from);
    if (c.from != 1) {
      // The other entries get the same links, stored with them.
      text().setTextCursor(QTextCursor(text().document()));
      for (const char* item : {"前一页超链接(&F)", "后一页超链接(&B)", "首页超链接(&A)"})
        menuItem(QString::fromUtf8(item))->trigger();
      richText.savedata(c.from);
    }
    click(at(c.word) + 1);
    EXPECT_EQ(current(), c.reached) << c.from << " " << c.word;
  }
}

TEST_F(HyperlinksTest, PageLinksJumpOrAskForTheirAnnotation) {
  add("第一章", "一");
  add("第二章", "二");
  add("第 三 章", "三");
  book().annotations = text::cp936("..北京\r\n首都\r\n....\r\n");
  opened(0);
  QSignalSpy notes(&session, &session::Session::annotationRequested);
  emit session.pageLinkClicked(QStringLiteral("http:ml-第二章"));
  EXPECT_EQ(current(), 1);
  emit session.pageLinkClicked(QStringLiteral(" HTTP:ML-第%20三%20章"));
  EXPECT_EQ(current(), 2);
  emit session.pageLinkClicked(QStringLiteral("http:ml-后一页"));
  EXPECT_EQ(current(), 2);
  emit session.pageLinkClicked(QStringLiteral("http:ml-首页"));
  EXPECT_EQ(current(), 0);
  emit session.pageLinkClicked(QStringLiteral("http:ml-第二章.htm"));
  EXPECT_EQ(current(), 0);
  emit session.pageLinkClicked(QStringLiteral("http:zs-北京"));
  ASSERT_EQ(notes.count(), 1);
  EXPECT_EQ(notes.at(0).at(0).toString(), QStringLiteral("北京"));
  emit session.pageLinkClicked(QStringLiteral("http:zs-上海"));
  EXPECT_EQ(notes.count(), 1);
  EXPECT_EQ(current(), 0);
}

TEST_F(HyperlinksTest, AddressesGoToTheBrowserOrTheDesktopAsTheOptionsSay) {
  add("第一章", "链接");
  opened(0);
  session.options().linkAddresses.keywordHost = "kw.test";
  session.options().linkAddresses.homePage = "http://home.test/";
  struct Case {
    QString browser;
    bool newWindow;
    QString address;
    QString opened, browsed;
  } cases[] = {
      {"/usr/bin/web", true, "北京", {}, "http://kw.test/cns.dll?fw=cm2&name=%B1%B1%BE%A9"},
      {"/usr/bin/web", true, "a+b", {}, "http://kw.test/cns.dll?fw=cm2&name=a%2Bb"},
      {"/usr/bin/web", true, "http://a.b", {}, "http://a.b"},
      {"/usr/bin/web", false, "http://a.b", "http://a.b", {}},
      {"/usr/bin/web", false, "www.a.b", "http://www.a.b", {}},
      {"/usr/bin/web", true, "mailto:a@b.c", "mailto:a@b.c", {}},
      {{}, true, "北京", "http://北京", {}},
      {{}, true, "www.a.b", "http://www.a.b", {}},
      {{}, true, "", "http://home.test/", {}},
  };
  for (const Case& c : cases) {
    desktop.browser = c.browser;
    desktop.opened.clear();
    desktop.browsed.clear();
    links.setNewWindow(c.newWindow);
    text().setPlainText(c.address);
    text().selectAll();
    links.link1Click();
    EXPECT_EQ(desktop.opened.value(0), c.opened) << c.address.toStdString();
    EXPECT_EQ(desktop.browsed.value(0), c.browsed) << c.address.toStdString();
  }
  // The menu's tick is the option link1Click reads.
  QAction* option = menuItem(QStringLiteral("在新窗口中打开网页(&N)"));
  ASSERT_NE(option, nullptr);
  links.setNewWindow(false);
  EXPECT_FALSE(option->isChecked());
  option->trigger();
  EXPECT_TRUE(links.newWindow());
  desktop.browser = QStringLiteral("/usr/bin/web");
  desktop.opened.clear();
  desktop.browsed.clear();
  text().setPlainText(QStringLiteral("http://a.b"));
  text().selectAll();
  links.link1Click();
  EXPECT_EQ(desktop.browsed, QStringList{QStringLiteral("http://a.b")});
}

TEST_F(HyperlinksTest, FileLinksAreFoundBesideTheProgramAndProgramsRunOnlyWithTheReadersYes) {
  const std::string records = text::LinkTable::record(text::cp936("工具"), "c:\\tools\\tool.sh") +
                              text::LinkTable::record(text::cp936("缺失"), "gone.txt");
  add("第一章", "x\\cf3 工具\\cf0  x\\cf3 缺失\\cf0", records);
  const fs::path tool = dir / "program" / "tool.sh";
  std::ofstream(tool) << "#!/bin/sh\n";
  fs::permissions(tool, fs::perms::owner_all);
  opened(0);

  click(at("缺失") + 1);
  EXPECT_EQ(prompter.messages().value(0), QStringLiteral("不存在文件gone.txt"));
  prompter.answer(platform::Prompter::Answer::No);
  click(at("工具") + 1);
  EXPECT_TRUE(desktop.launched.isEmpty());
  EXPECT_TRUE(desktop.opened.isEmpty());
  ASSERT_EQ(prompter.asked().size(), 2);
  EXPECT_TRUE(prompter.asked().last().text.contains(QStringLiteral("tool.sh")));
  // The answer holds for the book: asked once.
  click(at("工具") + 1);
  EXPECT_EQ(prompter.asked().size(), 2);
  EXPECT_TRUE(desktop.launched.isEmpty());
}

TEST_F(HyperlinksTest, AnAddressTheEditorFindsOpensUnlessLinksAreOff) {
  add("第一章", "see http://a.b/x here");
  opened(0);
  desktop.browser = "/usr/bin/web";
  const QPoint p = pointOf(at("a.b"));
  auto clickAddress = [&] {
    QWidget* viewport = text().viewport();
    QMouseEvent press(QEvent::MouseButtonPress, p, viewport->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(viewport, &release);
  };
  clickAddress();
  EXPECT_EQ(desktop.browsed, QStringList{QStringLiteral("http://a.b/x")});
  menuItem(QStringLiteral("关闭超链接(&Q)"))->trigger();
  ASSERT_TRUE(links.linksOff());
  clickAddress();
  EXPECT_EQ(desktop.browsed.size(), 1);
}

}  // namespace
}  // namespace mzws::test
