#include "content/rich_text_content.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QTextCharFormat>
#include <QTextTable>
#include <algorithm>

#include "content/book_format.h"
#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/dialog_format_chooser.h"
#include "content/find_dialog.h"
#include "content/paragraph_dialog.h"
#include "content/picture_import.h"
#include "content/text_finder.h"
#include "platform/rich_text_edit.h"
#include "platform/text_tables.h"
#include "platform/web_view.h"
#include "session/deferred_notice.h"
#include "session/session.h"
#include "store/entry_store.h"
#include "text/bytes.h"
#include "text/link_colours.h"

namespace mzws::content {
namespace {

using platform::CharAttributes;
using platform::ParagraphAttributes;
using store::ContentKind;

constexpr int kStoreFailed = 25;  // "保存数据出错，可能是数据文件被删除！"
constexpr int kSaveFailed = 28;   // "保存数据出错！"
constexpr std::size_t kFindPresetBytes = 20;

bool isKind(std::uint8_t kind, ContentKind k) { return kind == static_cast<std::uint8_t>(k); }

}  // namespace

RichTextContent::RichTextContent(session::Session& session, ContentArea& area,
                                 ContentEngine& engine, QObject* parent)
    : QObject(parent),
      session_(session),
      area_(area),
      engine_(engine),
      finder_(std::make_unique<TextFinder>()),
      menu_(std::make_unique<EditorMenu>()) {
  platform::RichTextEdit& ed = editor();
  connect(&ed, &platform::RichTextEdit::changed, this, [this] {
    if (!editor().isReadOnly()) session_.display().textChanged = true;
  });
  connect(&ed, &platform::RichTextEdit::keyDown, this, &RichTextContent::onKeyDown);
  connect(&ed, &platform::RichTextEdit::mouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint position) {
            onMouseDown(button, position);
          });
  connect(
      &ed, &platform::RichTextEdit::mouseMove, this,
      [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint) { onMouseMove(buttons); });
  connect(&ed, &platform::RichTextEdit::mouseUp, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint position) {
            onMouseUp(button, position);
          });
  connect(&ed, &platform::RichTextEdit::focusEntered, this, [this] {
    if (textShowing()) emit linkHoverChanged(true);
  });
  connect(&ed, &platform::RichTextEdit::focusLeft, this, [this] { disarmLinkHover(true); });
  // The control's own menu gives way to ours, which opens on the right button's release.
  ed.installEventFilter(this);
  ed.viewport()->installEventFilter(this);
  buildMenu();
}

RichTextContent::~RichTextContent() = default;

platform::RichTextEdit& RichTextContent::editor() const { return area_.textPane(); }

bool RichTextContent::textShowing() const { return area_.textInFront(); }

FormatChooser& RichTextContent::chooser() {
  if (chooser_) return *chooser_;
  if (!dialogs_) dialogs_ = std::make_unique<DialogFormatChooser>(area_.window());
  return *dialogs_;
}

// Storing ------------------------------------------------------------------------------------

void RichTextContent::savedata(int position) {
  const store::Book& book = session_.book();
  if (book.catalog.empty() || position < 0 || position >= book.catalog.size()) return;
  if (!textShowing()) return savePage(position);
  if (!session_.display().textChanged) return;
  saveText(position);
}

void RichTextContent::saveText(int position) {
  store::Book& book = session_.book();
  platform::RichTextEdit& ed = editor();
  platform::RichTextEdit& links = engine_.linkBuffer();
  try {
    const bool empty = ed.document()->isEmpty();
    if (empty) links.clear();
    store::PreparedContent content;
    std::size_t outside = 0;
    const std::string plain = ed.textCp936(&outside);
    if (session_.options().plainTextStorage && outside == 0) {
      content = store::EntryStore::preparePlainText(plain);
    } else if (session_.options().plainTextStorage) {
      // Plain text would turn what the code page lacks into '?': the unformatted text goes in
      // rich text in the book's format instead, with the text copy search reads.
      platform::RichTextEdit unformatted;
      unformatted.setPlainText(ed.toPlainText());
      BookFormat::rich1ini1(unformatted, book.textFormat);
      content = store::EntryStore::prepareRichText(unformatted.rtf(), {}, plain);
    } else {
      const std::string linkTable = links.document()->isEmpty() ? std::string() : links.textCp936();
      const std::string textCopy = empty ? std::string() : plain;
      content = store::EntryStore::prepareRichText(ed.rtf(), linkTable, textCopy);
    }
    store::EntryStore::commit(book, position, content);
  } catch (const std::exception&) {
    // The text stays in the editor and the mark stays set, so nothing typed is lost.
    session_.notices().raise(kStoreFailed);
    return;
  }
  session_.display().textChanged = false;
  emit session_.bookStateChanged();
}

