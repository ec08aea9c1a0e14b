#include "platform/rich_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/address_highlighter.h"
#include "platform/rtf_document_builder.h"
#include "platform/rtf_writer.h"
#include "platform/text_properties.h"
#include "platform/text_tables.h"
#include "text/cp936.h"
#include "text/cp936_encoder.h"

namespace mzws::platform {
namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr std::size_t kMaxFaceBytes = 32;
const char* const kRtfMime = "text/rtf";

bool isRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

// Qt's paragraph and line breaks as the control's plain text has them.
QString toControlText(QStringView raw) {
  QString out;
  out.reserve(raw.size() + raw.size() / 16);
  for (QChar c : raw) {
    switch (c.unicode()) {
      case QChar::ParagraphSeparator:
      case QChar::LineSeparator:
        out += QLatin1String("\r\n");
        break;
      case QChar::ObjectReplacementCharacter:  // pictures have no text
      case 0x00AD:
        break;      // optional hyphen
      case 0x00A0:  // spaces and hyphens with plain stand-ins
      case 0x2002:
      case 0x2003:
      case 0x2005:
        out += u' ';
        break;
      case 0x2011:
        out += u'-';
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

// The paragraphs of blocks first to last, CR LF between them (tables inside a cell read flat).
void appendBlocks(QTextBlock block, const QTextBlock& last, QString& text) {
  for (; block.isValid(); block = block.next()) {
    text += toControlText(block.text());
    if (block == last) break;
    text += QLatin1String("\r\n");
  }
}

// A frame's text as the plain-text RTF reader gives it: paragraphs and table rows separated
// by CR LF, a row's cells by TAB, a cell merged down from above as an empty one.
void appendFrameText(const QTextFrame& frame, QString& text, bool& first) {
  for (auto it = frame.begin(); !it.atEnd(); ++it) {
    const QTextFrame* child = it.currentFrame();
    const auto* table = qobject_cast<const QTextTable*>(child);
    if (child && !table) {
      appendFrameText(*child, text, first);
      continue;
    }
    if (!table) {
      if (!first) text += QLatin1String("\r\n");
      first = false;
      text += toControlText(it.currentBlock().text());
      continue;
    }
    for (int row = 0; row < table->rows(); ++row) {
      if (!first) text += QLatin1String("\r\n");
      first = false;
      bool firstCell = true;
      for (const TableSlot& slot : rowSlots(*table, row)) {
        if (!firstCell) text += u'\t';
        firstCell = false;
        if (!slot.continuation)
          appendBlocks(slot.cell.firstCursorPosition().block(),
                       slot.cell.lastCursorPosition().block(), text);
      }
    }
  }
}

// The whole text as the control hands it out: CR LF between paragraphs.
QString controlText(const QTextDocument& document) {
  QString text;
  text.reserve(document.characterCount() + document.blockCount());
  bool first = true;
  appendFrameText(*document.rootFrame(), text, first);
  return text;
}

std::string toCp936(const QString& text, std::size_t* replaced) {
  QByteArray utf8 = text.toUtf8();
  std::string bytes;
  std::size_t n = text::Cp936Encoder::instance().append(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), bytes);
  if (replaced) *replaced = n;
  return bytes;
}

// Code page 936 text with any line-break convention, as Qt text with '\n' between paragraphs.
QString fromCp936(std::string_view cp936) {
  std::string utf8 = text::cp936ToUtf8(cp936);
  QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(u'\r', u'\n');
  return s;
}

std::string truncateFace(std::string face) {
  if (face.size() <= kMaxFaceBytes) return face;
  std::size_t end = 0;
  while (end < face.size()) {
    std::size_t len = text::cp936CharLen(face, end);
    if (end + len > kMaxFaceBytes) break;
    end += len;
  }
  face.resize(end);
  return face;
}

QString familyOf(const QTextCharFormat& format, const QTextDocument& document) {
  for (const QString& f : format.property(QTextFormat::FontFamilies).toStringList()) {
    if (!f.isEmpty()) return f;
  }
  QString family = format.stringProperty(QTextFormat::FontFamily);
  return family.isEmpty() ? document.defaultFont().family() : family;
}

double pointSizeOf(const QTextCharFormat& format, const QTextDocument& document) {
  if (format.fontPointSize() > 0) return format.fontPointSize();
  QFont font = document.defaultFont();
  return font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
}

// The percentage Qt raises text by for an offset in half points at a size in points.
double baselinePercent(int offsetHalfPoints, double points) {
  return points > 0 ? 100.0 * offsetHalfPoints / (2.0 * points) : 0.0;
}

}  // namespace

RichTextEdit::RichTextEdit(QWidget* parent)
    : QTextEdit(parent), highlighter_(new AddressHighlighter(document())) {
  viewport()->setMouseTracking(true);
  connect(this, &QTextEdit::textChanged, this, &RichTextEdit::changed);
}

RichTextEdit::~RichTextEdit() = default;

bool RichTextEdit::loadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
    setTextCp936(view);
  } else {
    loadFromMemory(view);
  }
  return true;
}

