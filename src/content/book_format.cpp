#include "content/book_format.h"

#include "platform/rich_text_edit.h"

namespace mzws::content {

void BookFormat::rich1ini(platform::RichTextEdit& editor, const store::TextFormatRecord& r) {
  using R = store::TextFormatRecord;
  platform::CharAttributes chars;
  chars.faceName = r.str(R::kFont, 50);
  chars.sizePoints = r.i32(R::kSize);
  const auto colour = static_cast<std::uint32_t>(r.i32(R::kColour));  // 0x00BBGGRR
  chars.color = QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
  chars.style = r.u8(R::kExtra) & 0x0f;
  // The sixth paragraph value raises the characters; the control's line spacing stays.
  chars.offsetPoints = r.i32(R::kPara + 20);
  int charFields = platform::CharAttributes::AllFields;
  if (chars.faceName.empty()) charFields &= ~platform::CharAttributes::FaceField;
  if (chars.sizePoints <= 0) charFields &= ~platform::CharAttributes::SizeField;

  platform::ParagraphAttributes para;
  para.startIndent = r.i32(R::kPara);
  para.offset = r.i32(R::kPara + 4);
  para.rightIndent = r.i32(R::kPara + 8);
  para.spaceBefore = r.i32(R::kPara + 12);
  para.spaceAfter = r.i32(R::kPara + 16);

  editor.setCharAttributes(chars, charFields);
  editor.setParagraphAttributes(
      para, platform::ParagraphAttributes::AllFields & ~platform::ParagraphAttributes::AlignField);
}

void BookFormat::rich1ini1(platform::RichTextEdit& editor, const store::TextFormatRecord& record) {
  editor.selectAll();
  rich1ini(editor, record);
  editor.setSelection(0, 0);
}

}  // namespace mzws::content
