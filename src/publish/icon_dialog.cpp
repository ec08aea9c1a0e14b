#include "publish/icon_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "publish/icon_changer.h"

namespace mzws::publish {
namespace {

QLabel* iconBox(QWidget* parent, const QString& name, const QString& accessible) {
  auto* box = new QLabel(parent);
  box->setObjectName(name);
  box->setAccessibleName(accessible);
  box->setFixedSize(36, 36);
  box->setAlignment(Qt::AlignCenter);
  box->setFrameShape(QFrame::Box);
  return box;
}

}  // namespace

IconDialog::IconDialog(session::Session& session, QWidget* parent)
    : QDialog(parent), changer_(new IconChanger(session, this)) {
  setObjectName(QStringLiteral("iconDialog"));
  setWindowTitle(QStringLiteral("更换图标"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(180, 220, 160));
  setPalette(palette);

  target_ = new QLineEdit(this);
  target_->setObjectName(QStringLiteral("iconTarget"));
  target_->setAccessibleName(QStringLiteral("目标文件"));
  target_->setReadOnly(true);
  result_ = new QLineEdit(this);
  result_->setObjectName(QStringLiteral("iconResult"));
  result_->setAccessibleName(QStringLiteral("生成文件"));
  result_->setReadOnly(true);
  targetIcon_ = iconBox(this, QStringLiteral("targetIcon"), QStringLiteral("原图标"));
  newIcon_ = iconBox(this, QStringLiteral("newIcon"), QStringLiteral("新图标"));

  auto* browse = new QPushButton(QStringLiteral("浏览"), this);
  auto* import = new QPushButton(QStringLiteral("导入图标"), this);
  ok_ = new QPushButton(QStringLiteral("确定"), this);
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  ok_->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, changer_, &IconChanger::chooseTarget);
  connect(import, &QPushButton::clicked, changer_, &IconChanger::importIcon);
  connect(ok_, &QPushButton::clicked, changer_, &IconChanger::apply);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  connect(changer_, &IconChanger::changed, this, &IconDialog::refresh);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("目标文件："), this), 0, 0);
  grid->addWidget(target_, 0, 1);
  grid->addWidget(browse, 0, 2);
  auto* icons = new QHBoxLayout;
  icons->addWidget(new QLabel(QStringLiteral("原图标："), this));
  icons->addWidget(targetIcon_);
  icons->addSpacing(24);
  icons->addWidget(new QLabel(QStringLiteral("新图标："), this));
  icons->addWidget(newIcon_);
  icons->addStretch(1);
  grid->addLayout(icons, 1, 1);
  grid->addWidget(import, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("生成文件："), this), 2, 0);
  grid->addWidget(result_, 2, 1, 1, 2);

  auto* notes = new QLabel(QStringLiteral("1、图标格式：大小32*32 16色\n"
                                          "2、适用墨舟文书4.5版以上的可执行文件\n"
                                          "3、请到作者主页下载书籍图标"),
                           this);
  notes->setObjectName(QStringLiteral("iconNotes"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(close);

  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addWidget(notes);
  column->addLayout(buttons);
  resize(460, sizeHint().height());
}

IconDialog::~IconDialog() = default;

void IconDialog::refresh() {
  target_->setText(changer_->target());
  result_->setText(changer_->result());
  auto show = [](QLabel* box, const QImage& picture) {
    if (picture.isNull())
      box->clear();
    else
      box->setPixmap(QPixmap::fromImage(picture.scaled(32, 32)));
  };
  show(targetIcon_, changer_->targetPicture());
  show(newIcon_, changer_->newPicture());
}

void IconDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || isActiveWindow()) return;
  // Its own file dialogs and messages take the focus for a while; anything else closes it.
  QTimer::singleShot(0, this, [this] {
    if (isActiveWindow() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
      return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active != this && active->parentWidget() == this) return;
    if (!active) return;  // the whole program went to the background
    close();
  });
}

}  // namespace mzws::publish
