#include "platform/rtf_writer.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <cmath>

#include "platform/text_properties.h"
#include "platform/text_tables.h"
#include "text/cp936.h"
#include "text/cp936_encoder.h"

namespace mzws::platform {
namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr long kDefaultTableTwips = 9000;  // shared out among columns without a fixed width

void appendInt(std::string& out, long value) { out += std::to_string(value); }

void appendControl(std::string& out, const char* word, long value) {
  out += word;
  appendInt(out, value);
}

void appendHexByte(std::string& out, unsigned char byte) {
  static const char digits[] = "0123456789abcdef";
  out += "\\'";
  out += digits[byte >> 4];
  out += digits[byte & 15];
}

// One ASCII character as RTF text.
void appendAscii(std::string& out, char c) {
  switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '{':
      out += "\\{";
      break;
    case '}':
      out += "\\}";
      break;
    case '\t':
      out += "\\tab ";
      break;
    default:
      if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
        out += c;
      } else if (c != '\r' && c != '\n' && c != '\0') {
        appendHexByte(out, static_cast<unsigned char>(c));  // other controls as \'xx
      }
      break;
  }
}

// A UTF-16 code unit the code page lacks, as \uN with its fallback.
void appendUnicode(std::string& out, char16_t unit) {
  out += "\\u";
  appendInt(out, static_cast<std::int16_t>(unit));
  out += '?';
}

long twips(double pixels) { return std::lround(pixels * kTwipsPerPixel); }

void appendHex(std::string& out, const QByteArray& bytes) {
  static const char digits[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 2 + bytes.size() / 64 + 2);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (i % 64 == 0) out += '\n';
    auto b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
}

QImage resourceImage(const QTextDocument& document, const QString& name) {
  QVariant v = document.resource(QTextDocument::ImageResource, QUrl(name));
  if (v.typeId() == QMetaType::QImage) return v.value<QImage>();
  if (v.typeId() == QMetaType::QPixmap) return v.value<QPixmap>().toImage();
  if (v.typeId() == QMetaType::QByteArray) return QImage::fromData(v.toByteArray());
  return {};
}

}  // namespace

std::string RtfWriter::write(const QTextDocument& document) { return RtfWriter(document).run(); }

bool RtfWriter::isChineseFace(const QString& family) {
  for (QChar c : family) {
    if (c.unicode() > 0x7F) return true;
  }
  static const char* const names[] = {
      "simsun",     "simhei",       "simkai",        "simfang", "fangsong", "kaiti",      "yahei",
      "dengxian",   "stsong",       "stkaiti",       "stheiti", "stxihei",  "stfangsong", "lisu",
      "youyuan",    "cjk sc",       "wenquanyi",     "wqy",     "ar pl",    "uming",      "ukai",
      "source han", "noto sans sc", "noto serif sc", "songti",  "heiti"};
  QString lower = family.toLower();
  for (const char* n : names) {
    if (lower.contains(QLatin1String(n))) return true;
  }
  return false;
}

RtfWriter::RtfWriter(const QTextDocument& document) : document_(document) {
  QFont font = document.defaultFont();
  defaultFamily_ = font.family();
  defaultPoints_ = font.pointSizeF() > 0 ? font.pointSizeF()
                                         : (font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 12);
  fontIndex(defaultFamily_, isChineseFace(defaultFamily_) ? 134 : 0);  // \f0, the \deff font
}

std::string RtfWriter::run() {
  body_.reserve(static_cast<std::size_t>(document_.characterCount()) * 3 + 64);
  writeFrame(*document_.rootFrame());

  std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    appendControl(out, "{\\f", static_cast<long>(i));
    appendControl(out, "\\fnil\\fcharset", fonts_[i].second);
    out += ' ';
    Encoded name = encode(fonts_[i].first);
    out += name.rtf;
    out += ";}";
  }
  out += "}\n";
  if (!colors_.empty()) {
    out += "{\\colortbl ;";
    for (QRgb c : colors_) {
      appendControl(out, "\\red", qRed(c));
      appendControl(out, "\\green", qGreen(c));
      appendControl(out, "\\blue", qBlue(c));
      out += ';';
    }
    out += "}\n";
  }
  out += "\\viewkind4\\uc1";
  out += body_;
  out += "}\n";
  return out;
}

