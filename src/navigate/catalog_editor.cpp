#include "navigate/catalog_editor.h"

#include <QAbstractItemDelegate>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/navigation_cycle.h"
#include "content/rich_text_content.h"
#include "navigate/catalog_drag.h"
#include "navigate/catalog_edit_column.h"
#include "navigate/catalog_edit_menu.h"
#include "navigate/catalog_model.h"
#include "navigate/catalog_navigator.h"
#include "navigate/catalog_pane.h"
#include "platform/rich_text_edit.h"
#include "session/session.h"
#include "session/software_options.h"
#include "store/book_merger.h"
#include "store/book_writer.h"
#include "store/constants.h"
#include "store/error.h"
#include "text/title.h"

namespace mzws::navigate {
namespace {

using store::AttachMode;
using store::ContentKind;

// Icons 3..12 are chosen by the author; any other number follows the children.
bool automaticIcon(std::uint8_t icon) { return icon < 3 || icon > 12; }

bool isKind(std::uint8_t kind, ContentKind k) { return kind == static_cast<std::uint8_t>(k); }

std::filesystem::path localPath(const QString& file) {
  return std::filesystem::path(file.toStdString());
}

}  // namespace

CatalogEditor::CatalogEditor(session::Session& session, CatalogPane& pane,
                             CatalogNavigator& navigator, content::ContentArea& area,
                             content::ContentEngine& engine, content::RichTextContent& richText,
                             QObject* parent)
    : QObject(parent),
      session_(session),
      pane_(pane),
      navigator_(navigator),
      area_(area),
      engine_(engine),
      richText_(richText),
      column_(new CatalogEditColumn(&pane)),
      menu_(new CatalogEditMenu(pane.expandAllAction(), pane.collapseAllAction(), &pane)),
      drag_(std::make_unique<CatalogDrag>(*pane.tree(), pane.model())) {
  pane_.addAbove(column_);
  pane_.setMenuHandler([this](const QPoint& global) { return showMenu(global); });
  navigator_.setLeaveCheck([this](int from, int to) { return leaveCurrent(from, to); });
  navigator_.setSelectionHold([this] { return ctrlSelection_; });
  QTreeView* tree = pane_.tree();
  tree->installEventFilter(this);
  tree->viewport()->installEventFilter(this);
  connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this] { titleEditing_ = false; });
  connect(&pane_.model(), &CatalogModel::titleEdited, this, &CatalogEditor::titleEdited);
  // A text entry shown from the catalog hands the keyboard back to the tree (Del, F2, arrows).
  connect(&engine_, &content::ContentEngine::catalogFocusRequested, tree,
          [tree] { tree->setFocus(Qt::OtherFocusReason); });
  connect(&session_, &session::Session::bookReplaced, this, [this] {
    ctrlSelection_ = titleEditing_ = false;
    drag_->finish();
    pane_.tree()->viewport()->unsetCursor();
    refreshEditability();
  });
  connect(&session_, &session::Session::lockChanged, this, &CatalogEditor::refreshEditability);
  connect(&session_, &session::Session::currentEntryChanged, this,
          &CatalogEditor::refreshEditability);
  connectCommands();
  refreshEditability();
}

CatalogEditor::~CatalogEditor() = default;