void RichTextContent::savePage(int position) {
  store::Book& book = session_.book();
  book.catalog.entry(position).setLinkOffset(0);
  const QString page = session_.display().currentPageFile;
  store::PreparedContent content;
  try {
    if (page.isEmpty()) {
      // Nothing in the web view: the entry becomes an empty web archive.
      content.kind = ContentKind::WebArchive;
    } else {
      const std::filesystem::path path = page.toStdString();
      const std::string extension =
          text::asciiLower((QStringLiteral(".") + QFileInfo(page).suffix()).toStdString());
      if (extension.find(".htm") != std::string::npos) {
        content = store::EntryStore::prepareWebPage(path);
      } else if (const auto kind = store::kindForExtension(extension)) {
        content = store::EntryStore::prepareFile(path, *kind);
      } else {
        session_.notices().raise(kSaveFailed);
        return;
      }
    }
    store::EntryStore::commit(book, position, content);
  } catch (const std::exception&) {
    session_.notices().raise(kStoreFailed);
    return;
  }
  emit session_.bookStateChanged();
}

bool RichTextContent::hasUnsavedEdits() const {
  const store::Book& book = session_.book();
  const int current = book.currentEntry;
  if (!session_.display().textChanged || editor().isReadOnly()) return false;
  if (current < 0 || current >= book.catalog.size()) return false;
  const std::uint8_t kind = book.catalog.entry(current).kind();
  for (ContentKind never : {ContentKind::HelpFile, ContentKind::ProgramFile,
                            ContentKind::JpegPicture, ContentKind::GifPicture})
    if (isKind(kind, never)) return false;
  return textShowing() || isKind(kind, ContentKind::RichText);
}

void RichTextContent::storePendingEdits() {
  if (!hasUnsavedEdits()) return;
  // The edits are the editor's text, so it is stored from the text pane.
  if (!textShowing()) {
    area_.bringTextForward();
    session_.display().view = session::View::Text;
  }
  savedata(session_.book().currentEntry);
}

void RichTextContent::confirmEdits() {
  const store::Book& book = session_.book();
  session::DisplayState& d = session_.display();
  const int current = book.currentEntry;
  const bool valid = current >= 0 && current < book.catalog.size();
  if (!textShowing() && valid && !isKind(book.catalog.entry(current).kind(), ContentKind::RichText))
    d.textChanged = false;
  if (d.textChanged && !book.catalog.empty() && valid) savedata(current);
}

void RichTextContent::rich1ini() { BookFormat::rich1ini(editor(), session_.options().textFormat); }

// Formatting ---------------------------------------------------------------------------------

bool RichTextContent::editing() const {
  return !session_.book().locked() && !editor().isReadOnly();
}

void RichTextContent::flipStyle(int styleBit) {
  if (!editing() || !textShowing()) return;
  platform::RichTextEdit& ed = editor();
  const bool set = !(ed.charAttributes().style & styleBit);
  // Only the one property changes, so mixed selections keep their other styles.
  QTextCharFormat f;
  if (styleBit == CharAttributes::Bold) f.setFontWeight(set ? QFont::Bold : QFont::Normal);
  if (styleBit == CharAttributes::Italic) f.setFontItalic(set);
  if (styleBit == CharAttributes::Underline) f.setFontUnderline(set);
  if (styleBit == CharAttributes::StrikeOut) f.setFontStrikeOut(set);
  ed.mergeCurrentCharFormat(f);
}

void RichTextContent::align(ParagraphAttributes::Align alignment) {
  if (!editing() || !textShowing()) return;
  ParagraphAttributes a;
  a.align = alignment;
  editor().setParagraphAttributes(a, ParagraphAttributes::AlignField);
}

void RichTextContent::fontButton() {
  if (editing() && textShowing()) fontDialog();
}

void RichTextContent::paragraphButton() {
  if (editing() && textShowing()) paragraphDialog();
}

void RichTextContent::textFontCommand() {
  if (textShowing()) fontDialog();
}

void RichTextContent::fontDialog() {
  platform::RichTextEdit& ed = editor();
  // A reader may restyle the whole text; the read-only editor stores nothing of it.
  const bool whole = session_.book().locked() && ed.selectionLength() == 0;
  const int caret = ed.selectionStart();
  if (whole) ed.selectAll();
  const std::optional<FontChoice> choice = chooser().chooseFont(ed.charAttributes(), !whole);
  if (choice) {
    int fields = CharAttributes::StyleField;
    if (!choice->attributes.faceName.empty()) fields |= CharAttributes::FaceField;
    if (choice->attributes.sizePoints > 0) fields |= CharAttributes::SizeField;
    // Without a preset, black would repaint every link of the whole text.
    if (!whole || choice->colourChosen) fields |= CharAttributes::ColorField;
    ed.setCharAttributes(choice->attributes, fields);
  }
  if (whole) ed.setSelection(caret, 0);
  emit linkHoverChanged(true);
}

