// An author's whole session: an empty program, three entries written and shaped, an icon, music
// and a bookmark, saved, reopened, and the file checked by the mws program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include "app/book_opener.h"
#include "app/book_saver.h"
#include "app_fixture.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "navigate/bookmarks.h"
#include "navigate/catalog_editor.h"
#include "navigate/catalog_navigator.h"
#include "navigate/catalog_pane.h"
#include "navigate/entry_properties.h"
#include "navigate/entry_properties_panel.h"
#include "platform/rich_text_edit.h"
#include "platform/text_attributes.h"
#include "store/book_reader.h"
#include "store/entry_data.h"
#include "store/file_io.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using navigate::CatalogEditor;

QString qs(const fs::path& path) { return QString::fromStdString(path.string()); }

struct AuthoringScenarioTest : AppFixture, ::testing::Test {
  QWidget host;
  content::ContentArea area;
  content::ContentEngine engine{*session, area};
  content::RichTextContent rich{*session, area, engine};
  navigate::CatalogPane pane{*session};
  navigate::CatalogNavigator navigator{*session, pane};
  navigate::CatalogEditor editor{*session, pane, navigator, area, engine, rich};
  app::BookOpener opener{*session};
  app::BookSaver saver{*session, rich, area, engine, opener};
  navigate::Bookmarks bookmarks{*session};
  navigate::EntryProperties properties{*session, &host};

  void SetUp() override {
    host.resize(640, 480);
    host.show();
    area.resize(400, 300);
    area.show();
    pane.resize(240, 300);
    pane.show();
    opener.setBeforeOpening([this] { return saver.settleBeforeOpening(); });
    editor.refreshEditability();
  }

  store::Catalog& catalog() { return session->book().catalog; }
  platform::RichTextEdit& text() { return area.textPane(); }

  // Writes an entry's text in the editor, its title sentence first, and adds it to the catalog.
  void write(const QString& body, int mode) {
    text().setPlainText(body);
    add(mode);
  }

  // Adds the editor's text as an entry and accepts the proposed title with Enter.
  void add(int mode) {
    editor.myaddml(mode);
    ASSERT_TRUE(editor.titleEditing());
    auto* line = pane.tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line, &enter);
    ASSERT_TRUE(waitUntil([&] { return !editor.titleEditing(); }));
  }

  // Clicks an entry in the catalog and waits until it is in the editor.
  void choose(int position) {
    pane.select(position);
    navigator.TreeChange();
    ASSERT_TRUE(waitUntil([&] { return session->book().currentEntry == position; }))
        << "selected " << pane.selectedPosition() << ", current " << session->book().currentEntry
        << ", title editing " << editor.titleEditing() << ", asked " << prompter.asked().size();
  }

  // "title/level" words in catalog order.
  static std::string shape(const store::Catalog& c) {
    std::string s;
    for (int p = 0; p < c.size(); ++p) {
      if (!s.empty()) s += ' ';
      s += text::cp936ToUtf8(c.title(p)) + "/" + std::to_string(c.level(p));
    }
    return s;
  }

  // Runs mws with the arguments; returns its exit code and leaves its output in out.
  static int runMws(const QStringList& arguments, QString& out) {
    QProcess mws;
    mws.start(qs(mwsProgram()), arguments);
    if (!mws.waitForFinished(30000)) return -1;
    out = QString::fromUtf8(mws.readAllStandardOutput());
    return mws.exitStatus() == QProcess::NormalExit ? mws.exitCode() : -1;
  }
};