void RichTextEdit::loadFromMemory(std::string_view bytes) {
  if (isRtf(bytes)) {
    loadRtf(bytes);
  } else {
    setTextCp936(bytes);
  }
}

void RichTextEdit::loadRtf(std::string_view rtf) {
  QTextDocument* doc = document();
  doc->setUndoRedoEnabled(false);
  doc->clear();
  RtfDocumentBuilder::insert(QTextCursor(doc), rtf, true);
  doc->setUndoRedoEnabled(true);
  setTextCursor(QTextCursor(doc));
}

bool RichTextEdit::saveToFile(const QString& path) const {
  bool plain = QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
  std::string bytes = plain ? textCp936() : rtf();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::string RichTextEdit::rtf() const { return RtfWriter::write(*document()); }

std::string RichTextEdit::textCp936(std::size_t* replaced) const {
  return toCp936(controlText(*document()), replaced);
}

std::string RichTextEdit::textUtf8() const { return controlText(*document()).toStdString(); }

void RichTextEdit::setTextCp936(std::string_view cp936) { setPlainText(fromCp936(cp936)); }

int RichTextEdit::lineCount() const {
  int count = document()->blockCount();
  if (document()->lastBlock().length() <= 1) --count;
  return count;
}

void RichTextEdit::insertLineAtTop(std::string_view cp936) {
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  insertCp936(cursor, cp936);
  cursor.insertBlock();
  cursor.endEditBlock();
}

void RichTextEdit::clearLines() { clear(); }

int RichTextEdit::selectionStart() const { return textCursor().selectionStart(); }

int RichTextEdit::selectionLength() const {
  QTextCursor c = textCursor();
  return c.selectionEnd() - c.selectionStart();
}

void RichTextEdit::setSelection(int start, int length) {
  int last = document()->characterCount() - 1;
  start = std::clamp(start, 0, last);
  int end = std::clamp(start + std::max(length, 0), start, last);
  QTextCursor c(document());
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

std::string RichTextEdit::selectedTextCp936() const {
  return toCp936(toControlText(textCursor().selectedText()), nullptr);
}

void RichTextEdit::replaceSelection(std::string_view text) {
  QTextCursor cursor = textCursor();
  if (isRtf(text)) {
    setTextCursor(RtfDocumentBuilder::insert(cursor, text, false));
    return;
  }
  cursor.beginEditBlock();
  insertCp936(cursor, text);
  cursor.endEditBlock();
  setTextCursor(cursor);
}

void RichTextEdit::insertCp936(QTextCursor& cursor, std::string_view cp936) {
  cursor.insertText(fromCp936(cp936));
}

int RichTextEdit::positionAt(const QPoint& point) const {
  QPointF p =
      QPointF(point) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
  int hit = document()->documentLayout()->hitTest(p, Qt::ExactHit);
  if (hit < 0) return -1;
  // The hit is the nearest caret position; the character under the point may be the one before.
  QTextBlock block = document()->findBlock(hit);
  QTextLayout* layout = block.layout();
  if (!layout || hit == block.position()) return hit;
  QTextLine line = layout->lineForTextPosition(hit - block.position());
  if (!line.isValid()) return hit;
  QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft();
  double x = line.cursorToX(hit - block.position()) + origin.x();
  return p.x() < x ? hit - 1 : hit;
}

CharAttributes RichTextEdit::attributesOf(const QTextCharFormat& format) const {
  CharAttributes a;
  QByteArray family = familyOf(format, *document()).toUtf8();
  a.faceName =
      truncateFace(text::utf8ToCp936(std::string_view(family.constData(), family.size())).bytes);
  if (format.fontWeight() >= QFont::DemiBold) a.style |= CharAttributes::Bold;
  if (format.fontItalic()) a.style |= CharAttributes::Italic;
  if (format.fontUnderline()) a.style |= CharAttributes::Underline;
  if (format.fontStrikeOut()) a.style |= CharAttributes::StrikeOut;
  a.color = format.foreground().style() == Qt::NoBrush ? palette().color(QPalette::Text)
                                                       : format.foreground().color();
  a.sizePoints = pointSizeOf(format, *document());
  a.offsetPoints = format.intProperty(OffsetHalfPointsProperty) / 2.0;
  return a;
}

CharAttributes RichTextEdit::charAttributes() const {
  QTextCursor c = textCursor();
  if (!c.hasSelection()) return attributesOf(currentCharFormat());
  return charAttributesAt(c.selectionStart());
}

CharAttributes RichTextEdit::charAttributesAt(int position) const {
  QTextCursor c(document());
  c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
  c.movePosition(QTextCursor::NextCharacter);
  return attributesOf(c.charFormat());
}

void RichTextEdit::setCharAttributes(const CharAttributes& a, int fields) {
  QTextCharFormat f;
  if (fields & CharAttributes::FaceField) {
    QString family = QString::fromStdString(text::cp936ToUtf8(truncateFace(a.faceName)));
    f.setFontFamilies(QStringList{family});
    f.setProperty(FontCharsetProperty, RtfWriter::isChineseFace(family) ? 134 : 0);
  }
  if (fields & CharAttributes::StyleField) {
    f.setFontWeight(a.style & CharAttributes::Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(a.style & CharAttributes::Italic);
    f.setFontUnderline(a.style & CharAttributes::Underline);
    f.setFontStrikeOut(a.style & CharAttributes::StrikeOut);
  }
  if (fields & CharAttributes::ColorField) f.setForeground(a.color);
  if ((fields & CharAttributes::SizeField) && a.sizePoints > 0) f.setFontPointSize(a.sizePoints);
  if (fields & CharAttributes::OffsetField) {
    f.setProperty(OffsetHalfPointsProperty, static_cast<int>(std::lround(a.offsetPoints * 2)));
  }
  QTextCursor c = textCursor();
  if (!c.hasSelection()) {
    QTextCharFormat current = currentCharFormat();
    current.merge(f);
    current.setBaselineOffset(baselinePercent(current.intProperty(OffsetHalfPointsProperty),
                                              pointSizeOf(current, *document())));
    mergeCurrentCharFormat(current);
    return;
  }
  c.beginEditBlock();
  c.mergeCharFormat(f);
  if (fields & (CharAttributes::SizeField | CharAttributes::OffsetField)) {
    refreshOffsets(c.selectionStart(), c.selectionEnd());
  }
  c.endEditBlock();
}

void RichTextEdit::refreshOffsets(int start, int end) {
  // Qt raises text by a share of its size, so each run's share follows its own size. The runs
  // are gathered first: changing a format splits and joins fragments under an iterator.
  struct Shift {
    int from, to;
    double percent;
  };
  std::vector<Shift> shifts;
  for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int from = std::max(start, fragment.position());
      const int to = std::min(end, fragment.position() + fragment.length());
      if (from >= to) continue;
      const QTextCharFormat format = fragment.charFormat();
      const double percent = baselinePercent(format.intProperty(OffsetHalfPointsProperty),
                                             pointSizeOf(format, *document()));
      if (percent != format.baselineOffset()) shifts.push_back({from, to, percent});
    }
  }
  for (const Shift& shift : shifts) {
    QTextCursor c(document());
    c.setPosition(shift.from);
    c.setPosition(shift.to, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setBaselineOffset(shift.percent);
    c.mergeCharFormat(f);
  }
}

ParagraphAttributes RichTextEdit::paragraphAttributes() const {
  QTextBlockFormat f = document()->findBlock(textCursor().selectionStart()).blockFormat();
  ParagraphAttributes a;
  Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignHCenter) {
    a.align = ParagraphAttributes::Align::Center;
  } else if (align & Qt::AlignJustify) {
    a.align = ParagraphAttributes::Align::Justify;
  } else if (align & Qt::AlignRight) {
    a.align = ParagraphAttributes::Align::Right;
  }
  auto points = [](double pixels) { return std::round(pixels / kPixelsPerPoint * 20) / 20; };
  a.startIndent = points(f.leftMargin() + f.textIndent());
  a.offset = points(-f.textIndent());
  a.rightIndent = points(f.rightMargin());
  a.spaceBefore = points(f.topMargin());
  a.spaceAfter = points(f.bottomMargin());
  return a;
}

void RichTextEdit::setParagraphAttributes(const ParagraphAttributes& a, int fields) {
  QTextCursor c = textCursor();
  int start = c.selectionStart(), end = c.selectionEnd();
  c.beginEditBlock();
  QTextBlock last = document()->findBlock(end);
  for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next()) {
    QTextBlockFormat f = block.blockFormat();
    double firstLine = f.leftMargin() + f.textIndent();
    double offset = -f.textIndent();
    if (fields & ParagraphAttributes::StartIndentField) firstLine = a.startIndent * kPixelsPerPoint;
    if (fields & ParagraphAttributes::OffsetField) offset = a.offset * kPixelsPerPoint;
    QTextBlockFormat change;
    change.setLeftMargin(firstLine + offset);
    change.setTextIndent(-offset);
    if (fields & ParagraphAttributes::AlignField) {
      switch (a.align) {
        case ParagraphAttributes::Align::Left:
          change.setAlignment(Qt::AlignLeft);
          break;
        case ParagraphAttributes::Align::Right:
          change.setAlignment(Qt::AlignRight);
          break;
        case ParagraphAttributes::Align::Center:
          change.setAlignment(Qt::AlignHCenter);
          break;
        case ParagraphAttributes::Align::Justify:
          change.setAlignment(Qt::AlignJustify);
          break;
      }
    }
    if (fields & ParagraphAttributes::RightIndentField) {
      change.setRightMargin(a.rightIndent * kPixelsPerPoint);
    }
    if (fields & ParagraphAttributes::SpaceBeforeField) {
      change.setTopMargin(a.spaceBefore * kPixelsPerPoint);
    }
    if (fields & ParagraphAttributes::SpaceAfterField) {
      change.setBottomMargin(a.spaceAfter * kPixelsPerPoint);
    }
    QTextCursor b(block);
    b.mergeBlockFormat(change);
    if (block == last) break;
  }
  c.endEditBlock();
}

