#include "content/paragraph_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace mzws::content {
namespace {

// The keys a box lets through: digits of either keyboard, Backspace, Left, Right, Delete.
bool allowedKey(int key) {
  return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Backspace ||
         key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Delete;
}

int boxValue(const QLineEdit* box) {
  bool ok = false;
  const int v = box->text().trimmed().toInt(&ok);
  return ok ? v : 0;
}

int rounded(double points) { return static_cast<int>(std::lround(points)); }

}  // namespace

ParagraphValues ParagraphValues::fromAttributes(const platform::ParagraphAttributes& para,
                                                double raisePoints) {
  ParagraphValues v;
  v.firstLine = rounded(-para.offset);
  v.left = rounded(para.startIndent + para.offset);
  v.right = rounded(para.rightIndent);
  v.before = rounded(para.spaceBefore);
  v.after = rounded(para.spaceAfter);
  v.value = rounded(raisePoints);
  return v;
}

platform::ParagraphAttributes ParagraphValues::toAttributes() const {
  platform::ParagraphAttributes a;
  a.startIndent = firstLine + left;
  a.offset = -firstLine;
  a.rightIndent = right;
  a.spaceBefore = before;
  a.spaceAfter = after;
  return a;
}

ParagraphDialog::ParagraphDialog(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("paragraphDialog"));
  setWindowTitle(QStringLiteral("间距设置"));
  setAccessibleName(QStringLiteral("间距设置"));
  setAutoFillBackground(true);
  QPalette colour = palette();
  colour.setColor(QPalette::Window, QColor(180, 220, 160));
  setPalette(colour);

  static const char* const kLabels[6] = {"首行缩进：", "左缩进：", "右缩进：",
                                         "段前：",     "段后：",   "设置值："};
  for (int i = 0; i < 6; ++i) {
    auto* box = new QLineEdit(this);
    box->setMaxLength(2);
    box->setFixedWidth(40);
    box->setAccessibleName(QString::fromUtf8(kLabels[i]));
    box->installEventFilter(this);
    boxes_[i] = box;
  }
  auto row = [this](QGridLayout* grid, int r, int index) {
    grid->addWidget(new QLabel(boxes_[index]->accessibleName(), this), r, 0);
    grid->addWidget(boxes_[index], r, 1);
  };

  auto* indent = new QGroupBox(QStringLiteral("缩进"), this);
  auto* indentGrid = new QGridLayout(indent);
  for (int i = 0; i < 3; ++i) row(indentGrid, i, i);
  auto* note = new QLabel(QStringLiteral("说明：缩进量为10大约缩进一个汉字"), this);
  note->setWordWrap(true);
  indentGrid->addWidget(note, 3, 0, 1, 2);

  auto* spacing = new QGroupBox(QStringLiteral("段间距"), this);
  auto* spacingGrid = new QGridLayout(spacing);
  row(spacingGrid, 0, 3);
  row(spacingGrid, 1, 4);

  auto* lines = new QGroupBox(QStringLiteral("行间距"), this);
  auto* linesGrid = new QGridLayout(lines);
  spacing_ = new QComboBox(this);
  spacing_->setAccessibleName(QStringLiteral("行距："));
  spacing_->addItems({QStringLiteral("最小值"), QStringLiteral("单倍行距"),
                      QStringLiteral("2倍行距"), QStringLiteral("自定义行距")});
  linesGrid->addWidget(new QLabel(QStringLiteral("行距："), this), 0, 0);
  linesGrid->addWidget(spacing_, 0, 1);
  row(linesGrid, 1, 5);
  connect(spacing_, &QComboBox::activated, this, &ParagraphDialog::spacingChosen);

  ok_ = new QPushButton(QStringLiteral("确定"), this);
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  defaults_ = new QPushButton(QStringLiteral("设成默认值"), this);
  connect(ok_, &QPushButton::clicked, this, [this] {
    emit accepted(values());
    close();
  });
  connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
  connect(defaults_, &QPushButton::clicked, this, [this] { emit defaultsChosen(values()); });

  auto* groups = new QHBoxLayout;
  groups->addWidget(indent);
  auto* rightColumn = new QVBoxLayout;
  rightColumn->addWidget(spacing);
  rightColumn->addWidget(lines);
  groups->addLayout(rightColumn);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(defaults_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(buttons);
  setFixedSize(sizeHint());
}

ParagraphDialog::~ParagraphDialog() = default;

void ParagraphDialog::setValues(const ParagraphValues& v) {
  const int numbers[6] = {v.firstLine, v.left, v.right, v.before, v.after, v.value};
  for (int i = 0; i < 6; ++i) boxes_[i]->setText(QString::number(numbers[i]));
  spacing_->setCurrentIndex(spacingIndex(v.value));
}

ParagraphValues ParagraphDialog::values() const {
  ParagraphValues v;
  v.firstLine = boxValue(boxes_[0]);
  v.left = boxValue(boxes_[1]);
  v.right = boxValue(boxes_[2]);
  v.before = boxValue(boxes_[3]);
  v.after = boxValue(boxes_[4]);
  v.value = boxValue(boxes_[5]);
  return v;
}

int ParagraphDialog::spacingIndex(int value) { return value >= 0 && value <= 2 ? value : 3; }

void ParagraphDialog::spacingChosen(int index) {
  if (index >= 0 && index <= 2) {
    boxes_[5]->setText(QString::number(index));
  } else {
    boxes_[5]->setFocus(Qt::OtherFocusReason);
  }
}

bool ParagraphDialog::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (!box) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
      // A refused key finds the box read-only, so it changes nothing.
      if (!allowedKey(static_cast<QKeyEvent*>(event)->key())) box->setReadOnly(true);
      break;
    case QEvent::KeyRelease:
    case QEvent::FocusOut:
      box->setReadOnly(false);
      break;
    case QEvent::MouseButtonPress:
      if (box != boxes_[5])
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void ParagraphDialog::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) close();
}

void ParagraphDialog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) emit closed();
}

}  // namespace mzws::content
