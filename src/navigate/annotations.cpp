#include "navigate/annotations.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "content/rich_text_content.h"
#include "navigate/annotation_panel.h"
#include "navigate/annotation_popup.h"
#include "platform/rich_text_edit.h"
#include "session/session.h"
#include "text/annotation_text.h"
#include "text/bytes.h"
#include "text/link_colours.h"
#include "text/link_table.h"

namespace mzws::navigate {
namespace {

// The book keeps lines ending CR LF; the boxes show them as line feeds.
QString shown(const std::string& cp936) {
  return session::Session::fromBook(cp936).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string stored(QString text) {
  return session::Session::toBook(text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

}  // namespace

Annotations::Annotations(session::Session& session, content::ContentArea& area,
                         content::RichTextContent& richText, content::ContentEngine& engine,
                         QWidget* host, QObject* parent)
    : QObject(parent),
      session_(session),
      area_(area),
      richText_(richText),
      engine_(engine),
      host_(host),
      panel_(new AnnotationPanel(host)),
      popup_(new AnnotationPopup(host)) {
  panel_->hide();
  connect(panel_->newButton(), &QPushButton::clicked, this, &Annotations::clearBoxes);
  connect(panel_->okButton(), &QPushButton::clicked, this, &Annotations::accept);
  connect(panel_->closeButton(), &QPushButton::clicked, this, &Annotations::close);
  connect(panel_->helpButton(), &QPushButton::clicked, this, &Annotations::helpRequested);
  connect(panel_->listBox(), &QPlainTextEdit::textChanged, this, &Annotations::listEdited);
  connect(popup_, &AnnotationPopup::doubleClicked, this,
          [this] { area_.textPane().setFocus(Qt::OtherFocusReason); });
  connect(&richText_, &content::RichTextContent::editingChanged, this, &Annotations::followEditor);
  connect(&session_, &session::Session::annotationRequested, this, &Annotations::popUp);
  connect(&session_, &session::Session::bookAboutToBeReplaced, this, [this] {
    popup_->hide();
    close();
  });
  // A merged book brings its annotations after the open book's own.
  connect(&session_, &session::Session::catalogChanged, this, [this] {
    if (panel_->isVisible()) showList();
  });
}

Annotations::~Annotations() = default;

std::string Annotations::nameFromSelection(std::string_view selected) {
  const std::string_view name = text::trim(selected);
  return name.size() > kMaxSelectedName ? std::string() : std::string(name);
}

void Annotations::openFromMenu() {
  platform::RichTextEdit& ed = area_.textPane();
  ed.setSelection(ed.selectionStart() + ed.selectionLength(), 0);
  showPanel();
  panel_->nameBox()->setFocus(Qt::OtherFocusReason);
}

void Annotations::openFromEditor() {
  const std::string name = nameFromSelection(area_.textPane().selectedTextCp936());
  panel_->nameBox()->setText(session::Session::fromBook(name));
  panel_->textBox()->clear();
  showPanel();
  if (name.empty())
    panel_->nameBox()->setFocus(Qt::OtherFocusReason);
  else
    panel_->textBox()->setFocus(Qt::OtherFocusReason);
}

void Annotations::clearBoxes() {
  panel_->nameBox()->clear();
  panel_->textBox()->clear();
}

void Annotations::accept() {
  const QString nameText = panel_->nameBox()->text();
  const QString bodyText = panel_->textBox()->toPlainText();
  if (nameText.isEmpty() || bodyText.isEmpty()) {
    session_.prompter().message(QStringLiteral("注释标题和内容都不能为空!"));
    panel_->nameBox()->setFocus(Qt::OtherFocusReason);
    return;
  }
  const std::string name = session::Session::toBook(nameText);
  store::Book& book = session_.book();
  platform::RichTextEdit& ed = area_.textPane();
  if (!ed.isReadOnly()) text::removeAnnotation(book.annotations, name);
  text::appendAnnotation(book.annotations, name, stored(bodyText));
  book.markChanged();
  emit session_.bookStateChanged();

  // The selected word becomes the annotation's link.
  if (session_.display().view == session::View::Text && richText_.editing() &&
      ed.selectionLength() > 0 && text::trim(ed.selectedTextCp936()) == name) {
    platform::CharAttributes link;
    link.color = QColor::fromRgb(text::linkColourOf(text::LinkKind::Note));
    ed.setCharAttributes(link, platform::CharAttributes::ColorField);
    platform::RichTextEdit& links = engine_.linkBuffer();
    if (links.document()->isEmpty()) links.setTextCp936(text::LinkTable::kInsertMarker);
  }
  showList();
}

void Annotations::close() { panel_->hide(); }

bool Annotations::popUp(const QString& name, const QPoint& globalPos) {
  const std::optional<std::string> found =
      text::findAnnotation(session_.book().annotations, session::Session::toBook(name));
  if (!found || found->empty()) return false;
  popup_->showText(shown(*found), globalPos);
  return true;
}

void Annotations::showPanel() {
  showList();
  followEditor();
  if (host_) {
    // At the right, below the menus and the tool bar, clear of the text being annotated.
    panel_->move(std::max(0, host_->width() - panel_->width() - 16), 80);
  }
  panel_->show();
  panel_->raise();
}

void Annotations::showList() {
  showingList_ = true;
  panel_->listBox()->setPlainText(shown(session_.book().annotations));
  showingList_ = false;
}

void Annotations::listEdited() {
  if (showingList_ || panel_->listBox()->isReadOnly()) return;
  store::Book& book = session_.book();
  book.annotations = stored(panel_->listBox()->toPlainText());
  book.markChanged();
  emit session_.bookStateChanged();
}

void Annotations::followEditor() { panel_->listBox()->setReadOnly(area_.textPane().isReadOnly()); }

}  // namespace mzws::navigate
