#include "navigate/annotation_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mzws::navigate {

AnnotationPanel::AnnotationPanel(QWidget* parent)
    : QFrame(parent),
      name_(new QLineEdit(this)),
      text_(new QPlainTextEdit(this)),
      list_(new QPlainTextEdit(this)),
      new_(new QPushButton(QStringLiteral("新增"), this)),
      ok_(new QPushButton(QStringLiteral("确定"), this)),
      close_(new QPushButton(QStringLiteral("关闭"), this)),
      help_(new QPushButton(QStringLiteral("帮助"), this)) {
  setObjectName(QStringLiteral("annotationPanel"));
  setAccessibleName(QStringLiteral("添加注释"));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);

  name_->setObjectName(QStringLiteral("annotationName"));
  name_->setAccessibleName(QStringLiteral("注释名"));
  text_->setObjectName(QStringLiteral("annotationText"));
  text_->setAccessibleName(QStringLiteral("内 容"));
  text_->setTabChangesFocus(true);
  text_->setFixedHeight(80);
  list_->setObjectName(QStringLiteral("annotationList"));
  list_->setAccessibleName(QStringLiteral("全部注释"));
  list_->setLineWrapMode(QPlainTextEdit::NoWrap);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("注释名"), this), 0, 0);
  fields->addWidget(name_, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("内 容"), this), 1, 0, Qt::AlignTop);
  fields->addWidget(text_, 1, 1);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {new_, ok_, close_, help_}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->addWidget(list_, 1);
  resize(340, 360);
}

}  // namespace mzws::navigate