void CatalogEditor::connectCommands() {
  using B = CatalogEditColumn::Button;
  auto onButton = [this](B b, auto slot) {
    connect(&column_->button(b), &QToolButton::clicked, this, slot);
  };
  onButton(B::AddSibling, [this] { myaddml(kAddSibling); });
  onButton(B::AddChild, [this] { myaddml(kAddChild); });
  onButton(B::InsertBefore, [this] { myaddml(kInsertBefore); });
  onButton(B::Rename, &CatalogEditor::rename);
  onButton(B::Delete, &CatalogEditor::deleteSelected);
  onButton(B::Properties, [this] {
    if (usable()) emit session_.entryPropertiesRequested();
  });
  onButton(B::MoveUp, &CatalogEditor::moveUp);
  onButton(B::MoveDown, &CatalogEditor::moveDown);
  onButton(B::MoveRight, &CatalogEditor::moveRight);
  onButton(B::MoveLeft, &CatalogEditor::moveLeft);

  using I = CatalogEditMenu::Item;
  auto onItem = [this](I i, auto slot) {
    connect(menu_->item(i), &QAction::triggered, this, slot);
  };
  onItem(I::AddSibling, [this] { myaddml(kAddSibling); });
  onItem(I::AddChild, [this] { myaddml(kAddChild); });
  onItem(I::InsertBefore, [this] { myaddml(kInsertBefore); });
  onItem(I::CopyBranch, &CatalogEditor::copyBranch);
  onItem(I::PasteBranch, &CatalogEditor::pasteBranch);
  onItem(I::SaveBranch, &CatalogEditor::saveBranchAsBook);
  onItem(I::Move, &CatalogEditor::startMove);
  onItem(I::Rename, &CatalogEditor::rename);
  onItem(I::Delete, &CatalogEditor::deleteSelected);
  onItem(I::ConfirmEdits, [this] { richText_.confirmEdits(); });
  onItem(I::Bookmark, [this] {
    if (!catalog().empty()) emit session_.bookmarkRequested(false);
  });
  onItem(I::SaveLaunchFile, [this] { engine_.saveLaunchFileAs(); });
  onItem(I::Properties, [this] {
    if (!catalog().empty()) emit session_.entryPropertiesRequested();
  });
}

store::Catalog& CatalogEditor::catalog() const { return session_.book().catalog; }

int CatalogEditor::selected() const {
  const int p = pane_.selectedPosition();
  if (p >= 0) return p;
  const int current = session_.book().currentEntry;
  return current >= 0 && current < catalog().size() ? current : -1;
}

bool CatalogEditor::editable() const { return !session_.book().locked(); }

bool CatalogEditor::usable() const { return editable() && !catalog().empty() && selected() >= 0; }

void CatalogEditor::refreshEditability() {
  const bool e = editable();
  column_->setVisible(e);
  pane_.model().setEditable(e);
}

void CatalogEditor::changed() {
  session_.book().markChanged();
  emit session_.bookStateChanged();
  emit session_.catalogChanged();
}

void CatalogEditor::gainedChild(int parent) {
  if (parent < 0) return;
  store::CatalogEntry& e = catalog().entry(parent);
  if (!automaticIcon(e.icon()) || e.icon() == 1) return;
  e.setIcon(1);
  pane_.model().entryChanged(parent);
}

void CatalogEditor::lostChild(const Node* parent) {
  if (!parent || !parent->children.empty() || !automaticIcon(parent->entry.icon())) return;
  const int p = catalog().positionOf(parent);
  catalog().entry(p).setIcon(2);
  pane_.model().entryChanged(p);
}

void CatalogEditor::myaddml(int mode) {
  if (!editable()) return;
  pane_.model().setEditable(true);
  store::Catalog& c = catalog();
  if (c.size() >= store::kMaxEntries) {
    session_.prompter().message(QStringLiteral("已达到最大目录数，") +
                                QString::number(store::kMaxEntries) +
                                QStringLiteral("\n另新建一文件吧!"));
    return;
  }
  // The web pane in front makes a web-page entry; otherwise the editor's text becomes one.
  const bool text = area_.textInFront();
  text::Cp936Result line{text::kUntitled, 0};
  if (text) line = text::titleBytes(text::firstNonBlankLine(area_.textPane().textUtf8()));
  const std::string title = text ? text::normalizeTitle(line.bytes) : line.bytes;
  store::CatalogEntry entry = store::CatalogEntry::fresh();
  entry.setKind(text ? ContentKind::RichText : ContentKind::WebPage);
  entry.setIcon(static_cast<std::uint8_t>(session_.options().defaultIcon + 2));
  entry.setMusicStoreWrap(area_.textPane().lineWrapMode() == QTextEdit::NoWrap ? 10 : 0);

  CatalogModel& model = pane_.model();
  int p = 0;
  const int s = selected();
  if (c.empty() || s < 0) {
    p = model.insert(-1, -1, title, entry);
  } else if (mode == kAddChild) {
    p = model.insert(s, -1, title, entry);
    gainedChild(s);
  } else if (mode == kInsertBefore) {
    p = model.insert(c.parentOf(s), model.indexOf(s).row(), title, entry);
  } else {
    p = model.insert(c.parentOf(s), -1, title, entry);
  }

  store::Book& book = session_.book();
  book.currentEntry = p;
  engine_.linkBuffer().clear();
  if (text) {
    session_.display().textChanged = true;
    richText_.savedata(p);
  } else {
    session_.display().currentPageFile.clear();
    richText_.savedata(p);
    engine_.cycle().naviblank(3);
  }
  changed();
  emit session_.currentEntryChanged(p);
  pane_.select(p);
  navigator_.gettreeml();
  if (line.replaced > 0) tellChangedTitles({title});
  startEditing(p);
}

