#include "platform/rtf_document_builder.h"

#include <QPainter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/dib_image.h"
#include "platform/text_properties.h"
#include "text/rtf_reader.h"

namespace mzws::platform {
namespace {

using text::rtf::CharFormat;
using text::rtf::ParaFormat;
using text::rtf::Picture;
using text::rtf::RowFormat;

constexpr double kTwipsPerPixel = 15.0;  // 96 pixels to the inch
constexpr int kMaxPictureSide = 8192;    // displayed size, in pixels

// Keeps what Qt would treat as structure out of text runs: line and paragraph breaks arrive as
// events, and U+FFFC is reserved for pictures. Other control characters stay, as in the text.
QString cleanText(std::string_view utf8) {
  QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  qsizetype out = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    char16_t c = s[i].unicode();
    if (c == u'\v') {
      c = QChar::LineSeparator;
    } else if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator ||
               c == QChar::ObjectReplacementCharacter) {
      continue;
    }
    s[out++] = QChar(c);
  }
  s.truncate(out);
  return s;
}

// The target of a HYPERLINK field instruction; empty for other fields.
QString hyperlinkTarget(std::string_view instruction) {
  QString s =
      QString::fromUtf8(instruction.data(), static_cast<qsizetype>(instruction.size())).trimmed();
  if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return {};
  s = s.mid(9).trimmed();
  bool local = false;
  QString target;
  while (!s.isEmpty()) {
    if (s.startsWith(u'\\')) {
      local = local || s.startsWith(QLatin1String("\\l"));
      qsizetype end = s.indexOf(u' ');
      s = end < 0 ? QString() : s.mid(end).trimmed();
      continue;
    }
    if (s.startsWith(u'"')) {
      qsizetype end = s.indexOf(u'"', 1);
      target = end < 0 ? s.mid(1) : s.mid(1, end - 1);
    } else {
      qsizetype end = s.indexOf(u' ');
      target = end < 0 ? s : s.left(end);
    }
    break;
  }
  if (target.isEmpty()) return {};
  return local ? QStringLiteral("#") + target : target;
}

int clampSide(double pixels) {
  return static_cast<int>(std::clamp(std::lround(pixels), 1L, static_cast<long>(kMaxPictureSide)));
}

// What a metafile or an undecodable picture shows: a grey box of its size.
QImage placeholder(int width, int height, const QString& label) {
  QImage image(std::min(width, 1024), std::min(height, 1024), QImage::Format_RGB32);
  image.fill(QColor(235, 235, 235));
  QPainter painter(&image);
  painter.setPen(QColor(150, 150, 150));
  painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
  if (image.width() > 30 && image.height() > 14)
    painter.drawText(image.rect(), Qt::AlignCenter, label);
  return image;
}

QString nextPictureName() {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("mzws-picture:%1").arg(++counter);
}

}  // namespace

RtfDocumentBuilder::RtfDocumentBuilder(QTextCursor cursor, bool wholeDocument)
    : cursor_(std::move(cursor)), wholeDocument_(wholeDocument) {
  cursor_.removeSelectedText();
  followingBlock_ = cursor_.blockFormat();
  rowStart_ = cursor_.position();
  // Qt's tables do not nest: what is pasted into a cell keeps its rows as text.
  flat_ = cursor_.currentTable() != nullptr;
}

QTextCursor RtfDocumentBuilder::insert(QTextCursor cursor, std::string_view rtf,
                                       bool wholeDocument) {
  cursor.beginEditBlock();
  RtfDocumentBuilder builder(cursor, wholeDocument);
  text::rtf::read(rtf, builder);
  cursor.endEditBlock();
  return builder.cursor();
}

