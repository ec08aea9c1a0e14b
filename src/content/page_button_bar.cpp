#include "content/page_button_bar.h"

#include <QMenu>
#include <QToolButton>
#include <algorithm>

namespace mzws::content {
namespace {

constexpr int kLeft = 2;
constexpr int kGap = 2;
constexpr int kGapAfterHelp = 4;
constexpr int kMargin = 2;  // above and below the buttons

const char* const kCaptions[PageButtonBar::kButtons] = {"使用帮助", "新建",     "另存为",  "转换",
                                                        "网页源码", "编辑网页", "确认修改"};
const char* const kNames[PageButtonBar::kButtons] = {
    "pageHelpButton",   "pageNewButton",  "pageSaveAsButton", "pageConvertButton",
    "pageSourceButton", "pageEditButton", "pageConfirmButton"};

}  // namespace

PageButtonBar::PageButtonBar(QWidget* parent)
    : QWidget(parent), newMenu_(new QMenu(this)), convertMenu_(new QMenu(this)) {
  setObjectName(QStringLiteral("pageButtonBar"));
  setAccessibleName(QStringLiteral("网页按钮栏"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  for (int i = 0; i < kButtons; ++i) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(kCaptions[i]));
    b->setObjectName(QLatin1String(kNames[i]));
    b->setAccessibleName(b->text());
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    buttons_[static_cast<std::size_t>(i)] = b;
  }
  newMenu_->setObjectName(QStringLiteral("pageNewMenu"));
  convertMenu_->setObjectName(QStringLiteral("pageConvertMenu"));
  setEditing(false);
  layOut();
}

void PageButtonBar::popUp(Button b, QMenu& menu) {
  const QToolButton& at = button(b);
  menu.popup(at.mapToGlobal(QPoint(0, at.height())));
}

void PageButtonBar::setButtonShown(Button b, bool shown) {
  button(b).setHidden(!shown);
  layOut();
}

bool PageButtonBar::buttonShown(Button b) const { return !button(b).isHidden(); }

void PageButtonBar::setEditing(bool editing) {
  QToolButton& b = button(Edit);
  b.setText(editing ? QStringLiteral("浏览网页") : QStringLiteral("编辑网页"));
  b.setAccessibleName(b.text());
  QFont font = b.font();
  font.setBold(!editing);
  b.setFont(font);
  layOut();
}

bool PageButtonBar::editing() const { return button(Edit).text() == u"浏览网页"; }

QList<int> PageButtonBar::positions(const QList<int>& widths, const QList<bool>& shown) {
  QList<int> xs;
  int x = kLeft;
  for (qsizetype i = 0; i < widths.size(); ++i) {
    if (!shown.value(i)) {
      xs << -1;
      continue;
    }
    xs << x;
    x += widths[i] + (i == Help ? kGapAfterHelp : kGap);
  }
  return xs;
}

void PageButtonBar::layOut() {
  QList<int> widths;
  QList<bool> shown;
  for (QToolButton* b : buttons_) {
    widths << b->sizeHint().width();
    shown << !b->isHidden();
  }
  const QList<int> xs = positions(widths, shown);
  for (int i = 0; i < kButtons; ++i) {
    if (xs[i] < 0) continue;
    QToolButton* b = buttons_[static_cast<std::size_t>(i)];
    b->setGeometry(xs[i], kMargin, widths[i], b->sizeHint().height());
  }
  updateGeometry();
}

QSize PageButtonBar::sizeHint() const {
  int height = 0;
  for (QToolButton* b : buttons_) height = std::max(height, b->sizeHint().height());
  return {0, height + 2 * kMargin};
}

}  // namespace mzws::content