void RtfWriter::writeFrame(const QTextFrame& frame) {
  for (auto it = frame.begin(); !it.atEnd(); ++it) {
    const QTextFrame* child = it.currentFrame();
    if (const auto* table = qobject_cast<const QTextTable*>(child)) {
      writeTable(*table);
    } else if (child) {
      writeFrame(*child);
    } else {
      writeBlock(it.currentBlock());
    }
  }
}

void RtfWriter::writeTable(const QTextTable& table) {
  const QTextTableFormat format = table.format();
  const QList<QTextLength> widths = format.columnWidthConstraints();
  const int columns = table.columns();
  std::vector<long> edges{twips(format.leftMargin())};
  for (int c = 0; c < columns; ++c) {
    long width = kDefaultTableTwips / std::max(columns, 1);
    if (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
      width = twips(widths[c].rawValue());
    if (c < widths.size() && widths[c].type() == QTextLength::PercentageLength)
      width = std::lround(kDefaultTableTwips * widths[c].rawValue() / 100);
    edges.push_back(edges.back() + std::max(width, 1L));
  }
  const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
  for (int row = 0; row < table.rows(); ++row) {
    const std::vector<TableSlot> places = rowSlots(table, row);
    body_ += "\n\\trowd";
    appendControl(body_, "\\trgaph", twips(kCellPadding));
    if (edges.front() != 0) appendControl(body_, "\\trleft", edges.front());
    if (align & Qt::AlignHCenter) body_ += "\\trqc";
    if (align & Qt::AlignRight) body_ += "\\trqr";
    for (const TableSlot& slot : places)
      writeCellDefinition(table, slot.cell, slot.continuation, edges);
    for (const TableSlot& slot : places) {
      if (slot.continuation) {
        body_ += "\\pard\\intbl\\cell";
        delimiterPending_ = true;
        continue;
      }
      const QTextBlock last = slot.cell.lastCursorPosition().block();
      for (QTextBlock b = slot.cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
        writeBlock(b, true, b == last ? "\\cell" : "\\par");
        if (b == last) break;
      }
    }
    body_ += "\\row";
    delimiterPending_ = true;
  }
}

void RtfWriter::writeCellDefinition(const QTextTable& table, const QTextTableCell& cell,
                                    bool continuation, const std::vector<long>& edges) {
  const QTextTableCellFormat f = cell.format().toTableCellFormat();
  if (continuation) {
    body_ += "\\clvmrg";
  } else if (cell.rowSpan() > 1) {
    body_ += "\\clvmgf";
  }
  if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) body_ += "\\clvertalc";
  if (f.verticalAlignment() == QTextCharFormat::AlignBottom) body_ += "\\clvertalb";
  static const char* const sides[] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
  const QTextTableFormat tableFormat = table.format();
  for (std::size_t i = 0; i < kCellBorderSides.size(); ++i) {
    const CellBorderSide& side = kCellBorderSides[i];
    // A cell without borders of its own shows the table's.
    const bool own = f.hasProperty(side.width);
    const double width = own ? f.doubleProperty(side.width) : tableFormat.border();
    const auto style = static_cast<QTextFrameFormat::BorderStyle>(own ? f.intProperty(side.style)
                                                                      : tableFormat.borderStyle());
    const QBrush brush = own ? f.brushProperty(side.brush) : tableFormat.borderBrush();
    if (width <= 0 || style == QTextFrameFormat::BorderStyle_None) continue;
    body_ += sides[i];
    body_ += style == QTextFrameFormat::BorderStyle_Double   ? "\\brdrdb"
             : style == QTextFrameFormat::BorderStyle_Dotted ? "\\brdrdot"
             : style == QTextFrameFormat::BorderStyle_Dashed ? "\\brdrdash"
                                                             : "\\brdrs";
    appendControl(body_, "\\brdrw", std::max(twips(width), 1L));
    if (brush.style() != Qt::NoBrush) appendControl(body_, "\\brdrcf", colorIndex(brush.color()));
  }
  if (f.background().style() != Qt::NoBrush)
    appendControl(body_, "\\clcbpat", colorIndex(f.background().color()));
  appendControl(body_, "\\cellx",
                edges[static_cast<std::size_t>(cell.column() + cell.columnSpan())]);
  delimiterPending_ = true;
}