QColor RichTextContent::textColourFor(const QColor& chosen) {
  if (text::linkKindOf(chosen.rgb() & 0xFFFFFF) != text::LinkKind::None)
    return QColor::fromRgb(text::kNearLinkColour);
  return chosen;
}

void RichTextContent::colourDialog() {
  platform::RichTextEdit& ed = editor();
  const std::optional<QColor> chosen = chooser().chooseColour(ed.charAttributes().color);
  if (!chosen) return;
  CharAttributes a;
  a.color = textColourFor(*chosen);
  ed.setCharAttributes(a, CharAttributes::ColorField);
}

void RichTextContent::paragraphDialog() {
  if (!paragraph_) {
    paragraph_ = new ParagraphDialog(area_.window());
    connect(paragraph_, &ParagraphDialog::accepted, this, &RichTextContent::applyParagraph);
    connect(paragraph_, &ParagraphDialog::defaultsChosen, this, &RichTextContent::storeDefaults);
    connect(paragraph_, &ParagraphDialog::closed, this, [this] {
      if (textShowing()) emit linkHoverChanged(true);
    });
    const QPoint centre = editor().mapToGlobal(editor().rect().center());
    paragraph_->move(centre - QPoint(paragraph_->width() / 2, paragraph_->height() / 2));
  }
  platform::RichTextEdit& ed = editor();
  paragraph_->setValues(
      ParagraphValues::fromAttributes(ed.paragraphAttributes(), ed.charAttributes().offsetPoints));
  paragraph_->show();
  paragraph_->raise();
  paragraph_->activateWindow();
}

ParagraphDialog* RichTextContent::paragraphWindow() const { return paragraph_; }

void RichTextContent::applyParagraph(const ParagraphValues& values) {
  platform::RichTextEdit& ed = editor();
  ed.setParagraphAttributes(values.toAttributes(),
                            ParagraphAttributes::AllFields & ~ParagraphAttributes::AlignField);
  // The line-spacing value raises the characters; the control's line spacing stays.
  CharAttributes raise;
  raise.offsetPoints = values.value;
  ed.setCharAttributes(raise, CharAttributes::OffsetField);
}

void RichTextContent::storeDefaults(const ParagraphValues& values) {
  using R = store::TextFormatRecord;
  const ParagraphAttributes a = values.toAttributes();
  const double numbers[6] = {a.startIndent, a.offset,     a.rightIndent,
                             a.spaceBefore, a.spaceAfter, static_cast<double>(values.value)};
  for (R* record : {&session_.options().textFormat, &session_.book().textFormat})
    for (int i = 0; i < 6; ++i)
      record->setI32(R::kPara + 4 * i, static_cast<std::int32_t>(numbers[i]));
  emit session_.softwareDefaultsChanged();
}

// Pictures and word wrap ---------------------------------------------------------------------

void RichTextContent::importPicture() {
  const QString file = session_.prompter().openFile(PictureImport::dialogTitle(),
                                                    PictureImport::filter(), QString());
  if (!file.isEmpty()) insertPicture(file);
}

bool RichTextContent::insertPicture(const QString& file) {
  const QImage image = PictureImport::load(file);
  if (image.isNull()) return false;
  platform::RichTextEdit& ed = editor();
  const int start = ed.selectionStart();
  ed.replaceSelection(PictureImport::rtf(image));
  ed.setSelection(start + 1, 0);
  return true;
}

bool RichTextContent::wordWrapTicked() const { return editor().wordWrap(); }

void RichTextContent::toggleWordWrap() {
  store::Book& book = session_.book();
  const bool wrap = !editor().wordWrap();
  const int current = book.currentEntry;
  if (!book.catalog.empty() && current >= 0 && current < book.catalog.size()) {
    // The digit lives in the record and is saved with it; the book is not marked changed.
    store::CatalogEntry& e = book.catalog.entry(current);
    const std::uint8_t byte = e.musicStoreWrap();
    if (!wrap && byte < 10) e.setMusicStoreWrap(static_cast<std::uint8_t>(byte + 10));
    if (wrap && byte > 9) e.setMusicStoreWrap(static_cast<std::uint8_t>(byte - 10));
  }
  editor().setWordWrap(wrap);
}

