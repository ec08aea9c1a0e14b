#include "navigate/entry_properties_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "navigate/catalog_icons.h"

namespace mzws::navigate {

EntryPropertiesPanel::EntryPropertiesPanel(const CatalogIcons& icons, QWidget* parent)
    : QFrame(parent),
      number_(new QLineEdit(this)),
      default_(new QPushButton(QStringLiteral("设为默认"), this)),
      music_(new QCheckBox(QStringLiteral("当前目录背景音乐"), this)),
      musicFile_(new QLineEdit(this)),
      browse_(new QPushButton(QStringLiteral("浏览"), this)),
      noCopy_(new QCheckBox(QStringLiteral("设置当前目录内容不可复制"), this)),
      pictureWindow_(new QCheckBox(QStringLiteral("在新窗口中打开图片(JPG、GIF)"), this)),
      ok_(new QPushButton(QStringLiteral("确定"), this)),
      close_(new QPushButton(QStringLiteral("关闭"), this)) {
  setObjectName(QStringLiteral("entryPropertiesPanel"));
  setAccessibleName(QStringLiteral("更换当前选中目录的图标"));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);

  auto* caption = new QLabel(QStringLiteral("更换当前选中目录的图标"), this);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);

  auto* hint = new QHBoxLayout;
  hint->addWidget(new QLabel(QStringLiteral("显示图标"), this));
  hint->addWidget(new QLabel(QStringLiteral("(用鼠标点击选择)"), this));
  hint->addStretch(1);

  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  for (int n = 0; n < kIconButtons; ++n) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("iconButton%1").arg(n));
    button->setText(n == 0 ? QStringLiteral("初始") : QString::number(n));
    // "初始" shows the automatic leaf image; the others the image they choose.
    button->setIcon(icons.icon(n + 2));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumWidth(40);
    connect(button, &QToolButton::clicked, this, [this, n] { emit iconChosen(n); });
    icons_[static_cast<std::size_t>(n)] = button;
    grid->addWidget(button, n / 6, n % 6);
  }

  number_->setObjectName(QStringLiteral("iconNumber"));
  number_->setAccessibleName(QStringLiteral("图标号"));
  number_->setReadOnly(true);
  number_->setMaximumWidth(50);
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(number_);
  numberRow->addWidget(default_);
  numberRow->addStretch(1);

  musicFile_->setObjectName(QStringLiteral("musicFile"));
  musicFile_->setAccessibleName(QStringLiteral("音乐文件"));
  musicFile_->setReadOnly(true);
  auto* musicRow = new QHBoxLayout;
  musicRow->addWidget(musicFile_, 1);
  musicRow->addWidget(browse_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addLayout(hint);
  layout->addLayout(grid);
  layout->addLayout(numberRow);
  layout->addWidget(music_);
  layout->addLayout(musicRow);
  layout->addWidget(noCopy_);
  layout->addWidget(pictureWindow_);
  layout->addLayout(buttons);
}

}  // namespace mzws::navigate