void RtfWriter::writeBlock(const QTextBlock& block, bool inTable, const char* end) {
  if (!firstLine_) body_ += "\n";
  firstLine_ = false;
  writeParagraphFormat(block, inTable);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    QTextCharFormat format = fragment.charFormat();
    QString target = format.isAnchor() ? format.anchorHref() : QString();
    if (target != link_) {
      closeLink();
      if (!target.isEmpty()) openLink(target);
    }
    if (format.isImageFormat()) {
      QTextImageFormat image = format.toImageFormat();
      writeCharState(format, false);
      QString text = fragment.text();
      for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar::ObjectReplacementCharacter) writePicture(image);
      }
      continue;
    }
    Encoded text = encode(fragment.text());
    if (text.rtf.empty()) continue;
    writeCharState(format, text.usesCodePage);
    if (delimiterPending_) body_ += ' ';
    body_ += text.rtf;
    delimiterPending_ = false;
  }
  closeLink();
  // Every paragraph, the last one too, ends with its mark, as the control writes it.
  if (end) {
    body_ += end;
  } else {
    body_ += block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter ? "\\page"
                                                                                        : "\\par";
  }
  delimiterPending_ = true;
}

void RtfWriter::writeParagraphFormat(const QTextBlock& block, bool inTable) {
  QTextBlockFormat f = block.blockFormat();
  body_ += "\\pard";
  if (inTable) body_ += "\\intbl";
  Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignHCenter) {
    body_ += "\\qc";
  } else if (align & Qt::AlignJustify) {
    body_ += "\\qj";
  } else if (align & Qt::AlignRight) {
    body_ += "\\qr";
  }
  auto length = [this](const char* word, double pixels) {
    long value = twips(pixels);
    if (value != 0) appendControl(body_, word, value);
  };
  length("\\li", f.leftMargin());
  length("\\fi", f.textIndent());
  length("\\ri", f.rightMargin());
  length("\\sb", f.topMargin());
  length("\\sa", f.bottomMargin());
  if (f.lineHeightType() == QTextBlockFormat::MinimumHeight && f.lineHeight() > 0) {
    appendControl(body_, "\\sl", twips(f.lineHeight()));
    body_ += "\\slmult0";
  } else if (f.lineHeightType() == QTextBlockFormat::FixedHeight && f.lineHeight() > 0) {
    appendControl(body_, "\\sl", -twips(f.lineHeight()));
    body_ += "\\slmult0";
  } else if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight && f.lineHeight() > 0 &&
             f.lineHeight() != 100) {
    appendControl(body_, "\\sl", std::lround(f.lineHeight() * 240 / 100));
    body_ += "\\slmult1";
  }
  delimiterPending_ = true;
}

QString RtfWriter::familyOf(const QTextCharFormat& format) const {
  QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
  for (const QString& f : families) {
    if (!f.isEmpty()) return f;
  }
  QString family = format.stringProperty(QTextFormat::FontFamily);
  return family.isEmpty() ? defaultFamily_ : family;
}

