#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/book.h"
#include "text/keywords.h"

namespace mzws::store {

// Where a full-text search takes an entry's text from.
enum class FullTextSource {
  None,      // not searched: nothing stored, or a kind that is never searched
  TextCopy,  // the text copy stored after the document
  Document,  // a rich-text entry's own document: plain text as is, RTF made plain
  WebView,   // a web archive without text copy: its page is read by the hidden web view
};

// What the first phase of a full-text search found, each list in scan order.
struct FullTextResult {
  std::vector<int> matches;      // positions whose text holds every keyword
  std::vector<int> webArchives;  // web archives without text copy, left to the web view
  std::vector<int> unreadable;   // positions whose stored text could not be read
};

// The full-text search over the text a book holds for its entries. Entries are read one at a
// time per worker thread, and the workers share a memory budget, so memory stays bounded
// whatever the book's size and the number of cores.
class FullTextSearch {
 public:
  // threads 0: one per core.
  explicit FullTextSearch(const Book& book, unsigned threads = 0);

  // How the entry at position is searched.
  static FullTextSource sourceOf(const Book& book, int position);
  // The entry's searchable text (code page 936); empty for None and WebView. Throws
  // mzws::Error when a stored item is damaged.
  static std::string searchableText(const Book& book, int position);

  // Searches the entries at positions (a scope, see searchPositions) for keyword text split
  // at "+". Positions outside the catalog are skipped. The caller refuses blank keyword text
  // first ("查找的关键词不能为空!"). The book must not change meanwhile.
  FullTextResult run(const std::vector<int>& positions, std::string_view keywordText) const;
  // The same with a parsed query.
  FullTextResult run(const std::vector<int>& positions, const text::FullTextQuery& query) const;

 private:
  const Book& book_;
  unsigned threads_;
};

}  // namespace mzws::store
