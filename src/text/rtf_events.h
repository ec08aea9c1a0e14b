#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  std::optional<Rgb> highlight;  // \highlightN or \cbN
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
  // The end of a table cell (\cell) and of a row (\row).
  virtual void cellEnd(const ParaFormat& format) { (void)format; }
  virtual void rowEnd() {}
  // A field: its instruction text (e.g. HYPERLINK "..."); its result arrives as ordinary text
  // between fieldBegin and fieldEnd.
  virtual void fieldBegin(std::string_view instructionUtf8) { (void)instructionUtf8; }
  virtual void fieldEnd() {}
  // The end of the document; a last paragraph without \par is closed by it.
  virtual void documentEnd(const ParaFormat& format) { (void)format; }
};

}  // namespace mzws::text::rtf