bool RichTextEdit::wordWrap() const { return lineWrapMode() != QTextEdit::NoWrap; }

void RichTextEdit::setWordWrap(bool on) {
  setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

QCursor RichTextEdit::mouseCursor() const {
  return overAddress_ ? savedCursor_ : viewport()->cursor();
}

void RichTextEdit::setMouseCursor(const QCursor& cursor) {
  if (overAddress_) {
    savedCursor_ = cursor;
  } else {
    viewport()->setCursor(cursor);
  }
}

QRect RichTextEdit::clientRect() const { return viewport()->geometry(); }

void RichTextEdit::printDocument(QPrinter& printer, const QString& jobTitle) const {
  printer.setDocName(jobTitle);
  document()->print(&printer);
}

QString RichTextEdit::addressAt(const QPoint& point) const {
  int position = positionAt(point);
  if (position < 0) return {};
  QTextCursor c(document());
  c.setPosition(position);
  c.movePosition(QTextCursor::NextCharacter);
  QTextCharFormat format = c.charFormat();
  if (format.isAnchor() && !format.anchorHref().isEmpty()) return format.anchorHref();
  QTextBlock block = document()->findBlock(position);
  QString text = block.text();
  qsizetype inBlock = position - block.position();
  for (const AddressHighlighter::Range& r : AddressHighlighter::find(text)) {
    if (inBlock >= r.start && inBlock < r.start + r.length) return text.mid(r.start, r.length);
  }
  return {};
}

void RichTextEdit::updateHoverCursor(const QPoint& point) {
  bool over = !addressAt(point).isEmpty();
  if (over == overAddress_) return;
  if (over) {
    savedCursor_ = viewport()->cursor();
    viewport()->setCursor(Qt::PointingHandCursor);
  } else {
    viewport()->setCursor(savedCursor_);
  }
  overAddress_ = over;
}

void RichTextEdit::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  emit keyDown(key, event->modifiers());
  if (key == 0) {
    event->accept();
    return;
  }
  if (key == event->key()) {
    QTextEdit::keyPressEvent(event);
    return;
  }
  // A replaced key types its own character when it has one.
  QString text;
  if (key >= 0x20 && key <= 0x7E) {
    QChar c(key);
    text = event->modifiers() & Qt::ShiftModifier ? QString(c) : QString(c.toLower());
  }
  QKeyEvent replaced(event->type(), key, event->modifiers(), text, event->isAutoRepeat(),
                     static_cast<quint16>(event->count()));
  QTextEdit::keyPressEvent(&replaced);
  event->setAccepted(replaced.isAccepted());
}