void RtfWriter::writeCharState(const QTextCharFormat& format, bool usesCodePage) {
  QString family = familyOf(format);
  int charset = format.hasProperty(FontCharsetProperty) ? format.intProperty(FontCharsetProperty)
                                                        : (isChineseFace(family) ? 134 : 0);
  // \'xx bytes are read in the font's code page, so Chinese text needs a 936 font entry.
  if (usesCodePage && charset != 134) charset = 134;
  State next;
  next.font = fontIndex(family, charset);
  double points = format.fontPointSize() > 0 ? format.fontPointSize() : defaultPoints_;
  next.halfPoints = static_cast<int>(std::lround(points * 2));
  next.bold = format.fontWeight() >= QFont::DemiBold;
  next.italic = format.fontItalic();
  next.underline = format.fontUnderline();
  next.strike = format.fontStrikeOut();
  next.color =
      format.foreground().style() == Qt::NoBrush ? 0 : colorIndex(format.foreground().color());
  // Text typed into a shaded cell carries the cell's own format; the shading is the cell's.
  next.highlight = format.background().style() == Qt::NoBrush || isCellFormat(format)
                       ? 0
                       : colorIndex(format.background().color());
  next.offset = format.intProperty(OffsetHalfPointsProperty);
  switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
      next.script = 1;
      break;
    case QTextCharFormat::AlignSubScript:
      next.script = 2;
      break;
    default:
      next.script = 0;
      break;
  }

  State& s = state_;
  std::size_t before = body_.size();
  if (next.font != s.font) appendControl(body_, "\\f", next.font);
  if (next.halfPoints != s.halfPoints) appendControl(body_, "\\fs", next.halfPoints);
  if (next.bold != s.bold) body_ += next.bold ? "\\b" : "\\b0";
  if (next.italic != s.italic) body_ += next.italic ? "\\i" : "\\i0";
  if (next.underline != s.underline) body_ += next.underline ? "\\ul" : "\\ulnone";
  if (next.strike != s.strike) body_ += next.strike ? "\\strike" : "\\strike0";
  if (next.color != s.color) appendControl(body_, "\\cf", next.color);
  // \chcbpat keeps any colour exactly where \highlight is held to a few.
  if (next.highlight != s.highlight) appendControl(body_, "\\chcbpat", next.highlight);
  if (next.script != s.script)
    body_ += next.script == 1 ? "\\super" : next.script == 2 ? "\\sub" : "\\nosupersub";
  if (next.offset != s.offset) {
    if (next.offset >= 0)
      appendControl(body_, "\\up", next.offset);
    else
      appendControl(body_, "\\dn", -next.offset);
  }
  if (body_.size() != before) delimiterPending_ = true;
  s = next;
}

void RtfWriter::writePicture(const QTextImageFormat& format) {
  QString kind = format.stringProperty(PictureKindProperty);
  QByteArray data = format.property(PictureDataProperty).toByteArray();
  int width = format.intProperty(PictureWidthProperty);
  int height = format.intProperty(PictureHeightProperty);
  QImage image;
  if (kind.isEmpty() || data.isEmpty() ||
      (kind != u"emf" && kind != u"wmf" && kind != u"png" && kind != u"jpeg")) {
    image = resourceImage(document_, format.name());
    if (image.isNull()) return;
    kind = QStringLiteral("png");
    data.clear();
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    width = image.width();
    height = image.height();
  } else if (width <= 0 || height <= 0) {
    image = resourceImage(document_, format.name());
    width = image.width();
    height = image.height();
  }
  double shownWidth = format.width() > 0 ? format.width() : width;
  double shownHeight = format.height() > 0 ? format.height() : height;

  body_ += "{\\pict";
  if (kind == u"emf")
    body_ += "\\emfblip";
  else if (kind == u"wmf")
    body_ += "\\wmetafile8";
  else if (kind == u"jpeg")
    body_ += "\\jpegblip";
  else
    body_ += "\\pngblip";
  appendControl(body_, "\\picw", width);
  appendControl(body_, "\\pich", height);
  appendControl(body_, "\\picwgoal", twips(shownWidth));
  appendControl(body_, "\\pichgoal", twips(shownHeight));
  appendHex(body_, data);
  body_ += "}";
  delimiterPending_ = false;
}