// Find ---------------------------------------------------------------------------------------

void RichTextContent::find() {
  if (textShowing()) return editorFind();
  area_.webView().activate();
  findInWeb_ = true;
  if (!find_) editorFind();
  findInWeb_ = true;
  find_->show();
  find_->raise();
  find_->activateWindow();
}

void RichTextContent::editorFind() {
  if (!find_) {
    find_ = new FindDialog(area_.window());
    connect(find_, &FindDialog::findNext, this, [this](const QString& text) {
      if (findInWeb_) {
        area_.webView().find(text);
      } else {
        findNext(text);
      }
    });
  }
  findInWeb_ = false;
  platform::RichTextEdit& ed = editor();
  find_->setFindText(session::Session::fromBook(
      TextFinder::leadingBytes(ed.selectedTextCp936(), kFindPresetBytes)));
  const QPoint origin = ed.mapToGlobal(QPoint(0, 0));
  find_->move(origin.x(), (origin.y() + ed.height()) / 2);
  find_->show();
  find_->raise();
  find_->activateWindow();
}

FindDialog* RichTextContent::findWindow() const { return find_; }

bool RichTextContent::findNext(const QString& text) {
  if (finder_->next(editor(), session::Session::toBook(text))) return true;
  session_.prompter().message(QStringLiteral("查找结束!"));
  return false;
}

// The context menu and copy protection -------------------------------------------------------

void RichTextContent::buildMenu() {
  auto item = [this](const char* text, MenuRule rule, void (RichTextContent::*slot)()) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    connect(action, &QAction::triggered, this, slot);
    menu_->addItem(action, rule);
    return action;
  };
  item("字体颜色(&L)", MenuRule::Editing, &RichTextContent::colourDialog);
  item("字体设置(&F)", MenuRule::FontSettings, &RichTextContent::fontDialog);
  menu_->addSeparator();
  item("剪切(&T)", MenuRule::CuttingPasting, &RichTextContent::cut);
  item("复制(&C)", MenuRule::Copying, &RichTextContent::copy);
  item("粘贴(&P)", MenuRule::CuttingPasting, &RichTextContent::paste);
  item("撤消(&U)", MenuRule::Editing, &RichTextContent::undo);
  // Ctrl+Y redoes whatever key the desktop gives redo; the item only shows the key, which an
  // action of the editor carries (a hidden item's key would not work).
  const QKeySequence redoKey(Qt::CTRL | Qt::Key_Y);
  QAction* redoItem = item("恢复(&R)", MenuRule::Editing, &RichTextContent::redo);
  redoItem->setShortcut(redoKey);
  redoItem->setShortcutContext(Qt::WidgetShortcut);
  auto* redoAction = new QAction(this);
  redoAction->setShortcut(redoKey);
  redoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(redoAction, &QAction::triggered, this, &RichTextContent::redo);
  editor().addAction(redoAction);
  item("全选(&A)", MenuRule::Copying, &RichTextContent::selectAll);
  menu_->addSeparator();
  item("导入图片(&T)", MenuRule::Editing, &RichTextContent::importPicture);
  menu_->addSeparator();
  item("插入表格...", MenuRule::EditingOutsideTable, &RichTextContent::insertTable);
  // The table edits act on the caret's cell, or on the rows or columns of the selected cells.
  auto tableItem = [this](const char* text, bool (*edit)(QTextCursor)) {
    auto* action = new QAction(QString::fromUtf8(text), this);
    connect(action, &QAction::triggered, this, [this, edit] {
      if (editing()) edit(editor().textCursor());
    });
    menu_->addItem(action, MenuRule::EditingInTable);
  };
  tableItem("插入行(上方)", [](QTextCursor c) { return platform::insertTableRow(c, false); });
  tableItem("插入行(下方)", [](QTextCursor c) { return platform::insertTableRow(c, true); });
  tableItem("插入列(左侧)", [](QTextCursor c) { return platform::insertTableColumn(c, false); });
  tableItem("插入列(右侧)", [](QTextCursor c) { return platform::insertTableColumn(c, true); });
  tableItem("删除行", &platform::removeTableRows);
  tableItem("删除列", &platform::removeTableColumns);
}

