#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/book.h"
#include "text/link_colours.h"

namespace mzws::store {

// A link of a rich-text entry; texts in code page 936.
struct BookLink {
  int position = 0;  // the entry that holds it
  text::LinkKind kind = text::LinkKind::None;
  std::string text;
  std::string target;  // the stored target, or the text itself when it has no record
};

// Where following an in-book or annotation link leads (gosuplink).
struct LinkDestination {
  std::optional<std::string> annotation;  // the name of an annotation that has text
  int position = -1;                      // otherwise the entry jumped to; -1 for none
};

// The links of a book's rich-text entries and where they lead.
class BookLinks {
 public:
  explicit BookLinks(const Book& book) : book_(book) {}

  // The links of the entry at position, in text order: the runs of the link colours in its
  // stored rich text, with their targets from its link table. Throws when its items cannot
  // be read.
  std::vector<BookLink> linksOf(int position) const;

  // Following a link from the entry at `from`: an annotation link, or a target starting
  // "zs", shows the annotation named by the link text (less "zs-" for a page's link) when it
  // has text; otherwise the first entry titled with the target, or for a link without a
  // record the page words' entry.
  LinkDestination destination(int from, std::string_view target, std::string_view linkText,
                              text::LinkKind kind, bool fromPage) const;

  // Whether a link leads nowhere: an in-book link whose target is no title and no page word,
  // an annotation link whose annotation has no text, a file link whose file is found neither
  // where it names nor in `folder`. Internet links are never broken.
  bool broken(const BookLink& link, const std::filesystem::path& folder) const;

  // The files an external file link may name, existing ones only, in the order they are
  // tried: the target itself when absolute, the target inside folder, and its file name
  // inside folder.
  static std::vector<std::filesystem::path> fileCandidates(std::string_view target,
                                                           const std::filesystem::path& folder);

 private:
  bool annotated(std::string_view name) const;
  int titled(std::string_view title) const;

  const Book& book_;
  // For broken, made once: the titles, and the file targets looked for with their folder.
  mutable std::optional<std::unordered_set<std::string>> titles_;
  mutable std::unordered_map<std::string, bool> filesFound_;
  mutable std::filesystem::path filesFolder_;
};

}  // namespace mzws::store
