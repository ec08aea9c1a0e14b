#include "content/font_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "content/dialog_buttons.h"
#include "text/cp936.h"

namespace mzws::content {
namespace {

using platform::CharAttributes;

constexpr int kSizes[] = {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

QString swatchStyle(const QColor& colour) {
  return QStringLiteral("background-color: %1; border: 1px solid #606060;").arg(colour.name());
}

}  // namespace

FontDialog::FontDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fontDialog"));
  setWindowTitle(QStringLiteral("字体"));

  face_ = new QFontComboBox(this);
  face_->setEditable(true);
  face_->setAccessibleName(QStringLiteral("字体"));
  style_ = new QComboBox(this);
  style_->setAccessibleName(QStringLiteral("字形"));
  style_->addItems({QStringLiteral("常规"), QStringLiteral("斜体"), QStringLiteral("粗体"),
                    QStringLiteral("粗斜体")});
  size_ = new QComboBox(this);
  size_->setEditable(true);
  size_->setAccessibleName(QStringLiteral("大小"));
  for (int s : kSizes) size_->addItem(QString::number(s));

  auto* effects = new QGroupBox(QStringLiteral("效果"), this);
  strikeOut_ = new QCheckBox(QStringLiteral("删除线"), effects);
  underline_ = new QCheckBox(QStringLiteral("下划线"), effects);
  colourButton_ = new QToolButton(effects);
  colourButton_->setAccessibleName(QStringLiteral("颜色"));
  colourButton_->setFixedSize(48, 20);
  colourButton_->setStyleSheet(swatchStyle(colour_));
  connect(colourButton_, &QToolButton::clicked, this, &FontDialog::pickColour);
  auto* effectsGrid = new QGridLayout(effects);
  effectsGrid->addWidget(strikeOut_, 0, 0, 1, 2);
  effectsGrid->addWidget(underline_, 1, 0, 1, 2);
  effectsGrid->addWidget(new QLabel(QStringLiteral("颜色："), effects), 2, 0);
  effectsGrid->addWidget(colourButton_, 2, 1);

  auto* sampleBox = new QGroupBox(QStringLiteral("示例"), this);
  sample_ = new QLabel(QStringLiteral("墨舟文书 AaBbYyZz"), sampleBox);
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setMinimumSize(220, 60);
  (new QVBoxLayout(sampleBox))->addWidget(sample_);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("字体："), this), 0, 0);
  fields->addWidget(new QLabel(QStringLiteral("字形："), this), 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("大小："), this), 0, 2);
  fields->addWidget(face_, 1, 0);
  fields->addWidget(style_, 1, 1);
  fields->addWidget(size_, 1, 2);
  auto* lower = new QHBoxLayout;
  lower->addWidget(effects);
  lower->addWidget(sampleBox, 1);

  QDialogButtonBox* buttons = okCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(lower);
  layout->addWidget(buttons);

  connect(face_, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
  connect(style_, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
  connect(size_, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
  connect(strikeOut_, &QCheckBox::toggled, this, &FontDialog::updateSample);
  connect(underline_, &QCheckBox::toggled, this, &FontDialog::updateSample);
}

FontDialog::~FontDialog() = default;

void FontDialog::setChoice(const CharAttributes& a, bool presetColour) {
  const QString family = QString::fromStdString(text::cp936ToUtf8(a.faceName));
  face_->setCurrentFont(QFont(family));
  face_->setEditText(family);
  style_->setCurrentIndex((a.style & CharAttributes::Bold ? 2 : 0) +
                          (a.style & CharAttributes::Italic ? 1 : 0));
  size_->setEditText(QString::number(a.sizePoints > 0 ? a.sizePoints : 10));
  strikeOut_->setChecked(a.style & CharAttributes::StrikeOut);
  underline_->setChecked(a.style & CharAttributes::Underline);
  colour_ = presetColour ? a.color : QColor(0, 0, 0);
  colourChosen_ = presetColour;
  colourButton_->setStyleSheet(swatchStyle(colour_));
  updateSample();
}

FontChoice FontDialog::choice() const {
  FontChoice c;
  c.attributes.faceName = text::utf8ToCp936(face_->currentText().trimmed().toStdString()).bytes;
  const int style = style_->currentIndex();
  if (style == 1 || style == 3) c.attributes.style |= CharAttributes::Italic;
  if (style >= 2) c.attributes.style |= CharAttributes::Bold;
  if (underline_->isChecked()) c.attributes.style |= CharAttributes::Underline;
  if (strikeOut_->isChecked()) c.attributes.style |= CharAttributes::StrikeOut;
  bool ok = false;
  const double size = size_->currentText().trimmed().toDouble(&ok);
  c.attributes.sizePoints = ok && size > 0 && size <= 1638 ? size : 0;
  c.attributes.color = colour_;
  c.colourChosen = colourChosen_;
  return c;
}

void FontDialog::setColour(const QColor& colour) {
  colour_ = colour;
  colourChosen_ = true;
  colourButton_->setStyleSheet(swatchStyle(colour_));
  updateSample();
}

void FontDialog::pickColour() {
  const QColor chosen = QColorDialog::getColor(colour_, this, QStringLiteral("颜色"));
  if (chosen.isValid()) setColour(chosen);
}

void FontDialog::updateSample() {
  const FontChoice c = choice();
  QFont font(face_->currentText());
  if (c.attributes.sizePoints > 0) font.setPointSizeF(c.attributes.sizePoints);
  font.setBold(c.attributes.style & CharAttributes::Bold);
  font.setItalic(c.attributes.style & CharAttributes::Italic);
  font.setUnderline(c.attributes.style & CharAttributes::Underline);
  font.setStrikeOut(c.attributes.style & CharAttributes::StrikeOut);
  sample_->setFont(font);
  QPalette p = sample_->palette();
  p.setColor(QPalette::WindowText, colour_);
  sample_->setPalette(p);
}

}  // namespace mzws::content