void RichTextContent::insertTable() {
  if (!editing()) return;
  const std::optional<TableSize> size = chooser().chooseTableSize();
  if (!size) return;
  platform::RichTextEdit& ed = editor();
  const int rows = std::clamp(size->rows, 1, TableSize::kMaxRows);
  const int columns = std::clamp(size->columns, 1, TableSize::kMaxColumns);
  // Most of the text's width, leaving room for the borders and the caret.
  const double width =
      0.9 * (ed.document()->textWidth() > 0 ? ed.document()->textWidth() : ed.viewport()->width());
  QTextTable* table =
      platform::insertTable(ed.textCursor(), rows, columns, std::clamp(width, 120.0, 1200.0));
  if (table) ed.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

void RichTextContent::updateEditorMenu() {
  const store::Book& book = session_.book();
  const platform::RichTextEdit& ed = editor();
  const int current = book.currentEntry;
  const bool entryForbids =
      current >= 0 && current < book.catalog.size() && book.catalog.entry(current).noCopy();
  MenuState s;
  s.readOnly = ed.isReadOnly();
  s.editing = editing();
  s.hasSelection = ed.selectionLength() > 0;
  s.copyAllowed = book.noCopy != 2 && !entryForbids;
  s.modifyLock = book.locked() && book.openMode == store::OpenMode::Normal;
  s.fontSettings = book.settings.u8(store::SettingsBlock::kShowFontBrowse) == 1;
  s.inTable = ed.textCursor().currentTable() != nullptr;
  s.locked = book.locked();
  menu_->update(s);
}

void RichTextContent::cut() {
  editor().cut();
  emit linkHoverChanged(true);
}

void RichTextContent::copy() {
  editor().copy();
  emit linkHoverChanged(true);
}

void RichTextContent::paste() {
  // Plain text takes the software default format of the insertion point.
  rich1ini();
  editor().paste();
  emit linkHoverChanged(true);
}

void RichTextContent::undo() { editor().undo(); }

void RichTextContent::redo() {
  if (editing()) editor().redo();
}

void RichTextContent::selectAll() {
  editor().setFocus(Qt::OtherFocusReason);
  editor().selectAll();
}

bool RichTextContent::copyProtected() const {
  const store::Book& book = session_.book();
  if (!editor().isReadOnly()) return false;
  const int current = book.currentEntry;
  return book.noCopy == 2 ||
         (current >= 0 && current < book.catalog.size() && book.catalog.entry(current).noCopy());
}

void RichTextContent::disarmLinkHover(bool restoreCursor) {
  emit linkHoverChanged(false);
  if (restoreCursor) editor().setMouseCursor(QCursor(Qt::IBeamCursor));
}

void RichTextContent::moveFocusToSink() {
  if (sink_) sink_->setFocus(Qt::OtherFocusReason);
}

void RichTextContent::onKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  if (!copyProtected()) return;
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt) {
    // No shortcut may reach the editor.
    moveFocusToSink();
    return;
  }
  if ((modifiers & Qt::ControlModifier) && (key == Qt::Key_C || key == Qt::Key_Insert)) key = 0;
}

void RichTextContent::onMouseDown(Qt::MouseButton button, QPoint position) {
  platform::RichTextEdit& ed = editor();
  if (button == Qt::RightButton) {
    rightPressStart_ = ed.selectionStart();
    rightPressLength_ = ed.selectionLength();
    // In a writable text the menu acts where it was opened, as word processors do, unless
    // it was opened on the selection.
    const QTextCursor clicked = ed.cursorForPosition(position);
    const QTextCursor current = ed.textCursor();
    const bool onSelection = current.hasSelection() &&
                             clicked.position() >= current.selectionStart() &&
                             clicked.position() <= current.selectionEnd();
    if (editing() && !onSelection) ed.setTextCursor(clicked);
  } else if (button == Qt::LeftButton && copyProtected() && ed.selectionLength() == 1) {
    ed.setSelection(ed.textCursor().position(), 0);
  }
}

void RichTextContent::onMouseMove(Qt::MouseButtons buttons) {
  // Nothing can be selected by dragging in a protected text.
  if (buttons != Qt::NoButton && copyProtected() && editor().selectionLength() > 0)
    editor().setSelection(editor().textCursor().position(), 0);
}

void RichTextContent::onMouseUp(Qt::MouseButton button, QPoint position) {
  if (button != Qt::RightButton) return;
  platform::RichTextEdit& ed = editor();
  if (ed.isReadOnly() && ed.selectionLength() == 1 &&
      (ed.selectionStart() != rightPressStart_ || rightPressLength_ != 1))
    ed.setSelection(ed.selectionStart(), 0);
  updateEditorMenu();
  if (!menu_->shownItems().isEmpty()) menu_->popup(ed.viewport()->mapToGlobal(position));
}

bool RichTextContent::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) return true;
  if (watched == &editor() && event->type() == QEvent::ReadOnlyChange)
    emit editingChanged(editing());
  return QObject::eventFilter(watched, event);
}

}  // namespace mzws::content