void CatalogEditor::deleteSelected() {
  if (!usable()) return;
  const int p = selected();
  if (session_.prompter().question(QStringLiteral("是否删除当前目录及子目录??"),
                                   platform::Prompter::Buttons::YesNo) !=
      platform::Prompter::Answer::Yes)
    return;
  deleteml(p);
  if (!catalog().empty()) emit session_.showEntryRequested(session_.book().currentEntry);
}

void CatalogEditor::deleteml(int position) {
  store::Catalog& c = catalog();
  if (!editable() || position < 0 || position >= c.size()) return;
  store::Book& book = session_.book();
  // An entry that stays current keeps its edits: another entry is shown next.
  if (book.currentEntry < position || book.currentEntry > c.branchEnd(position))
    richText_.storePendingEdits();
  const int parent = c.parentOf(position);
  const Node* parentNode = parent >= 0 ? &c.node(parent) : nullptr;
  const bool nextSibling = c.nextSibling(position) >= 0;
  pane_.model().removeBranch(position);
  lostChild(parentNode);
  if (c.empty()) {
    book.currentEntry = 0;
    area_.textPane().clear();
    session_.display().textChanged = false;
  } else {
    // The next sibling moved up into the gap; otherwise the entry just above it.
    book.currentEntry = nextSibling ? position : position - 1;
  }
  navigator_.history().reset();
  changed();
  pane_.select(c.empty() ? -1 : book.currentEntry);
  navigator_.gettreeml();
}

int CatalogEditor::getchildnum() const {
  const int s = selected();
  return s < 0 ? 0 : catalog().branchEnd(s) - s;
}

int CatalogEditor::getnextnodepos(int position) const {
  return position < 0 || position >= catalog().size() ? position : catalog().branchEnd(position);
}

bool CatalogEditor::moveEntry(int source, int target, AttachMode mode) {
  store::Catalog& c = catalog();
  if (target >= source && target <= c.branchEnd(source)) return false;
  const int oldParent = c.parentOf(source);
  const Node* oldParentNode = oldParent >= 0 ? &c.node(oldParent) : nullptr;
  store::Book& book = session_.book();
  const Node* current =
      book.currentEntry >= 0 && book.currentEntry < c.size() ? &c.node(book.currentEntry) : nullptr;
  const int q = pane_.model().moveBranch(source, target, mode);
  lostChild(oldParentNode);
  gainedChild(c.parentOf(q));
  if (current) book.currentEntry = c.positionOf(current);
  changed();
  return true;
}

void CatalogEditor::Treemove(int target, AttachMode mode) {
  if (!usable()) return;
  store::Catalog& c = catalog();
  const int s = selected();
  if (target < 0) {
    target = c.size() - 1;
    mode = AttachMode::AddLast;
  }
  if (target == s || target >= c.size()) return;
  const Node* moved = &c.node(s);
  if (!moveEntry(s, target, mode)) return;
  pane_.select(c.positionOf(moved));
  navigator_.gettreeml();
}

void CatalogEditor::moveUp() {
  if (!usable()) return;
  const int before = catalog().previousSibling(selected());
  if (before >= 0) Treemove(before, AttachMode::InsertBefore);
}

void CatalogEditor::moveDown() {
  if (!usable()) return;
  store::Catalog& c = catalog();
  const int s = selected();
  const int after = c.nextSibling(s);
  if (after < 0) return;
  // The next sibling comes up before the entry, which stays selected and current.
  const Node* entry = &c.node(s);
  moveEntry(after, s, AttachMode::InsertBefore);
  pane_.select(c.positionOf(entry));
  navigator_.gettreeml();
}

void CatalogEditor::moveRight() {
  if (!usable()) return;
  const int before = catalog().previousSibling(selected());
  if (before >= 0) Treemove(before, AttachMode::AddChild);
}

