#include "text/rtf_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/rtf_code_pages.h"
#include "text/rtf_color_table.h"
#include "text/rtf_control_words.h"
#include "text/rtf_font_table.h"
#include "text/rtf_picture_builder.h"
#include "text/rtf_row_definition.h"
#include "text/rtf_text_run.h"
#include "text/rtf_tokenizer.h"

namespace mzws::text::rtf {
namespace {

using W = ControlWord;

// Limits that keep hostile parameters harmless; real documents stay far below them.
constexpr int kMaxTwips = 1'000'000;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxFallbackChars = 16;
constexpr std::size_t kMaxFields = 64;

enum class Dest : std::uint8_t { Text, Skip, FontTable, ColorTable, Picture, FieldInst };
enum class RunType : std::uint8_t { None, Loch, Hich, Dbch };

// What one group level knows; copied into each nested group and restored when it closes.
struct State {
  Dest dest = Dest::Text;
  bool starred = false;  // \* read, the destination's word still to come
  RunType runType = RunType::None;
  bool rtlAssoc = false;  // \rtlch: associated formats (\ab ...) are for right-to-left text
  int font = -1;          // -1: the document's default font
  int dbchFont = -1;
  int codePage = 1252;
  unsigned codePageStamp = 0;  // codePage holds while this equals the reader's stamp
  int uc = 1;
  bool bold = false, italic = false, underline = false, strike = false;
  int size = 24;
  int color = -1;
  int highlight = -1;
  int offset = 0;
  CharFormat::Script script = CharFormat::Script::Normal;
  ParaFormat para;
};

struct Field {
  std::size_t depth;  // stack size of the group holding \field
  std::string instruction;
  bool begun = false;
};

bool toggle(const Token& t) { return !t.hasParam || t.param != 0; }
int twips(const Token& t) { return t.hasParam ? std::clamp(t.param, -kMaxTwips, kMaxTwips) : 0; }

std::string trimSpaces(std::string s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

class Reader {
 public:
  Reader(std::string_view rtf, Sink& sink)
      : tokens_(rtf), sink_(sink), run_(decoder_), fonts_(decoder_) {
    stack_.reserve(64);
    stack_.emplace_back();
  }

  void run();

 private:
  State& state() { return stack_.back(); }
  void handle(Token& token);
  bool skipFallback(Token& token);
  void openGroup();
  void closeGroup();
  void setDest(Dest dest);
  void word(const Token& token);
  void textWord(W w, const Token& token);
  void symbol(int c);
  void text(std::string_view bytes);
  void hexByte(int byte);
  void unicode(const Token& token);
  void addChar(char32_t cp);
  void flush();
  void paragraphEnd(bool pageBreak);
  CharFormat charFormat(const State& s) const;
  int fontCodePage(int id) const;
  int codePage(State& s);
  void updateCodePage(State& s);
  void refreshCodePages();
  void setAnsiCodePage(int codePage);
  void finishPicture();
  void beginField();
  void fieldResult();
  void endField();
  void finish();

  Tokenizer tokens_;
  Sink& sink_;
  CodePageDecoder decoder_;
  TextRun run_;
  std::vector<State> stack_;
  std::size_t overflow_ = 0;  // groups opened past kMaxGroupDepth
  bool done_ = false;
  int ucSkip_ = 0;
  unsigned codePageStamp_ = 1;
  int ansiCodePage_ = 1252;
  int defaultFont_ = 0;
  bool contentSinceBreak_ = false;
  ParaFormat lastPara_;
  ParaFormat endPara_;
  bool endParaSet_ = false;

  FontTable fonts_;
  ColorTable colors_;
  PictureBuilder picture_;
  std::size_t pictureDepth_ = 0;  // stack size of the \pict group, 0 when none

  std::vector<Field> fields_;

  RowDefinition row_;
};

void Reader::run() {
  for (;;) {
    Token token = tokens_.next();
    if (token.kind == Token::Kind::End) break;
    handle(token);
    if (done_) break;
  }
  finish();
}

void Reader::handle(Token& token) {
  using K = Token::Kind;
  if (stack_.size() == 1 && token.kind != K::GroupOpen) return;  // outside the document
  if (overflow_ > 0 && token.kind != K::GroupOpen && token.kind != K::GroupClose) return;
  if (ucSkip_ > 0 && skipFallback(token)) return;
  bool starToken = token.kind == K::Word || (token.kind == K::Symbol && token.param == '*');
  if (state().starred && !starToken) {
    state().starred = false;
    setDest(Dest::Skip);  // \* not followed by a destination word: nothing to read
  }
  switch (token.kind) {
    case K::GroupOpen:
      openGroup();
      break;
    case K::GroupClose:
      closeGroup();
      break;
    case K::Word:
      word(token);
      break;
    case K::Symbol:
      symbol(token.param);
      break;
    case K::Hex:
      hexByte(token.param);
      break;
    case K::Text:
      text(token.bytes);
      break;
    case K::Binary:
      if (state().dest == Dest::Picture) picture_.binary(token.bytes);
      break;
    case K::End:
      break;
  }
}

// Consumes the \ucN fallback characters that follow \uN; true when the whole token went.
bool Reader::skipFallback(Token& token) {
  switch (token.kind) {
    case Token::Kind::GroupOpen:
    case Token::Kind::GroupClose:
      ucSkip_ = 0;  // the fallback never crosses a group boundary
      return false;
    case Token::Kind::Text: {
      auto n = std::min<std::size_t>(token.bytes.size(), static_cast<std::size_t>(ucSkip_));
      ucSkip_ -= static_cast<int>(n);
      token.bytes.remove_prefix(n);
      return token.bytes.empty();
    }
    default:
      --ucSkip_;
      return true;
  }
}

void Reader::openGroup() {
  flush();
  ucSkip_ = 0;
  if (stack_.size() >= kMaxGroupDepth) {
    ++overflow_;
    return;
  }
  stack_.push_back(stack_.back());
}

void Reader::closeGroup() {
  flush();
  ucSkip_ = 0;
  if (overflow_ > 0) {
    --overflow_;
    return;
  }
  if (stack_.size() <= 1) return;
  std::size_t depth = stack_.size();
  if (state().dest == Dest::FontTable) fonts_.finishEntry();
  if (pictureDepth_ == depth) finishPicture();
  while (!fields_.empty() && fields_.back().depth >= depth) endField();
  bool tableEnds = state().dest == Dest::FontTable && stack_[depth - 2].dest != Dest::FontTable;
  if (depth == 2 && !endParaSet_) {
    endPara_ = contentSinceBreak_ ? lastPara_ : state().para;
    endParaSet_ = true;
  }
  stack_.pop_back();
  if (tableEnds) refreshCodePages();
  if (stack_.size() == 1) done_ = true;  // the document's outermost group closed
}

void Reader::setDest(Dest dest) {
  flush();
  state().dest = dest;
}

void Reader::word(const Token& token) {
  W w = lookupControlWord(token.bytes);
  State& s = state();
  if (s.dest == Dest::Skip) return;
  if (s.starred) {
    s.starred = false;
    if (w == W::ShpPict) return;  // the picture inside is what we read
    if (w != W::FldInst) {
      setDest(Dest::Skip);
      return;
    }
  }
  switch (w) {  // words that mean the same in every destination
    case W::Ansi:
    case W::Mac:
    case W::Pc:
    case W::Pca:
    case W::AnsiCpg: {
      int cp = w == W::Ansi ? 1252 : w == W::Mac ? 10000 : w == W::Pc ? 437 : w == W::Pca ? 850 : 0;
      if (w == W::AnsiCpg) cp = token.hasParam && decoder_.supports(token.param) ? token.param : 0;
      if (cp) setAnsiCodePage(cp);
      return;
    }
    case W::Uc:
      s.uc = token.hasParam ? std::clamp(token.param, 0, kMaxFallbackChars) : 1;
      return;
    case W::U:
      unicode(token);
      return;
    default:
      break;
  }
  switch (s.dest) {
    case Dest::FontTable:
      fonts_.word(w, token);
      break;
    case Dest::ColorTable:
      colors_.word(w, token);
      break;
    case Dest::Picture:
      if (w == W::Pict) {
        setDest(Dest::Skip);  // a picture inside a picture is not one we can place
      } else {
        picture_.word(w, token);
      }
      break;
    case Dest::Text:
    case Dest::FieldInst:
      textWord(w, token);
      break;
    case Dest::Skip:
      break;
  }
}

// Associated formats, as office suites write them for Chinese text (\dbch\ab), count as
// the plain formats in \dbch runs; for right-to-left runs they are not ours to show.
W associatedWord(W w) {
  switch (w) {
    case W::Ab:
      return W::B;
    case W::Ai:
      return W::I;
    case W::Aul:
      return W::Ul;
    case W::AulNone:
      return W::UlNone;
    case W::AStrike:
      return W::Strike;
    case W::Afs:
      return W::Fs;
    case W::Acf:
      return W::Cf;
    case W::Aup:
      return W::Up;
    case W::Adn:
      return W::Dn;
    default:
      return W::Unknown;
  }
}

void Reader::textWord(W w, const Token& token) {
  State& s = state();
  if (W plain = associatedWord(w); plain != W::Unknown) {
    if (s.runType != RunType::Dbch || s.rtlAssoc) return;
    w = plain;
  }
  const int p = token.hasParam ? token.param : 0;
  const bool inText = s.dest == Dest::Text;
  if (row_.word(w, token, colors_)) return;
  switch (w) {
    case W::Deff:
      defaultFont_ = p;
      refreshCodePages();
      break;
    case W::FontTable:
      setDest(Dest::FontTable);
      fonts_.finishEntry();
      break;
    case W::ColorTable:
      setDest(Dest::ColorTable);
      colors_.clear();
      break;
    case W::Pict:
      if (!inText || pictureDepth_ != 0) {
        setDest(Dest::Skip);
        break;
      }
      setDest(Dest::Picture);
      picture_.start();
      pictureDepth_ = stack_.size();
      break;
    case W::Field:
      if (inText) beginField();
      break;
    case W::FldInst:
      setDest(inText && !fields_.empty() && !fields_.back().begun ? Dest::FieldInst : Dest::Skip);
      break;
    case W::FldRslt:
      if (inText) fieldResult();
      break;
    case W::SkipDestination:
      setDest(Dest::Skip);
      break;
    // character format
    case W::Plain:
      flush();
      s.bold = s.italic = s.underline = s.strike = false;
      s.size = 24;
      s.color = s.highlight = -1;
      s.offset = 0;
      s.script = CharFormat::Script::Normal;
      s.font = -1;
      s.dbchFont = -1;
      s.runType = RunType::None;
      s.rtlAssoc = false;
      s.codePageStamp = 0;
      break;
    case W::B:
      flush();
      s.bold = toggle(token);
      break;
    case W::I:
      flush();
      s.italic = toggle(token);
      break;
    case W::Ul:
      flush();
      s.underline = toggle(token);
      break;
    case W::UlNone:
      flush();
      s.underline = false;
      break;
    case W::Strike:
    case W::StrikeD:
      flush();
      s.strike = toggle(token);
      break;
    case W::Fs:
      flush();
      s.size = token.hasParam ? std::clamp(p, 1, kMaxHalfPoints) : 24;
      break;
    case W::F:
      flush();
      s.font = std::max(p, 0);
      if (s.runType == RunType::Dbch) s.dbchFont = s.font;
      s.codePageStamp = 0;
      break;
    case W::Af:
      if (s.runType == RunType::Dbch && !s.rtlAssoc) {
        s.dbchFont = std::max(p, 0);
        s.codePageStamp = 0;
      }
      break;
    case W::Loch:
    case W::Hich:
    case W::Dbch:
      s.runType = w == W::Loch ? RunType::Loch : w == W::Hich ? RunType::Hich : RunType::Dbch;
      s.rtlAssoc = false;
      s.codePageStamp = 0;
      break;
    case W::RtlCh:
    case W::LtrCh:
      s.rtlAssoc = w == W::RtlCh;
      break;
    case W::Cf:
      flush();
      s.color = std::max(p, 0);
      break;
    case W::Highlight:
    case W::ChCbPat:
    case W::Cb:
      flush();
      s.highlight = std::max(p, 0);
      break;
    case W::Up:
      flush();
      s.offset = token.hasParam ? std::clamp(p, -kMaxHalfPoints, kMaxHalfPoints) : 6;
      break;
    case W::Dn:
      flush();
      s.offset = -(token.hasParam ? std::clamp(p, -kMaxHalfPoints, kMaxHalfPoints) : 6);
      break;
    case W::Super:
    case W::Sub:
    case W::NoSuperSub:
      flush();
      s.script = w == W::Super ? CharFormat::Script::Super
                 : w == W::Sub ? CharFormat::Script::Sub
                               : CharFormat::Script::Normal;
      break;
    // paragraph format: it travels with the paragraph's end, so no flush
    case W::Pard:
      s.para = ParaFormat{};
      row_.endBorder();
      break;
    case W::Ql:
      s.para.align = ParaFormat::Align::Left;
      break;
    case W::Qc:
      s.para.align = ParaFormat::Align::Center;
      break;
    case W::Qr:
      s.para.align = ParaFormat::Align::Right;
      break;
    case W::Qj:
      s.para.align = ParaFormat::Align::Justify;
      break;
    case W::Li:
      s.para.leftIndent = twips(token);
      break;
    case W::Fi:
      s.para.firstIndent = twips(token);
      break;
    case W::Ri:
      s.para.rightIndent = twips(token);
      break;
    case W::Sb:
      s.para.spaceBefore = twips(token);
      break;
    case W::Sa:
      s.para.spaceAfter = twips(token);
      break;
    case W::Sl:
      s.para.lineSpacing = twips(token);
      break;
    case W::SlMult:
      s.para.lineSpacingMultiple = toggle(token);
      break;
    case W::InTbl:
      s.para.inTable = toggle(token);
      break;
    case W::Itap:
      s.para.inTable = p > 0;
      break;
    // breaks and characters
    case W::Par:
    case W::Sect:
    case W::Page:
      if (inText) paragraphEnd(w == W::Page);
      break;
    case W::Cell:
      if (inText) {
        flush();
        sink_.cellEnd(s.para);
        contentSinceBreak_ = true;
        lastPara_ = s.para;
      }
      break;
    case W::Row:
      if (inText) {
        flush();
        sink_.rowEnd(row_.row());
        contentSinceBreak_ = false;
      }
      break;
    // nested tables are read flat: their cells as tab-separated text, their rows as paragraphs
    case W::NestCell:
      addChar('\t');
      break;
    case W::NestRow:
      if (inText) paragraphEnd(false);
      break;
    case W::Line:
      addChar('\v');
      break;
    case W::Tab:
      addChar('\t');
      break;
    case W::EmDash:
      addChar(0x2014);
      break;
    case W::EnDash:
      addChar(0x2013);
      break;
    case W::Bullet:
      addChar(0x2022);
      break;
    case W::LQuote:
      addChar(0x2018);
      break;
    case W::RQuote:
      addChar(0x2019);
      break;
    case W::LdblQuote:
      addChar(0x201C);
      break;
    case W::RdblQuote:
      addChar(0x201D);
      break;
    case W::EmSpace:
      addChar(0x2003);
      break;
    case W::EnSpace:
      addChar(0x2002);
      break;
    case W::QmSpace:
      addChar(0x2005);
      break;
    default:
      break;  // unknown words, and picture or table words out of place
  }
}

void Reader::symbol(int c) {
  State& s = state();
  if (s.dest == Dest::Skip) return;
  if (c == '*') {
    s.starred = true;
    return;
  }
  if (s.dest == Dest::FontTable) {
    if (c == '\\' || c == '{' || c == '}') fonts_.unicode(static_cast<char32_t>(c));
    return;
  }
  switch (c) {
    case '\\':
    case '{':
    case '}':
      addChar(static_cast<char32_t>(c));
      break;
    case '~':
      addChar(0x00A0);
      break;
    case '-':
      addChar(0x00AD);
      break;
    case '_':
      addChar(0x2011);
      break;
    default:
      break;  // \: \| and unknown symbols carry no text
  }
}

void Reader::text(std::string_view bytes) {
  State& s = state();
  switch (s.dest) {
    case Dest::Text:
    case Dest::FieldInst:
      run_.addBytes(bytes, codePage(s));
      break;
    case Dest::FontTable:
      fonts_.text(bytes);
      break;
    case Dest::ColorTable:
      colors_.text(bytes);
      break;
    case Dest::Picture:
      picture_.hex(bytes);
      break;
    case Dest::Skip:
      break;
  }
}

void Reader::hexByte(int byte) {
  State& s = state();
  char c = static_cast<char>(byte);
  if (s.dest == Dest::Text || s.dest == Dest::FieldInst) {
    run_.addByte(c, codePage(s));
  } else if (s.dest == Dest::FontTable) {
    fonts_.byte(c);
  }
}

void Reader::unicode(const Token& token) {
  if (!token.hasParam) return;
  State& s = state();
  long value = token.param;
  if (value < 0) value += 65536;  // writers give code units above 32767 as negative numbers
  char32_t cp = value >= 0 && value <= 0xFFFF ? static_cast<char32_t>(value) : 0xFFFD;
  if (s.dest == Dest::Text || s.dest == Dest::FieldInst) {
    run_.addUnicode(cp);
  } else if (s.dest == Dest::FontTable && fonts_.entryOpen()) {
    fonts_.unicode(cp);
  } else {
    return;
  }
  ucSkip_ = s.uc;
}

void Reader::addChar(char32_t cp) {
  Dest d = state().dest;
  if (d == Dest::Text || d == Dest::FieldInst) run_.addUnicode(cp);
}

void Reader::flush() {
  if (run_.empty()) return;
  std::string utf8 = run_.take();
  if (utf8.empty()) return;
  State& s = state();
  if (s.dest == Dest::FieldInst) {
    if (!fields_.empty()) fields_.back().instruction += utf8;
  } else if (s.dest == Dest::Text) {
    sink_.text(utf8, charFormat(s));
    contentSinceBreak_ = true;
    lastPara_ = s.para;
  }
}

void Reader::paragraphEnd(bool pageBreak) {
  flush();
  sink_.paragraphEnd(state().para, pageBreak);
  contentSinceBreak_ = false;
}

CharFormat Reader::charFormat(const State& s) const {
  CharFormat f;
  if (const Font* font = fonts_.find(s.font < 0 ? defaultFont_ : s.font)) {
    f.fontName = font->name;
    f.fontCharset = font->charset;
  }
  f.sizeHalfPoints = s.size;
  f.bold = s.bold;
  f.italic = s.italic;
  f.underline = s.underline;
  f.strike = s.strike;
  f.color = colors_.at(s.color);
  if (s.highlight > 0) f.highlight = colors_.at(s.highlight);  // 0 is "no highlight"
  f.offsetHalfPoints = s.offset;
  f.script = s.script;
  return f;
}

int Reader::fontCodePage(int id) const {
  const Font* font = fonts_.find(id);
  return font ? font->codePage : ansiCodePage_;
}

// Bytes take the code page of the current font. Word-style writers name the Latin font with
// \f and the Chinese one with \dbch\af, so a double-byte \dbch font wins over a single-byte
// current font, except in runs marked \hich (single-byte characters above 0x7F).
void Reader::updateCodePage(State& s) {
  int cp = fontCodePage(s.font < 0 ? defaultFont_ : s.font);
  if (!isDoubleByteCodePage(cp) && s.runType != RunType::Hich && s.dbchFont >= 0) {
    int dbcs = fontCodePage(s.dbchFont);
    if (isDoubleByteCodePage(dbcs)) cp = dbcs;
  }
  s.codePage = cp;
  s.codePageStamp = codePageStamp_;
}

int Reader::codePage(State& s) {
  if (s.codePageStamp != codePageStamp_) updateCodePage(s);
  return s.codePage;
}

// Code pages of every open group are worked out again when next needed, so that a document
// repeating \deff or \ansicpg deep inside groups costs no more than one that does not.
void Reader::refreshCodePages() { ++codePageStamp_; }

void Reader::setAnsiCodePage(int codePage) {
  ansiCodePage_ = codePage;
  fonts_.setAnsiCodePage(codePage);
  refreshCodePages();
}

void Reader::finishPicture() {
  Picture picture = picture_.take();
  if (state().dest == Dest::Picture) {
    sink_.picture(picture, charFormat(state()));
    contentSinceBreak_ = true;
    lastPara_ = state().para;
  }
  pictureDepth_ = 0;
}

void Reader::beginField() {
  flush();
  if (fields_.size() >= kMaxFields) return;
  fields_.push_back(Field{stack_.size(), {}, false});
}

void Reader::fieldResult() {
  if (fields_.empty() || fields_.back().begun) return;
  flush();
  fields_.back().begun = true;
  sink_.fieldBegin(trimSpaces(fields_.back().instruction));
}

void Reader::endField() {
  flush();
  Field& field = fields_.back();
  if (!field.begun) sink_.fieldBegin(trimSpaces(field.instruction));
  sink_.fieldEnd();
  fields_.pop_back();
}

void Reader::finish() {
  flush();
  if (!endParaSet_ && stack_.size() > 1) {
    endPara_ = contentSinceBreak_ ? lastPara_ : state().para;
    endParaSet_ = true;
  }
  // A cut-off document: close what is still open, so pictures and fields end cleanly.
  overflow_ = 0;
  while (stack_.size() > 1) closeGroup();
  sink_.documentEnd(endPara_);
}

}  // namespace

void read(std::string_view rtf, Sink& sink) {
  Reader reader(rtf, sink);
  reader.run();
}

}  // namespace mzws::text::rtf
