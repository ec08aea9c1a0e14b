#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::text::rtf {

// An RGB colour as RTF colour tables give it.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Character format of a text run.
struct CharFormat {
  std::string fontName;     // face name in UTF-8; empty = the default font
  int fontCharset = 0;      // \fcharsetN of the font (134 = code page 936)
  int sizeHalfPoints = 24;  // \fsN
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  std::optional<Rgb> color;      // \cfN; none = automatic
  std::optional<Rgb> highlight;  // \highlightN, \chcbpatN or \cbN: the text's background
  int offsetHalfPoints = 0;      // \upN positive, \dnN negative
  enum class Script { Normal, Super, Sub } script = Script::Normal;
  bool operator==(const CharFormat&) const = default;
};

// Paragraph format, lengths in twips.
struct ParaFormat {
  enum class Align { Left, Center, Right, Justify } align = Align::Left;
  int leftIndent = 0;                // \liN
  int firstIndent = 0;               // \fiN (relative to the left indent)
  int rightIndent = 0;               // \riN
  int spaceBefore = 0;               // \sbN
  int spaceAfter = 0;                // \saN
  int lineSpacing = 0;               // \slN (0 = automatic)
  bool inTable = false;              // \intbl
  bool lineSpacingMultiple = false;  // \slmult1: lineSpacing is in 240ths of a single line
  bool operator==(const ParaFormat&) const = default;
};

// One border of a table cell (\clbrdrt ... with its \brdr words).
struct Border {
  enum class Style { None, Single, Double, Dotted, Dashed } style = Style::None;
  int width = 0;             // \brdrwN, twips
  std::optional<Rgb> color;  // \brdrcfN; none = automatic
  bool operator==(const Border&) const = default;
};

// A cell of a table row as its definition gives it, up to its \cellx.
struct CellFormat {
  int right = 0;  // \cellxN: the right edge, twips; each cell's edge lies right of the last one's
  Border top, left, bottom, rightBorder;
  std::optional<Rgb> shading;  // \clcbpatN
  // \clmgf/\clmrg (horizontal) and \clvmgf/\clvmrg (vertical): the first cell of a merged
  // range, or one merged into the cell before it (to its left, or above).
  enum class Merge { None, First, Continue } horizontal = Merge::None, vertical = Merge::None;
  enum class VAlign {
    Top,
    Center,
    Bottom
  } valign = VAlign::Top;  // \clvertalt \clvertalc \clvertalb
  bool operator==(const CellFormat&) const = default;
};

// The definition of a table row (\trowd up to the row's end), as it stands at \row.
struct RowFormat {
  int left = 0;  // \trleftN: the left edge of the first cell, twips
  enum class Align { Left, Center, Right } align = Align::Left;  // \trql \trqc \trqr
  std::vector<CellFormat> cells;
  bool operator==(const RowFormat&) const = default;

  // Whether content cell index, empty or not, joins the cell before it: an empty cell defined
  // as merged into its left neighbour (\clmrg) shows as part of it.
  bool joinsPrevious(std::size_t index, bool empty) const {
    return empty && index > 0 && index < cells.size() &&
           cells[index].horizontal == CellFormat::Merge::Continue;
  }
};

// A picture as stored in the RTF.
struct Picture {
  enum class Kind { Dib, WindowsBitmap, Png, Jpeg, Emf, Wmf, Unknown } kind = Kind::Unknown;
  std::string data;      // the picture's bytes (hex decoded, or from \bin)
  int widthPixels = 0;   // \picwN
  int heightPixels = 0;  // \pichN
  int goalWidth = 0;     // \picwgoalN, twips
  int goalHeight = 0;    // \pichgoalN, twips
  int scaleX = 100;      // \picscalexN, percent
  int scaleY = 100;      // \picscaleyN, percent
};

// Receives the document as the reader walks it, in order.
class Sink {
 public:
  virtual ~Sink() = default;
  // A run of text (UTF-8) in one character format; tabs arrive as '\t', \line as '\v'.
  virtual void text(std::string_view utf8, const CharFormat& format) = 0;
  // The end of a paragraph (\par, or \page which also sets pageBreak).
  virtual void paragraphEnd(const ParaFormat& format, bool pageBreak) = 0;
  // A picture at the current position.
  virtual void picture(const Picture& picture, const CharFormat& format) {
    (void)picture, (void)format;
  }
  // The end of a table cell (\cell), with the format of its last paragraph, and of a row
  // (\row), with the row's definition. The content of a row's cells arrives before its end;
  // a paragraph that ends outside a table (format.inTable false) ends the rows too. Cells of
  // nested tables arrive as text: a tab after each cell, a paragraph end after each row.
  virtual void cellEnd(const ParaFormat& format) { (void)format; }
  virtual void rowEnd(const RowFormat& row) { (void)row; }
  // A field: its instruction text (e.g. HYPERLINK "..."); its result arrives as ordinary text
  // between fieldBegin and fieldEnd.
  virtual void fieldBegin(std::string_view instructionUtf8) { (void)instructionUtf8; }
  virtual void fieldEnd() {}
  // The end of the document; a last paragraph without \par is closed by it.
  virtual void documentEnd(const ParaFormat& format) { (void)format; }
};

}  // namespace mzws::text::rtf