void CatalogEditor::moveLeft() {
  if (!usable()) return;
  store::Catalog& c = catalog();
  const int parent = c.parentOf(selected());
  if (parent < 0) return;
  const int parentNext = c.nextSibling(parent);
  const int grandparent = c.parentOf(parent);
  if (parentNext >= 0)
    Treemove(parentNext, AttachMode::InsertBefore);
  else if (grandparent >= 0)
    Treemove(grandparent, AttachMode::AddChild);
  else
    Treemove(parent, AttachMode::AddLast);
}

void CatalogEditor::rename() {
  if (usable()) startEditing(selected());
}

void CatalogEditor::startEditing(int position) {
  CatalogModel& model = pane_.model();
  model.setEditable(editable());
  const QModelIndex index = model.indexOf(position);
  if (!index.isValid() || !model.editable()) return;
  pane_.tree()->setFocus();
  pane_.tree()->edit(index);
  titleEditing_ = true;
}

void CatalogEditor::titleEdited(int position, int replaced) {
  session_.book().markChanged();
  emit session_.bookStateChanged();
  emit session_.catalogChanged();
  navigator_.gettreeml();
  if (replaced > 0) tellChangedTitles({catalog().title(position)});
}

void CatalogEditor::tellChangedTitles(const std::vector<std::string>& titles) {
  QString list;
  for (const std::string& t : titles) list += QStringLiteral("\n") + session::Session::fromBook(t);
  session_.prompter().message(QStringLiteral("目录标题中有不能保存的字符，已换成“□”：") + list);
}

void CatalogEditor::normaliseTitle(int position) {
  const std::string& title = catalog().title(position);
  std::string normal = text::normalizeTitleForSave(title);
  if (normal == title) return;
  pane_.model().setTitle(position, std::move(normal));
  emit session_.catalogChanged();
}

QString CatalogEditor::copyBufferPath() const {
  return QString::fromStdString(session_.work().file(kCopyBuffer).string());
}

void CatalogEditor::copyBranch() {
  if (!usable()) return;
  const store::Catalog& c = catalog();
  const int p = selected();
  const int q = c.branchEnd(p);
  try {
    store::BookWriter(session_.book())
        .Savemltofile(localPath(copyBufferPath()), store::SaveMode::Save, c.branchText(p, q), p, q,
                      false);
  } catch (const Error& e) {
    session_.prompter().message(session::Session::fromBook(e.systemMessage()));
  }
}

void CatalogEditor::pasteBranch() {
  const QString buffer = copyBufferPath();
  if (!editable() || !QFile::exists(buffer)) return;
  store::Book& book = session_.book();
  store::Catalog& c = catalog();
  const int n = c.size();
  const Node* current =
      book.currentEntry >= 0 && book.currentEntry < n ? &c.node(book.currentEntry) : nullptr;
  try {
    store::BookMerger::openmwsfile11(book, localPath(buffer), store::MergeMode::Paste);
  } catch (const Error& e) {
    session_.prompter().message(session::Session::fromBook(e.systemMessage()));
    return;
  }
  // The merge appended the branch after the last entry, unseen by the views.
  book.currentEntry = current ? c.positionOf(current) : 0;
  emit session_.catalogChanged();
  QFile::remove(buffer);
  if (c.size() == n) return;
  // The pasted branch is shown next: the current entry keeps its edits first.
  richText_.storePendingEdits();
  const Node* pasted = &c.node(n);
  if (current)
    moveEntry(n, c.positionOf(current), AttachMode::InsertBefore);
  else
    changed();
  const int p = c.positionOf(pasted);
  pane_.select(p);
  emit session_.showEntryRequested(p);
}

void CatalogEditor::saveBranchAsBook() {
  if (!usable()) return;
  const store::Catalog& c = catalog();
  const int p = selected();
  const int q = c.branchEnd(p);
  const store::Book& book = session_.book();
  const QString folder = book.bookPath.empty()
                             ? QString()
                             : QString::fromStdString(book.bookPath.parent_path().string());
  const QString file = platform::saveFileWithExtension(
      session_.prompter(), QStringLiteral("文件另存为"),
      QStringLiteral("墨舟格式文件(*.mws)|*.MWS"), folder, QString(), QStringLiteral(".mws"));
  if (file.isEmpty()) return;
  try {
    store::BookWriter(session_.book())
        .Savemltofile(localPath(file), store::SaveMode::Save, c.branchText(p, q), p, q, true);
  } catch (const Error& e) {
    session_.prompter().message(session::Session::fromBook(e.systemMessage()));
  }
}

