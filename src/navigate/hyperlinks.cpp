#include "navigate/hyperlinks.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "navigate/catalog_navigator.h"
#include "navigate/catalog_pane.h"
#include "navigate/editor_links.h"
#include "navigate/link_dialog.h"
#include "navigate/link_hover.h"
#include "platform/desktop.h"
#include "platform/rich_text_edit.h"
#include "session/session.h"
#include "store/book_links.h"
#include "text/bytes.h"
#include "text/link_rules.h"
#include "text/version.h"

namespace mzws::navigate {
namespace {

using text::LinkKind;
using Kind = LinkDialog::Kind;

QColor colourOf(LinkKind kind) { return QColor::fromRgb(text::linkColourOf(kind)); }

LinkKind linkKindOf(Kind kind) {
  switch (kind) {
    case Kind::Web:
      return LinkKind::Web;
    case Kind::Entry:
      return LinkKind::Entry;
    case Kind::File:
      break;
  }
  return LinkKind::File;
}

// Black text without bold, italic, underline or strike-out.
QTextCharFormat plainFormat() {
  QTextCharFormat f;
  f.setForeground(QColor(0, 0, 0));
  f.setFontWeight(QFont::Normal);
  f.setFontItalic(false);
  f.setFontUnderline(false);
  f.setFontStrikeOut(false);
  return f;
}

std::string trimmed(const std::string& cp936) { return std::string(text::trim(cp936)); }

}  // namespace

Hyperlinks::Hyperlinks(session::Session& session, content::ContentArea& area,
                       content::ContentEngine& engine, content::RichTextContent& richText,
                       CatalogPane& pane, CatalogNavigator& navigator, QObject* parent)
    : QObject(parent),
      session_(session),
      area_(area),
      engine_(engine),
      richText_(richText),
      pane_(pane),
      navigator_(navigator),
      hover_(std::make_unique<LinkHover>(area.textPane(),
                                         [this] { return !linksOff_ && hasLinks(); })),
      programFolder_(session.programPath().parent_path()) {
  platform::RichTextEdit& editor = area_.textPane();
  connect(&richText_, &content::RichTextContent::linkHoverChanged, hover_.get(),
          &LinkHover::setArmed);
  connect(&session_, &session::Session::currentEntryChanged, hover_.get(), &LinkHover::clear);
  connect(&editor, &platform::RichTextEdit::linkClicked, this, [this](const QString& address) {
    if (linksOff_) return;
    addressClicked_ = true;
    pending_ = address;
    link1Click();
  });
  connect(&editor, &platform::RichTextEdit::mouseUp, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
            if (button == Qt::LeftButton) onLeftUp();
          });
  connect(&session_, &session::Session::pageLinkClicked, this, &Hyperlinks::followPageLink);
}

Hyperlinks::~Hyperlinks() = default;

LinkDialog* Hyperlinks::dialog() const { return dialog_; }

QAction* Hyperlinks::option(const QString& text, bool checked, void (Hyperlinks::*set)(bool)) {
  auto* a = new QAction(text, this);
  a->setCheckable(true);
  a->setChecked(checked);
  connect(a, &QAction::toggled, this, [this, set](bool on) { (this->*set)(on); });
  return a;
}

void Hyperlinks::addEditorMenuItems() {
  content::EditorMenu& menu = richText_.editorMenu();
  QAction* first = menu.actions().value(0);
  auto* insert = new QMenu(QStringLiteral("插入超链接(&I)"), &menu);
  insert->addAction(QStringLiteral("前一页超链接(&F)"), this,
                    [this] { insertPageLink(PageLink::Previous); });
  insert->addAction(QStringLiteral("后一页超链接(&B)"), this,
                    [this] { insertPageLink(PageLink::Next); });
  insert->addAction(QStringLiteral("首页超链接(&A)"), this,
                    [this] { insertPageLink(PageLink::Home); });
  menu.insertItem(first, insert->menuAction(), content::MenuRule::Editing);
  auto* dialogItem = new QAction(QStringLiteral("超链接(&K)"), this);
  connect(dialogItem, &QAction::triggered, this, &Hyperlinks::linkshow);
  menu.insertItem(first, dialogItem, content::MenuRule::EditingWithSelection);
  menu.insertSeparator(first);

  menu.addSeparator();
  linksOffItem_ = option(QStringLiteral("关闭超链接(&Q)"), linksOff_, &Hyperlinks::setLinksOff);
  menu.addItem(linksOffItem_, content::MenuRule::Always);
  newWindowItem_ =
      option(QStringLiteral("在新窗口中打开网页(&N)"), newWindow_, &Hyperlinks::setNewWindow);
  menu.addItem(newWindowItem_, content::MenuRule::Always);
}

