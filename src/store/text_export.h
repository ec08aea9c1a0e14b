#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/book.h"
#include "store/packing.h"

namespace mzws::store {

// The book's text exports: all text entries as one text file ("导成文本文件(&D)") and the
// catalog ("导出目录(&L)"), as the bytes the commands write. Both the program and mws call
// these, so that the files agree byte for byte.
class TextExport {
 public:
  // An entry contributes at most this many bytes, its title line included.
  static constexpr std::size_t kEntryBytes = 20480;
  // The title line (title and CR LF) is cut to this many bytes.
  static constexpr std::size_t kTitleLineBytes = 50;

  explicit TextExport(const Book& book) : book_(book) {}

  // The system's message (code page 936) refusing the export of all text entries, or empty
  // when it may run: "没数据可导出!" for an empty catalog, then
  // "当前文件要处于可修改模式下才可导出文件!" for a locked book.
  std::string allTextRefusal() const;

  // Writes the export of all text entries to sink, one piece per rich-text entry in catalog
  // order. An entry that cannot be read contributes its title line only, as an empty entry
  // does; its position is returned, in catalog order, and the export goes on.
  std::vector<int> writeAllText(const ByteSink& sink) const;
  // The same export as one string.
  std::string allText(std::vector<int>* unreadable = nullptr) const;

  // The part of the entry at position (a rich-text entry) in the export: the title line, the
  // line break the control adds after it, then the entry's text (its text copy, else its
  // document), cut to kEntryBytes. Throws mzws::Error when a stored item is damaged.
  std::string entryPart(int position) const;

  // The title line inserted before an entry's text: title and CR LF cut to kTitleLineBytes.
  static std::string titleLine(std::string_view title);

  // The catalog export: one line per entry in catalog order, a TAB per level below the top,
  // CR LF after each line.
  std::string catalogText() const;

 private:
  std::string part(int position, std::string_view text) const;

  const Book& book_;
};

}  // namespace mzws::store