TEST_F(AuthoringScenarioTest, AnEmptyProgramWritesShapesSavesAndReopensABook) {
  ASSERT_TRUE(catalog().empty());
  ASSERT_TRUE(editor.editable());

  // The first entry, with its opening words bold.
  text().setPlainText(QStringLiteral("第一章。开篇的话"));
  QTextCursor cursor = text().textCursor();
  cursor.setPosition(4);
  cursor.setPosition(6, QTextCursor::KeepAnchor);
  text().setTextCursor(cursor);
  platform::CharAttributes bold;
  bold.style = platform::CharAttributes::Bold;
  text().setCharAttributes(bold, platform::CharAttributes::StyleField);
  add(CatalogEditor::kAddSibling);
  write(QStringLiteral("第二章。中间的话"), CatalogEditor::kAddSibling);
  write(QStringLiteral("第三章。结尾的话"), CatalogEditor::kAddSibling);
  ASSERT_EQ(shape(catalog()), "第一章/0 第二章/0 第三章/0");

  // Reordered, then nested.
  choose(2);
  editor.moveUp();
  ASSERT_EQ(shape(catalog()), "第一章/0 第三章/0 第二章/0");
  choose(2);
  editor.moveRight();
  ASSERT_EQ(shape(catalog()), "第一章/0 第三章/0 第二章/1");

  // An icon and music on the first entry.
  const std::string tune = "MThd" + std::string(200, '\x42');
  const fs::path tuneFile = dir / "tune.mid";
  writeFile(tuneFile, tune);
  choose(0);
  prompter.answerFile(qs(tuneFile));
  properties.open();
  ASSERT_TRUE(properties.panel().isVisible());
  properties.panel().iconButton(5)->click();
  properties.panel().browseButton()->click();
  properties.panel().okButton()->click();
  ASSERT_FALSE(properties.panel().isVisible());

  // A bookmark on the nested entry.
  choose(2);
  bookmarks.addFromCatalog();

  // Saved through the dialog of a book that has no file yet.
  const fs::path path = dir / "作者的书.mws";
  prompter.clear();
  prompter.answerFile(qs(path));
  ASSERT_TRUE(saver.saveCommand());
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(session->book().state, 1);

  // Reopened in a book of its own.
  store::WorkFolder work(dir / "reopen");
  store::Book book(work);
  store::BookReader::open(book, store::locateBook(path));
  EXPECT_EQ(shape(book.catalog), "第一章/0 第三章/0 第二章/1");
  const std::string texts[] = {"第一章。开篇的话", "第三章。结尾的话", "第二章。中间的话"};
  for (int p = 0; p < book.catalog.size(); ++p) {
    SCOPED_TRACE(p);
    const store::EntryData data(book, p);
    const std::string plain = data.hasTextCopy() ? data.textCopy() : data.document();
    EXPECT_EQ(text::cp936ToUtf8(plain).find(texts[p]), 0u) << text::cp936ToUtf8(plain);
    EXPECT_EQ(book.catalog.entry(p).bookmarked(), p == 2);
  }
  const std::string rtf = store::EntryData(book, 0).document();
  ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u);
  EXPECT_NE(rtf.find("\\b"), std::string::npos);
  // The bold words reach the editor again.
  platform::RichTextEdit shown;
  shown.loadFromMemory(rtf);
  QTextCursor at(shown.document());
  at.setPosition(5);
  EXPECT_TRUE(at.charFormat().font().bold());
  at.setPosition(2);
  EXPECT_FALSE(at.charFormat().font().bold());
  EXPECT_EQ(book.catalog.entry(0).icon(), 7);
  EXPECT_EQ(book.catalog.entry(0).musicType(), 1);
  EXPECT_EQ(store::EntryData(book, 0).music(), tune);
  EXPECT_EQ(book.catalog.entry(1).musicSize(), 0);

  // The mws program accepts the file and lists its catalog.
  QString out;
  EXPECT_EQ(runMws({QStringLiteral("verify"), qs(path)}, out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("ok"))) << out.toStdString();
  EXPECT_EQ(runMws({QStringLiteral("list"), qs(path)}, out), 0) << out.toStdString();
  for (const char* title : {"第一章", "第二章", "第三章"})
    EXPECT_TRUE(out.contains(QString::fromUtf8(title))) << out.toStdString();
  EXPECT_LT(out.indexOf(QStringLiteral("第一章")), out.indexOf(QStringLiteral("第三章")));
  EXPECT_LT(out.indexOf(QStringLiteral("第三章")), out.indexOf(QStringLiteral("第二章")));
}

}  // namespace
}  // namespace mzws::test