void Hyperlinks::tick(QAction* option, bool on) {
  if (option && option->isChecked() != on) option->setChecked(on);
}

void Hyperlinks::setLinksOff(bool off) {
  linksOff_ = off;
  tick(linksOffItem_, off);
  if (off) hover_->clear();
}

void Hyperlinks::setNewWindow(bool on) {
  newWindow_ = on;
  tick(newWindowItem_, on);
}

bool Hyperlinks::hasLinks() const {
  const store::Book& book = session_.book();
  const int current = book.currentEntry;
  if (!area_.textInFront() || current < 0 || current >= book.catalog.size()) return false;
  if (book.catalog.entry(current).kind() != static_cast<std::uint8_t>(store::ContentKind::RichText))
    return false;
  // Books before 3.3 kept no link tables; each of their texts may hold links.
  return !engine_.linkBuffer().document()->isEmpty() ||
         text::versionOlder(book.versionString(), "3.3");
}

text::LinkTable Hyperlinks::table() const {
  platform::RichTextEdit& buffer = engine_.linkBuffer();
  return text::LinkTable(buffer.document()->isEmpty() ? std::string() : buffer.textCp936());
}

void Hyperlinks::setTable(const text::LinkTable& table) {
  engine_.linkBuffer().setTextCp936(table.bytes());
}

// The dialog ----------------------------------------------------------------------------------

void Hyperlinks::makeDialog() {
  if (dialog_) return;
  dialog_ = new LinkDialog(pane_.model(), area_.window());
  connect(dialog_, &LinkDialog::entryClicked, this, [this](int position) {
    dialog_->setKind(Kind::Entry);
    dialog_->setAddress(session::Session::fromBook(session_.book().catalog.title(position)));
  });
  connect(dialog_, &LinkDialog::browseRequested, this, [this] {
    const QString file = session_.prompter().openFile(
        QStringLiteral("打开外部链接文件"),
        QStringLiteral("可执行文件(*.exe)|*.EXE|所有文件(*.*)|*.*"), QString());
    if (!file.isEmpty()) dialog_->setAddress(file);
  });
  connect(dialog_, &LinkDialog::applyRequested, this, [this] {
    if (applyDialog()) linkhide();
  });
  connect(dialog_, &QDialog::rejected, this, &Hyperlinks::linkhide);
}

void Hyperlinks::linkButton() {
  if (richText_.editing() && area_.textInFront()) linkshow();
}

void Hyperlinks::linkshow() {
  platform::RichTextEdit& editor = area_.textPane();
  if (editor.selectionLength() == 0) {
    session_.prompter().message(QStringLiteral("先选择要超链接的文字!"));
    return;
  }
  makeDialog();
  dialogStart_ = editor.selectionStart();
  dialogLength_ = editor.selectionLength();
  const std::string linkText = trimmed(editor.selectedTextCp936());
  if (const auto found = table().find(linkText)) {
    dialog_->setAddress(session::Session::fromBook(found->target));
    switch (text::linkKindOf(editor.charAttributes().color.rgb() & 0xFFFFFF)) {
      case LinkKind::Entry:
        dialog_->setKind(Kind::Entry);
        break;
      case LinkKind::Web:
        dialog_->setKind(Kind::Web);
        break;
      case LinkKind::File:
        dialog_->setKind(Kind::File);
        break;
      case LinkKind::Note:
      case LinkKind::None:
        break;
    }
  } else {
    dialog_->setAddress(session::Session::fromBook(linkText));
  }
  emit dialogShown(true);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
  dialog_->addressBox().setFocus(Qt::OtherFocusReason);
}

