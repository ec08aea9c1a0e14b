#pragma once

#include <map>
#include <string>
#include <string_view>

#include "text/rtf_code_pages.h"
#include "text/rtf_control_words.h"
#include "text/rtf_text_run.h"
#include "text/rtf_tokenizer.h"

namespace mzws::text::rtf {

// One entry of a document's font table.
struct Font {
  std::string name;     // UTF-8
  int charset = 1;      // \fcharsetN; 1 (default) when the entry has none
  int codePage = 1252;  // what its bytes are written in
};

// Collects the font table as its destination is read: entries start at \fN and end at ';'
// (or with their group), names are decoded in the entry's own code page.
class FontTable {
 public:
  explicit FontTable(CodePageDecoder& decoder) : decoder_(decoder), name_(decoder) {}

  // The document's code page, for entries with the default character set.
  void setAnsiCodePage(int codePage) { ansiCodePage_ = codePage; }

  // \fN, \fcharsetN and \cpgN inside the table; other words are ignored.
  void word(ControlWord w, const Token& token);
  // Text, \'xx bytes and \uN characters of an entry's name.
  void text(std::string_view bytes);
  void byte(char b);
  void unicode(char32_t cp);
  // True while an entry is being read (between \fN and its ';').
  bool entryOpen() const { return open_; }
  // Ends the entry being read, if any.
  void finishEntry();

  // The font numbered id, or nullptr.
  const Font* find(int id) const;

 private:
  int entryCodePage() const;

  CodePageDecoder& decoder_;
  std::map<int, Font> fonts_;
  int ansiCodePage_ = 1252;
  bool open_ = false;
  int id_ = 0;
  int charset_ = -1;
  int cpg_ = 0;
  TextRun name_;
};

}  // namespace mzws::text::rtf
