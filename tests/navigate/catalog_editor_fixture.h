#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <string>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "navigate/catalog_drag.h"
#include "navigate/catalog_editor.h"
#include "navigate/catalog_model.h"
#include "navigate/catalog_navigator.h"
#include "navigate/catalog_pane.h"
#include "navigate_fixture.h"
#include "platform/rich_text_edit.h"
#include "store/entry_data.h"
#include "store/entry_store.h"

namespace mzws::test {

// A session with the real content area, engine, rich-text content, catalog pane, navigator and
// catalog editor; entries hold "text of <title>" as plain text, so rows can be followed.
struct CatalogEditorTest : ::testing::Test {
  TempDir dir;
  platform::ScriptedPrompter prompter;
  NullDesktop desktop;
  session::Session session{dir / "work", prompter, desktop};
  content::ContentArea area;
  content::ContentEngine engine{session, area};
  content::RichTextContent richText{session, area, engine};
  navigate::CatalogPane pane{session};
  navigate::CatalogNavigator navigator{session, pane};
  navigate::CatalogEditor editor{session, pane, navigator, area, engine, richText};

  CatalogEditorTest() {
    pane.resize(320, 480);
    pane.show();
    area.resize(400, 300);
    area.show();
  }

  store::Book& book() { return session.book(); }
  store::Catalog& catalog() { return session.book().catalog; }
  platform::RichTextEdit& text() { return area.textPane(); }
  QTreeView& tree() { return *pane.tree(); }
  int current() { return book().currentEntry; }

  // Adds an entry under parent holding "text of <title>"; returns its position.
  int add(const std::string& title, int parent = -1, std::uint8_t icon = 0) {
    store::CatalogEntry e = store::CatalogEntry::fresh();
    e.setIcon(icon);
    const int p = catalog().insert(parent, -1, text::cp936(title), e);
    store::EntryStore::commit(book(), p,
                              store::EntryStore::preparePlainText(text::cp936("text of " + title)));
    return p;
  }

  // The catalog as opened: the entry at current is shown, the book saved and unchanged.
  void opened(int currentPosition = 0) {
    emit session.bookAboutToBeReplaced();
    book().currentEntry = currentPosition;
    book().state = 1;
    emit session.bookReplaced();
    tree().expandAll();
    if (!catalog().empty()) engine.getdata(currentPosition);
  }

  std::string title(int p) { return text::cp936ToUtf8(catalog().title(p)); }

  // "title/level" words in catalog order.
  std::string shape() {
    std::string s;
    for (int p = 0; p < catalog().size(); ++p) {
      if (!s.empty()) s += ' ';
      s += title(p) + "/" + std::to_string(catalog().level(p));
    }
    return s;
  }

  // The entry's stored text: a plain-text document or the text copy of rich text.
  std::string storedText(int p) {
    const store::EntryData data(book(), p);
    return text::cp936ToUtf8(data.hasTextCopy() ? data.textCopy() : data.document());
  }

  // Every row still holds its own entry's content.
  void expectRowsFollowEntries() {
    for (int p = 0; p < catalog().size(); ++p) EXPECT_EQ(storedText(p), "text of " + title(p)) << p;
  }

  // Lets the tree's selection delay run out.
  static void settle() {
    bool fired = false;
    QTimer::singleShot(navigate::CatalogPane::kSelectionDelayMs * 4, [&] { fired = true; });
    waitUntil([&] { return fired; });
  }

  // Where the entry's title is drawn, in viewport coordinates.
  QPoint labelPoint(int p) {
    const QModelIndex index = pane.model().indexOf(p);
    tree().scrollTo(index);
    return editor.drag().labelRect(index).center();
  }
  QPoint iconPoint(int p) {
    const QPoint label = labelPoint(p);
    return QPoint(editor.drag().labelRect(pane.model().indexOf(p)).left() - 10, label.y());
  }

  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers modifiers = {}) {
    QWidget* viewport = tree().viewport();
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(viewport, &event);
  }
  // A left click at a point of the tree.
  void click(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  // A click on the entry's title, and the switch it causes.
  void clickEntry(int p, Qt::KeyboardModifiers modifiers = {}) {
    click(labelPoint(p), modifiers);
    settle();
  }
  void key(Qt::Key k) {
    QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&tree(), &event);
  }
};

}  // namespace mzws::test