void Hyperlinks::linkhide() {
  if (dialog_ && dialog_->isVisible()) dialog_->hide();
  emit dialogShown(false);
  // The window the dialog rested gets the keyboard back, and in it the editor.
  area_.window()->activateWindow();
  area_.textPane().setFocus(Qt::OtherFocusReason);
}

bool Hyperlinks::applyDialog() {
  if (!dialog_) return false;
  platform::RichTextEdit& editor = area_.textPane();
  editor.setSelection(dialogStart_, dialogLength_);
  const std::string linkText = trimmed(editor.selectedTextCp936());
  const std::string target = trimmed(session::Session::toBook(dialog_->address()));
  text::LinkTable links = table();
  if (target != linkText) {
    // A target of more than three digits' length would break every record after it.
    if (!target.empty() && !text::LinkTable::fits(target)) {
      session_.prompter().message(
          QStringLiteral("超链接地址太长：最多%1个字节（一个汉字占两个字节），现在有%2个字节。")
              .arg(text::LinkTable::kMaxTarget)
              .arg(target.size()));
      return false;
    }
    if (links.find(linkText)) {
      if (target.empty())
        links.remove(linkText);
      else
        links.replace(linkText, target);
    } else if (!target.empty()) {
      links.append(linkText, target);
    }
  }

  QTextCursor c = editor.textCursor();
  c.beginEditBlock();
  if (!target.empty()) {
    // A space after a link at the end of a line keeps what is typed next out of it.
    const int end = c.selectionEnd();
    const QTextDocument& document = *editor.document();
    const QChar next = document.characterAt(end);
    if (end >= document.characterCount() - 1 || next == QChar::ParagraphSeparator ||
        next == QChar::LineSeparator) {
      QTextCursor after(editor.document());
      after.setPosition(end);
      after.insertText(QStringLiteral(" "), plainFormat());
    }
    QTextCharFormat f = plainFormat();
    f.setForeground(colourOf(linkKindOf(dialog_->kind())));
    f.setFontUnderline(!dialog_->noUnderline());
    QTextCursor link(editor.document());
    link.setPosition(dialogStart_);
    link.setPosition(dialogStart_ + dialogLength_, QTextCursor::KeepAnchor);
    link.mergeCharFormat(f);
    links.markIfEmpty(text::LinkTable::kDialogMarker);
  } else {
    c.mergeCharFormat(plainFormat());
  }
  c.endEditBlock();
  editor.setSelection(dialogStart_, dialogLength_);
  setTable(links);
  session_.display().textChanged = true;
  return true;
}

void Hyperlinks::insertPageLink(PageLink which) {
  platform::RichTextEdit& editor = area_.textPane();
  if (!richText_.editing()) return;
  static const char* const kTexts[] = {" 前一页", " 后一页", " 首页"};
  QTextCursor c = editor.textCursor();
  c.clearSelection();
  QTextCharFormat black = c.charFormat();
  black.setForeground(QColor(0, 0, 0));
  QTextCharFormat link = black;
  link.setForeground(colourOf(LinkKind::Entry));
  c.beginEditBlock();
  c.insertText(QStringLiteral(" "), black);
  c.insertText(QString::fromUtf8(kTexts[static_cast<int>(which)]), link);
  c.insertText(QStringLiteral("  "), black);
  c.endEditBlock();
  editor.setTextCursor(c);
  text::LinkTable links = table();
  links.markIfEmpty(text::LinkTable::kInsertMarker);
  setTable(links);
  session_.display().textChanged = true;
}

// Following -----------------------------------------------------------------------------------

void Hyperlinks::onLeftUp() {
  const bool byEditor = addressClicked_;
  addressClicked_ = false;
  // A release that ends a selection made by dragging or double-clicking selects; it does not
  // follow the link it started on.
  if (byEditor || !hover_->handShown() || area_.textPane().selectionLength() > 0) return;
  follow();
}

