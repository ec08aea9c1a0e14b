#include "navigate/notes_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mzws::navigate {

NotesPanel::NotesPanel(QWidget* parent)
    : QFrame(parent),
      text_(new QPlainTextEdit(this)),
      save_(new QPushButton(QStringLiteral("保存"), this)),
      close_(new QPushButton(QStringLiteral("关闭"), this)) {
  setObjectName(QStringLiteral("notesPanel"));
  setAccessibleName(QStringLiteral("读书笔记"));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);

  auto* caption = new QLabel(QStringLiteral("读书笔记"), this);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  text_->setObjectName(QStringLiteral("notesText"));
  text_->setAccessibleName(QStringLiteral("笔记内容"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);
  resize(420, 320);
}

}  // namespace mzws::navigate