void RtfWriter::openLink(const QString& target) {
  stateBeforeLink_ = state_;
  link_ = target;
  body_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
  QString escaped = target;
  escaped.replace(QLatin1String("\""), QLatin1String("%22"));
  body_ += encode(escaped).rtf;
  body_ += "\"}}{\\fldrslt{";
  delimiterPending_ = false;
}

void RtfWriter::closeLink() {
  if (link_.isEmpty()) return;
  body_ += "}}}";
  delimiterPending_ = false;
  link_.clear();
  state_ = stateBeforeLink_;
}

int RtfWriter::fontIndex(const QString& family, int charset) {
  auto key = std::make_pair(family, charset);
  auto it = fontIndex_.find(key);
  if (it != fontIndex_.end()) return it->second;
  int index = static_cast<int>(fonts_.size());
  fonts_.push_back(key);
  fontIndex_.emplace(key, index);
  return index;
}

int RtfWriter::colorIndex(const QColor& color) {
  QRgb rgb = color.rgb() | 0xFF000000u;
  auto it = colorIndex_.find(rgb);
  if (it != colorIndex_.end()) return it->second;
  colors_.push_back(rgb);
  int index = static_cast<int>(colors_.size());
  colorIndex_.emplace(rgb, index);
  return index;
}

RtfWriter::Encoded RtfWriter::encode(QStringView text) {
  Encoded out;
  out.rtf.reserve(static_cast<std::size_t>(text.size()) * 2);
  const text::Cp936Encoder& encoder = text::Cp936Encoder::instance();
  qsizetype start = 0;
  // Line breaks and picture marks are not in the code page; convert what lies between them.
  auto flush = [&](qsizetype end) {
    if (end <= start) return;
    QStringView piece = text.mid(start, end - start);
    QByteArray utf8 = piece.toUtf8();
    std::string b;
    if (encoder.append(std::string_view(utf8.constData(), utf8.size()), b) == 0) {
      for (std::size_t i = 0; i < b.size(); ++i) {
        if (static_cast<unsigned char>(b[i]) < 0x80) {
          appendAscii(out.rtf, b[i]);
          continue;
        }
        std::size_t len = text::cp936CharLen(b, i);
        for (std::size_t k = 0; k < len; ++k)
          appendHexByte(out.rtf, static_cast<unsigned char>(b[i + k]));
        i += len - 1;
        out.usesCodePage = true;
      }
      return;
    }
    // Some characters are outside the code page: decide one character at a time.
    for (qsizetype i = 0; i < piece.size(); ++i) {
      char16_t c = piece[i].unicode();
      if (c < 0x80) {
        appendAscii(out.rtf, static_cast<char>(c));
        continue;
      }
      qsizetype len = (QChar::isHighSurrogate(c) && i + 1 < piece.size() &&
                       QChar::isLowSurrogate(piece[i + 1].unicode()))
                          ? 2
                          : 1;
      QByteArray one = piece.mid(i, len).toUtf8();
      std::string bytes;
      if (encoder.append(std::string_view(one.constData(), one.size()), bytes) == 0 &&
          !bytes.empty()) {
        for (char b : bytes) appendHexByte(out.rtf, static_cast<unsigned char>(b));
        out.usesCodePage = true;
      } else {
        for (qsizetype k = 0; k < len; ++k) appendUnicode(out.rtf, piece[i + k].unicode());
      }
      i += len - 1;
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t c = text[i].unicode();
    if (c == QChar::LineSeparator || c == QChar::ObjectReplacementCharacter ||
        c == QChar::ParagraphSeparator) {
      flush(i);
      if (c == QChar::LineSeparator) out.rtf += "\\line ";
      start = i + 1;
    }
  }
  flush(text.size());
  return out;
}

}  // namespace mzws::platform