void RichTextEdit::mousePressEvent(QMouseEvent* event) {
  QTextEdit::mousePressEvent(event);
  QPoint point = event->position().toPoint();
  pressPoint_ = point;
  pressedAddress_ = event->button() == Qt::LeftButton ? addressAt(point) : QString();
  emit mouseDown(event->button(), event->modifiers(), point);
}

void RichTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QTextEdit::mouseDoubleClickEvent(event);
  emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void RichTextEdit::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  QPoint point = event->position().toPoint();
  if (event->buttons() == Qt::NoButton) updateHoverCursor(point);
  emit mouseMove(event->buttons(), event->modifiers(), point);
}

void RichTextEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton && !pressedAddress_.isEmpty() &&
      (point - pressPoint_).manhattanLength() < QApplication::startDragDistance() &&
      addressAt(point) == pressedAddress_) {
    QString address = pressedAddress_;
    pressedAddress_.clear();
    emit linkClicked(address);
  }
  pressedAddress_.clear();
  emit mouseUp(event->button(), event->modifiers(), point);
}

void RichTextEdit::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  emit focusEntered();
}

void RichTextEdit::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  emit focusLeft();
}

QMimeData* RichTextEdit::createMimeDataFromSelection() const {
  // Qt's own mime data lists a fixed set of formats, so build ours: RTF, HTML and text.
  std::unique_ptr<QMimeData> qt(QTextEdit::createMimeDataFromSelection());
  auto* data = new QMimeData;
  data->setText(qt->text());
  data->setHtml(qt->html());
  QTextDocument selection;
  selection.setDefaultFont(document()->defaultFont());
  QTextCursor(&selection).insertFragment(textCursor().selection());
  for (QTextBlock block = selection.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      QUrl name(format.toImageFormat().name());
      selection.addResource(QTextDocument::ImageResource, name,
                            document()->resource(QTextDocument::ImageResource, name));
    }
  }
  std::string rtf = RtfWriter::write(selection);
  data->setData(QLatin1String(kRtfMime),
                QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
  return data;
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasFormat(QLatin1String(kRtfMime)) || source->hasText() || source->hasImage() ||
         QTextEdit::canInsertFromMimeData(source);
}

void RichTextEdit::insertFromMimeData(const QMimeData* source) {
  // Like the control, take RTF, then pictures, then plain text; never HTML.
  if (source->hasFormat(QLatin1String(kRtfMime))) {
    QByteArray rtf = source->data(QLatin1String(kRtfMime));
    std::string_view view(rtf.constData(), static_cast<std::size_t>(rtf.size()));
    if (isRtf(view)) {
      replaceSelection(view);
      ensureCursorVisible();
      return;
    }
  }
  if (source->hasImage()) {
    QImage image = qvariant_cast<QImage>(source->imageData());
    if (!image.isNull()) {
      static int counter = 0;
      QString name = QStringLiteral("mzws-pasted:%1").arg(++counter);
      document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
      QTextImageFormat format;
      format.setName(name);
      format.setWidth(image.width());
      format.setHeight(image.height());
      textCursor().insertImage(format);
      return;
    }
  }
  if (source->hasText()) {
    insertPlainText(source->text());
    return;
  }
  QTextEdit::insertFromMimeData(source);
}

}  // namespace mzws::platform
