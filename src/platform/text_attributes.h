#pragma once

#include <QColor>
#include <string>

namespace mzws::platform {

// Character attributes of a selection, as the rich-text control reports and applies them.
struct CharAttributes {
  static constexpr int Bold = 1;
  static constexpr int Italic = 2;
  static constexpr int Underline = 4;
  static constexpr int StrikeOut = 8;

  // Which fields setCharAttributes applies.
  static constexpr int FaceField = 1;
  static constexpr int StyleField = 2;
  static constexpr int ColorField = 4;
  static constexpr int SizeField = 8;
  static constexpr int OffsetField = 16;
  static constexpr int AllFields = 31;

  std::string faceName;     // code page 936, at most 32 bytes
  int style = 0;            // Bold | Italic | Underline | StrikeOut
  QColor color{0, 0, 0};    // text colour (the automatic colour reads as the palette's text)
  double sizePoints = 0;    // font size
  double offsetPoints = 0;  // raised (positive) or lowered (negative) from the baseline
};

// Paragraph attributes of a selection, lengths in points (20 twips each). The first line is
// indented by startIndent; the following lines by startIndent + offset.
struct ParagraphAttributes {
  enum class Align { Left, Right, Center, Justify };

  // Which fields setParagraphAttributes applies.
  static constexpr int AlignField = 1;
  static constexpr int StartIndentField = 2;
  static constexpr int OffsetField = 4;
  static constexpr int RightIndentField = 8;
  static constexpr int SpaceBeforeField = 16;
  static constexpr int SpaceAfterField = 32;
  static constexpr int AllFields = 63;

  Align align = Align::Left;
  double startIndent = 0;  // indentation of the first line
  double offset = 0;       // added to startIndent for the following lines
  double rightIndent = 0;
  double spaceBefore = 0;
  double spaceAfter = 0;
};

}  // namespace mzws::platform