void Hyperlinks::follow() {
  const LinkKind kind = hover_->kind();
  const int at = hover_->position();
  hover_->clear();
  if (kind == LinkKind::None || at < 0) return;
  const std::string linkText = getlinkstr(*area_.textPane().document(), at);
  if (linkText.empty()) return;
  const std::string target = table().targetOf(linkText);
  switch (kind) {
    case LinkKind::File:
      openFileLink(target);
      break;
    case LinkKind::Web:
      pending_ = session::Session::fromBook(target);
      link1Click();
      break;
    case LinkKind::Entry:
    case LinkKind::Note:
      gosuplink(target, linkText, kind, false);
      break;
    case LinkKind::None:
      break;
  }
}

void Hyperlinks::gosuplink(const std::string& target, const std::string& linkText, LinkKind kind,
                           bool fromPage) {
  const store::Book& book = session_.book();
  const store::LinkDestination d =
      store::BookLinks(book).destination(book.currentEntry, target, linkText, kind, fromPage);
  if (d.annotation) {
    emit session_.annotationRequested(session::Session::fromBook(*d.annotation), QCursor::pos());
    return;
  }
  navigator_.jump(d.position);
}

void Hyperlinks::followPageLink(const QString& raw) {
  const QString address = raw.trimmed();
  const bool inBook = address.startsWith(QLatin1String("http:ml-"), Qt::CaseInsensitive);
  const bool annotation = address.startsWith(QLatin1String("http:zs-"), Qt::CaseInsensitive);
  if (!inBook && !annotation) return;
  // An in-book title from the ninth character; an annotation as "zs-" and its name.
  QString name = address.mid(inBook ? 8 : 5);
  if (name.contains(QLatin1String(".htm"))) return;
  name.replace(QLatin1String("%20"), QLatin1String(" "));
  const std::string bytes = session::Session::toBook(name);
  gosuplink(bytes, bytes, inBook ? LinkKind::Entry : LinkKind::Note, annotation);
}

void Hyperlinks::link1Click() {
  QString address = pending_.isEmpty()
                        ? session::Session::fromBook(area_.textPane().selectedTextCp936())
                        : pending_;
  pending_.clear();
  address = address.trimmed();
  if (address.isEmpty())
    address = QString::fromStdString(session_.options().linkAddresses.homePage);
  if (text::addressWay(session::Session::toBook(address), newWindow_) == text::AddressWay::Browser)
    ielinknewwindows(address);
  else
    openAddress(address);
}

QString Hyperlinks::getieexename() const { return session_.desktop().browserProgram(); }

void Hyperlinks::ielinknewwindows(const QString& address) {
  const QString browser = getieexename();
  const std::string host = session_.options().linkAddresses.keywordHost;
  const QString given = session::Session::fromBook(
      text::browserAddress(session::Session::toBook(address), !browser.isEmpty(), host));
  if (browser.isEmpty())
    openAddress(given);
  else
    session_.desktop().startBrowser(browser, given);
}

void Hyperlinks::openAddress(const QString& address) {
  // "www." alone names no scheme; the desktop is given a whole address, never a file name.
  const bool bare = address.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
  session_.desktop().open(bare ? QStringLiteral("http://") + address : address);
}

void Hyperlinks::openFileLink(const std::string& target) {
  const QString named = session::Session::fromBook(target);
  const std::vector<std::filesystem::path> files =
      store::BookLinks::fileCandidates(target, programFolder_);
  if (files.empty()) {
    session_.prompter().message(QStringLiteral("不存在文件") + named);
    return;
  }
  for (const std::filesystem::path& file : files)
    if (openFile(file)) return;
  session_.prompter().message(QStringLiteral("不存在文件") + named +
                              QStringLiteral("\r或不存在打开程序"));
}

bool Hyperlinks::openFile(const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  if (!platform::isProgramFile(path)) return session_.desktop().open(path);
  // A program runs only when the reader lets the book run what it names.
  const QFileInfo info(path);
  if (!engine_.mayRun(info.fileName(), session_.book().currentEntry, true)) return true;
  return session_.desktop().launch(info.absoluteFilePath(), info.absolutePath());
}

}  // namespace mzws::navigate
