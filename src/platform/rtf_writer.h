#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextFrame;
class QTextImageFormat;
class QTextTable;
class QTextTableCell;

namespace mzws::platform {

// Writes a QTextDocument as RTF in code page 936: text the code page has as \'xx, everything
// else as \uN with a '?' fallback; fonts, sizes, styles, exact colours and backgrounds,
// vertical offsets, paragraph formats, hyperlink anchors, pictures (PNG, or the bytes they were
// read with) and tables (cell edges from the column widths, borders, shading, merged cells;
// tables inside a cell are written as its paragraphs).
class RtfWriter {
 public:
  // The whole document as RTF.
  static std::string write(const QTextDocument& document);

  // True for faces that are written with \fcharset134 (code page 936).
  static bool isChineseFace(const QString& family);

 private:
  // The character state the output is in, so that only changes are written.
  struct State {
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0, highlight = 0;
    int offset = 0;  // half points
    int script = 0;  // 0 normal, 1 super, 2 sub
  };
  // Text escaped for RTF, and whether it needs the font's code page to be 936.
  struct Encoded {
    std::string rtf;
    bool usesCodePage = false;
  };

  explicit RtfWriter(const QTextDocument& document);
  std::string run();
  void writeFrame(const QTextFrame& frame);
  void writeTable(const QTextTable& table);
  void writeCellDefinition(const QTextTable& table, const QTextTableCell& cell, bool continuation,
                           const std::vector<long>& edges);
  // A paragraph, ended by \par (\page for a page break) or by end when given.
  void writeBlock(const QTextBlock& block, bool inTable = false, const char* end = nullptr);
  void writeParagraphFormat(const QTextBlock& block, bool inTable);
  void writeCharState(const QTextCharFormat& format, bool usesCodePage);
  void writePicture(const QTextImageFormat& format);
  void openLink(const QString& target);
  void closeLink();
  int fontIndex(const QString& family, int charset);
  int colorIndex(const QColor& color);
  QString familyOf(const QTextCharFormat& format) const;
  static Encoded encode(QStringView text);

  const QTextDocument& document_;
  QString defaultFamily_;
  double defaultPoints_ = 12;
  std::string body_;
  State state_;
  State stateBeforeLink_;
  bool delimiterPending_ = false;  // a control word was written last and text follows
  bool firstLine_ = true;
  QString link_;  // target of the open hyperlink field, empty when none
  std::map<std::pair<QString, int>, int> fontIndex_;
  std::vector<std::pair<QString, int>> fonts_;
  std::map<QRgb, int> colorIndex_;
  std::vector<QRgb> colors_;
};

}  // namespace mzws::platform