void CatalogEditor::startMove() {
  if (!usable()) return;
  drag_->start(selected());
  pane_.tree()->viewport()->setCursor(Qt::DragMoveCursor);
}

void CatalogEditor::dropAt(const QPoint& viewportPos) {
  const int source = drag_->finish();
  pane_.tree()->viewport()->unsetCursor();
  if (source < 0 || !editable() || source >= catalog().size()) return;
  const DropPlace place = drag_->placeAt(viewportPos);
  navigator_.history().reset();
  if (place.target < 0 || place.target == source) return;
  const Node* moved = &catalog().node(source);
  if (!moveEntry(source, place.target, place.mode)) return;
  pane_.select(catalog().positionOf(moved));
  navigator_.gettreeml();
}

bool CatalogEditor::leaveCurrent(int from, int to) {
  (void)to;
  if (!richText_.hasUnsavedEdits()) return true;
  bool store = session_.options().saveEditsWithoutAsking;
  if (!store) {
    const QString title = from >= 0 && from < catalog().size()
                              ? session::Session::fromBook(catalog().title(from))
                              : QString();
    const auto answer = session_.prompter().question(
        QStringLiteral("目录:\"") + title + QStringLiteral("\"的内容已修改，是否保存?"),
        platform::Prompter::Buttons::YesNoCancel);
    if (answer == platform::Prompter::Answer::Cancel) return false;
    store = answer == platform::Prompter::Answer::Yes;
  }
  if (store) {
    if (!area_.textInFront()) {
      area_.bringTextForward();
      session_.display().view = session::View::Text;
    }
    richText_.savedata(from);
  }
  // A Ctrl selection moves only the selection.
  return !ctrlSelection_;
}

bool CatalogEditor::showMenu(const QPoint& global) {
  const store::Book& book = session_.book();
  if (editable()) {
    const int current = book.currentEntry;
    const std::uint8_t kind =
        current >= 0 && current < book.catalog.size() ? book.catalog.entry(current).kind() : 0;
    menu_->item(CatalogEditMenu::Item::SaveLaunchFile)
        ->setVisible(isKind(kind, ContentKind::HelpFile) || isKind(kind, ContentKind::ProgramFile));
    menu_->popup(global);
    return true;
  }
  if (book.openMode == store::OpenMode::Normal) {
    // Locked by its modify password: the way in is the password.
    emit session_.modifyPasswordRequested();
    return true;
  }
  return false;
}

void CatalogEditor::mousePressed(const QPoint& pos, Qt::MouseButton button,
                                 Qt::KeyboardModifiers modifiers) {
  refreshEditability();
  titleEditing_ = false;
  ctrlSelection_ = editable() && (modifiers & Qt::ControlModifier);
  const QModelIndex index = pane_.tree()->indexAt(pos);
  const int position = pane_.model().positionOf(index);
  if (position >= 0) normaliseTitle(position);
  if (button == Qt::LeftButton) drag_->press(pos, session_.book().currentEntry, editable());
}

bool CatalogEditor::eventFilter(QObject* watched, QEvent* event) {
  QTreeView* tree = pane_.tree();
  if (watched == tree->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (drag_->dragging()) return true;  // "移动目录" waits for the release
        mousePressed(e->position().toPoint(), e->button(), e->modifiers());
        // The right button opens the menu for the selected entry; it does not select.
        if (e->button() == Qt::RightButton) return true;
        break;
      }
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (drag_->move(e->position().toPoint(), e->buttons()))
          tree->viewport()->setCursor(Qt::DragMoveCursor);
        // The tree must not drag its selection along meanwhile.
        if (drag_->armed() || drag_->dragging()) return true;
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The tree sees the release too, so that it ends its own press.
        if (drag_->dragging())
          dropAt(e->position().toPoint());
        else
          drag_->finish();
        break;
      }
      default:
        break;
    }
  } else if (watched == tree && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape && drag_->dragging()) {
      drag_->finish();
      tree->viewport()->unsetCursor();
      return true;
    }
    if (key == Qt::Key_Delete && editable() && !titleEditing_) {
      deleteSelected();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace mzws::navigate