QTextCharFormat RtfDocumentBuilder::toQt(const CharFormat& f) {
  QTextCharFormat q;
  if (!f.fontName.empty()) {
    q.setFontFamilies(QStringList{QString::fromStdString(f.fontName)});
    q.setProperty(FontCharsetProperty, f.fontCharset);
  }
  q.setFontPointSize(std::max(f.sizeHalfPoints, 1) / 2.0);
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  q.setFontUnderline(f.underline);
  q.setFontStrikeOut(f.strike);
  if (f.color) q.setForeground(QColor(f.color->r, f.color->g, f.color->b));
  if (f.highlight) q.setBackground(QColor(f.highlight->r, f.highlight->g, f.highlight->b));
  if (f.offsetHalfPoints != 0) {
    q.setProperty(OffsetHalfPointsProperty, f.offsetHalfPoints);
    q.setBaselineOffset(100.0 * f.offsetHalfPoints / std::max(f.sizeHalfPoints, 1));
  }
  if (f.script == CharFormat::Script::Super)
    q.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (f.script == CharFormat::Script::Sub) q.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  return q;
}

QTextBlockFormat RtfDocumentBuilder::toQt(const ParaFormat& f) {
  QTextBlockFormat q;
  switch (f.align) {
    case ParaFormat::Align::Left:
      q.setAlignment(Qt::AlignLeft);
      break;
    case ParaFormat::Align::Center:
      q.setAlignment(Qt::AlignHCenter);
      break;
    case ParaFormat::Align::Right:
      q.setAlignment(Qt::AlignRight);
      break;
    case ParaFormat::Align::Justify:
      q.setAlignment(Qt::AlignJustify);
      break;
  }
  q.setLeftMargin(f.leftIndent / kTwipsPerPixel);
  q.setTextIndent(f.firstIndent / kTwipsPerPixel);
  q.setRightMargin(f.rightIndent / kTwipsPerPixel);
  q.setTopMargin(f.spaceBefore / kTwipsPerPixel);
  q.setBottomMargin(f.spaceAfter / kTwipsPerPixel);
  if (f.lineSpacingMultiple && f.lineSpacing != 0) {
    // \slN\slmult1 counts 240ths of a single line.
    q.setLineHeight(std::abs(f.lineSpacing) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
  } else if (f.lineSpacing > 0) {
    q.setLineHeight(f.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
  } else if (f.lineSpacing < 0) {
    q.setLineHeight(-f.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
  }
  return q;
}

QTextCharFormat RtfDocumentBuilder::charFormat(const CharFormat& format) {
  if (!haveLastFormat_ || !(format == lastRtfFormat_)) {
    lastRtfFormat_ = format;
    lastQtFormat_ = toQt(format);
    haveLastFormat_ = true;
  }
  if (links_.empty() || links_.back().isEmpty()) return lastQtFormat_;
  QTextCharFormat linked = lastQtFormat_;
  linked.setAnchor(true);
  linked.setAnchorHref(links_.back());
  return linked;
}

void RtfDocumentBuilder::flushParagraph() {
  if (!paragraphPending_) return;
  paragraphPending_ = false;
  if (grid_.open() && cursor_.position() == tablePosition_) breakAfterTable_ = true;
  cursor_.insertBlock(followingBlock_, haveLastFormat_ ? lastQtFormat_ : cursor_.charFormat());
}

void RtfDocumentBuilder::text(std::string_view utf8, const CharFormat& format) {
  if (utf8.empty()) return;
  flushParagraph();
  contentAfterCell_ = true;
  QString s = cleanText(utf8);
  if (!s.isEmpty()) cursor_.insertText(s, charFormat(format));
}

void RtfDocumentBuilder::paragraphEnd(const ParaFormat& format, bool pageBreak) {
  flushParagraph();
  contentAfterCell_ = true;
  // A paragraph outside the table ends the row its cells began (they stay text) and the table.
  if (!format.inTable) {
    joinCells(false);
    closeTable();
  }
  endParagraph(format, pageBreak);
  if (!format.inTable) rowsMayStart();
}

void RtfDocumentBuilder::endParagraph(const ParaFormat& format, bool pageBreak) {
  flushParagraph();
  QTextBlockFormat block = toQt(format);
  if (pageBreak) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
  cursor_.setBlockFormat(block);
  // The next paragraph starts only when something follows: the last \par is the closing mark.
  paragraphPending_ = true;
}

void RtfDocumentBuilder::rowsMayStart() {
  cells_.clear();
  rowStart_ = cursor_.position();
  rowStartPending_ = paragraphPending_;
}

void RtfDocumentBuilder::cellEnd(const ParaFormat& format) {
  flushParagraph();
  const int start = cells_.empty() ? rowStart_ + (rowStartPending_ ? 1 : 0) : cells_.back().end + 1;
  cells_.push_back({start, cursor_.position(), format});
  lastCellFormat_ = format;
  contentAfterCell_ = false;
  paragraphPending_ = true;  // each cell starts a paragraph of its own
}

// Cells that no table takes: each one's paragraph break becomes a tab, so that they read as
// the row's cells on one line; with trailingTab the last cell gets its tab too.
void RtfDocumentBuilder::joinCells(bool trailingTab) {
  if (cells_.empty()) return;
  const QTextCharFormat tabFormat = haveLastFormat_ ? lastQtFormat_ : QTextCharFormat();
  const bool nothingAfter = cells_.back().end == cursor_.position();
  for (const Cell& cell : cells_) {
    QTextCursor c(cursor_.document());
    c.setPosition(cell.end);
    if (cell.end < cursor_.position()) {
      c.setPosition(cell.end + 1, QTextCursor::KeepAnchor);
    } else if (!trailingTab) {
      break;
    }
    c.insertText(QStringLiteral("\t"), tabFormat);
  }
  if (nothingAfter) paragraphPending_ = false;  // the last cell's paragraph goes on
  cells_.clear();
}

void RtfDocumentBuilder::rowEnd(const RowFormat& row) {
  std::vector<RtfTableGrid::Content> contents(cells_.size());
  for (std::size_t i = 0; i < cells_.size(); ++i)
    contents[i].empty = cells_[i].start == cells_[i].end;
  if (flat_ || cells_.empty() || contentAfterCell_ || !grid_.fits(row, contents)) {
    // Not a row of cells, or one we keep as text: it ends a paragraph, and the table.
    joinCells(false);
    closeTable();
    endParagraph(lastCellFormat_, false);
    rowsMayStart();
    return;
  }
  QTextDocument* document = cursor_.document();
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const Cell& cell = cells_[i];
    RtfTableGrid::Content& content = contents[i];
    for (QTextBlock b = document->findBlock(cell.start); b.isValid() && b.position() <= cell.end;
         b = b.next()) {
      RtfTableGrid::Paragraph& paragraph = content.paragraphs.emplace_back();
      paragraph.format = b.blockFormat();
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const int from = std::max(f.position(), cell.start);
        const int to = std::min(f.position() + f.length(), cell.end);
        if (from < to)
          paragraph.runs.emplace_back(f.text().mid(from - f.position(), to - from), f.charFormat());
      }
    }
    if (content.paragraphs.empty()) content.paragraphs.emplace_back();
    content.paragraphs.back().format = toQt(cell.format);
  }
  // The row leaves the document until its table goes in; a row that starts where the table
  // will go is its next one.
  if (!grid_.open()) {
    tablePosition_ = rowStart_;
    tablePending_ = rowStartPending_;
  }
  grid_.addRow(row, std::move(contents));
  QTextCursor lifted(document);
  lifted.setPosition(tablePosition_);
  lifted.setPosition(cursor_.position(), QTextCursor::KeepAnchor);
  lifted.removeSelectedText();
  cursor_.setPosition(tablePosition_);
  paragraphPending_ = tablePending_;
  breakAfterTable_ = false;
  contentAfterCell_ = false;
  rowsMayStart();
}

void RtfDocumentBuilder::closeTable() {
  if (!grid_.open()) return;
  QTextDocument* document = cursor_.document();
  const bool cursorAtTable = cursor_.position() == tablePosition_;
  QTextTable* table = grid_.close(*document, tablePosition_);
  QTextCursor after(document);
  after.setPosition(table->lastPosition() + 1);
  if (tablePending_ && breakAfterTable_) {
    // The table went in at the end of a paragraph: the empty rest of it and the paragraph
    // begun after the table are one.
    const QTextBlockFormat next = after.block().next().blockFormat();
    after.deleteChar();
    after.setBlockFormat(next);
  } else if (tablePending_) {
    after.setBlockFormat(followingBlock_);
  }
  if (cursorAtTable) cursor_.setPosition(after.position());
  breakAfterTable_ = false;
}

void RtfDocumentBuilder::fieldBegin(std::string_view instructionUtf8) {
  QString target = hyperlinkTarget(instructionUtf8);
  // A field inside a hyperlink stays part of it.
  if (target.isEmpty() && !links_.empty()) target = links_.back();
  links_.push_back(target);
}

void RtfDocumentBuilder::fieldEnd() {
  if (!links_.empty()) links_.pop_back();
}

void RtfDocumentBuilder::documentEnd(const ParaFormat& format) {
  joinCells(true);  // cells that no row ended keep their separators
  closeTable();
  if (paragraphPending_) {
    paragraphPending_ = false;
  } else if (wholeDocument_) {
    cursor_.setBlockFormat(toQt(format));
  }
}

QTextImageFormat RtfDocumentBuilder::pictureFormat(const Picture& p) {
  QImage image;
  QString kept;
  switch (p.kind) {
    case Picture::Kind::Dib:
      image = DibImage::decode(p.data);
      break;
    case Picture::Kind::WindowsBitmap:
      image = DibImage::decodeDeviceBitmap(p.data, p.widthPixels, p.heightPixels);
      break;
    case Picture::Kind::Png:
      kept = QStringLiteral("png");
      image.loadFromData(reinterpret_cast<const uchar*>(p.data.data()),
                         static_cast<int>(std::min<std::size_t>(p.data.size(), INT32_MAX)), "PNG");
      break;
    case Picture::Kind::Jpeg:
      kept = QStringLiteral("jpeg");
      image.loadFromData(reinterpret_cast<const uchar*>(p.data.data()),
                         static_cast<int>(std::min<std::size_t>(p.data.size(), INT32_MAX)), "JPEG");
      break;
    case Picture::Kind::Emf:
      kept = QStringLiteral("emf");
      break;
    case Picture::Kind::Wmf:
      kept = QStringLiteral("wmf");
      break;
    case Picture::Kind::Unknown:
      break;
  }
  double scaleX = (p.scaleX > 0 ? p.scaleX : 100) / 100.0;
  double scaleY = (p.scaleY > 0 ? p.scaleY : 100) / 100.0;
  bool metafile = p.kind == Picture::Kind::Emf || p.kind == Picture::Kind::Wmf;
  double width, height;
  if (p.goalWidth > 0 && p.goalHeight > 0) {
    width = p.goalWidth / kTwipsPerPixel;
    height = p.goalHeight / kTwipsPerPixel;
  } else if (!image.isNull()) {
    width = image.width();
    height = image.height();
  } else if (metafile) {
    width = p.widthPixels * 96.0 / 2540.0;  // \picw of a metafile is in 0.01 mm
    height = p.heightPixels * 96.0 / 2540.0;
  } else {
    width = p.widthPixels;
    height = p.heightPixels;
  }
  int shownWidth = clampSide(width * scaleX);
  int shownHeight = clampSide(height * scaleY);
  if (image.isNull()) {
    image = placeholder(shownWidth, shownHeight, metafile ? kept.toUpper() : QStringLiteral("?"));
  }

  QString name = nextPictureName();
  cursor_.document()->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
  QTextImageFormat format;
  format.setName(name);
  format.setWidth(shownWidth);
  format.setHeight(shownHeight);
  if (!kept.isEmpty()) {
    format.setProperty(PictureKindProperty, kept);
    format.setProperty(PictureDataProperty,
                       QByteArray(p.data.data(), static_cast<qsizetype>(p.data.size())));
    format.setProperty(PictureWidthProperty, p.widthPixels);
    format.setProperty(PictureHeightProperty, p.heightPixels);
  }
  return format;
}

void RtfDocumentBuilder::picture(const Picture& picture, const CharFormat& format) {
  flushParagraph();
  contentAfterCell_ = true;
  QTextImageFormat image = pictureFormat(picture);
  QTextCharFormat base = charFormat(format);
  base.merge(image);
  cursor_.insertImage(base.toImageFormat());
}

}  // namespace mzws::platform
