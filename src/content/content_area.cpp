#include "content/content_area.h"

#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "platform/rich_text_edit.h"
#include "platform/web_view.h"

namespace mzws::content {
namespace {

// A widget a tool bar holds shows and hides only through the tool bar's action for it.
void setButtonVisible(QToolButton* button, bool visible) {
  if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget())) {
    for (QAction* action : bar->actions()) {
      auto* holder = qobject_cast<QWidgetAction*>(action);
      if (holder && holder->defaultWidget() == button) {
        holder->setVisible(visible);
        return;
      }
    }
  }
  button->setVisible(visible);
}

QToolButton* makeButton(const QString& text, const QString& hint) {
  auto* b = new QToolButton;
  b->setText(text);
  b->setToolTip(hint);
  b->setAccessibleName(hint);
  return b;
}

}  // namespace

ContentArea::ContentArea(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("文档显示区"));

  text_ = new platform::RichTextEdit(this);
  text_->setAccessibleName(QStringLiteral("文本编辑框"));

  webPane_ = new QWidget(this);
  webPane_->setAccessibleName(QStringLiteral("网页框"));
  auto* layout = new QVBoxLayout(webPane_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  message_ = new QLabel(webPane_);
  message_->setAccessibleName(QStringLiteral("提示信息"));
  message_->setWordWrap(true);
  message_->setContentsMargins(6, 4, 6, 4);
  message_->hide();
  web_ = new platform::WebView(webPane_);
  web_->setAccessibleName(QStringLiteral("网页浏览框"));
  layout->addWidget(message_);
  layout->addWidget(web_, 1);
  webPane_->hide();

  cover_ = new QWidget(this);
  cover_->setAccessibleName(QStringLiteral("遮盖面板"));
  cover_->setAutoFillBackground(true);
  QPalette white = cover_->palette();
  white.setColor(QPalette::Window, Qt::white);
  cover_->setPalette(white);
  cover_->hide();

  toggle_ = makeButton(QStringLiteral("TXT"), QStringLiteral("文本编辑框和其它文件格式编辑框转换"));
  zoom_ = {makeButton(QStringLiteral("+"), QStringLiteral("放大图片")),
           makeButton(QStringLiteral("-"), QStringLiteral("缩小图片")),
           makeButton(QStringLiteral("[ ]"), QStringLiteral("图片全部可视"))};
  hideZoomButtons();
}

ContentArea::~ContentArea() {
  // Buttons no tool bar took are still ours.
  if (toggle_ && !toggle_->parent()) delete toggle_;
  for (auto& b : zoom_)
    if (b && !b->parent()) delete b;
}

void ContentArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (QWidget* w : {static_cast<QWidget*>(text_), webPane_, cover_}) w->setGeometry(rect());
}

void ContentArea::bringTextForward() {
  const bool changed = !textInFront();
  toggle_->setText(QStringLiteral("TXT"));
  text_->show();
  text_->raise();
  webPane_->hide();
  if (cover_->isVisible()) cover_->raise();
  if (changed) emit viewChanged(true);
}

void ContentArea::bringWebForward() {
  const bool changed = textInFront();
  toggle_->setText(QStringLiteral("COM"));
  webPane_->show();
  webPane_->raise();
  text_->hide();
  if (cover_->isVisible()) cover_->raise();
  if (changed) emit viewChanged(false);
}

bool ContentArea::textInFront() const { return toggle_->text() == u"TXT"; }

void ContentArea::showWebPane() {
  webPane_->show();
  webPane_->raise();
}

void ContentArea::hideWebPane() { webPane_->hide(); }

void ContentArea::showCover() {
  cover_->show();
  cover_->raise();
}

void ContentArea::hideCover() { cover_->hide(); }

void ContentArea::showMessage(const QString& text) {
  message_->setText(text);
  message_->show();
}

void ContentArea::clearMessage() {
  message_->hide();
  message_->clear();
}

void ContentArea::hideZoomButtons() {
  for (auto& b : zoom_) setButtonVisible(b, false);
}

}  // namespace mzws::content
