#include "store/full_text_search.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "store/constants.h"
#include "store/entry_data.h"
#include "store/memory_budget.h"
#include "text/rtf_plain_text.h"

namespace mzws::store {
namespace {

enum Outcome : std::uint8_t { kSkipped, kMatched, kWebView, kUnreadable };

FullTextSource sourceOfEntry(const EntryData& data) {
  const CatalogEntry& e = data.entry();
  if (e.contentSize() < 1) return FullTextSource::None;
  switch (static_cast<ContentKind>(e.kind())) {
    case ContentKind::RichText:
      return data.hasTextCopy() ? FullTextSource::TextCopy : FullTextSource::Document;
    case ContentKind::WebArchive:
      return data.hasTextCopy() ? FullTextSource::TextCopy : FullTextSource::WebView;
    case ContentKind::WordDocument:
    case ContentKind::WebPage:
      return data.hasTextCopy() ? FullTextSource::TextCopy : FullTextSource::None;
    default:
      return FullTextSource::None;
  }
}

// The text of a rich-text document as the editor would hold it: a plain-text entry as it is,
// RTF as plain text, anything else (the control falls back to plain text) as it is.
std::string documentText(const EntryData& data) {
  std::string doc = data.document();
  if (data.entry().plainTextMarker() || !doc.starts_with("{\\rtf")) return doc;
  return text::rtf::rtfToPlainText(doc);
}

std::string textOf(const EntryData& data, FullTextSource source) {
  switch (source) {
    case FullTextSource::TextCopy:
      return data.textCopy();
    case FullTextSource::Document:
      return documentText(data);
    default:
      return {};
  }
}

// What searching the entry's text holds: the stored text, and beside an RTF document the
// reader's text of it in UTF-8 and in code page 936, and a chunk on its way in. Data stating
// more than may be held is refused when read, before anything is taken.
std::size_t heldWhileSearching(const EntryData& data, FullTextSource source) {
  const bool copy = source == FullTextSource::TextCopy;
  const auto stated =
      static_cast<std::size_t>(copy ? data.textCopyLength() : data.documentLength());
  if (stated > kMaxHeldItem) return 0;
  return (copy || data.entry().plainTextMarker() ? stated : stated * 4) + kStreamingWorkerMemory;
}

Outcome searchOne(const Book& book, int position, const text::FullTextQuery& query,
                  MemoryBudget& budget) {
  try {
    const EntryData data(book, position);
    const FullTextSource source = sourceOfEntry(data);
    if (source == FullTextSource::WebView) return kWebView;
    if (source == FullTextSource::None || query.matchesNothing()) return kSkipped;
    const auto share = budget.take(heldWhileSearching(data, source));
    return query.matches(textOf(data, source)) ? kMatched : kSkipped;
  } catch (const std::exception&) {
    // A damaged item (or no memory for it) costs this entry only.
    return kUnreadable;
  }
}

}  // namespace

FullTextSearch::FullTextSearch(const Book& book, unsigned threads)
    : book_(book), threads_(threads) {}

FullTextSource FullTextSearch::sourceOf(const Book& book, int position) {
  return sourceOfEntry(EntryData(book, position));
}

std::string FullTextSearch::searchableText(const Book& book, int position) {
  const EntryData data(book, position);
  return textOf(data, sourceOfEntry(data));
}

FullTextResult FullTextSearch::run(const std::vector<int>& positions,
                                   std::string_view keywordText) const {
  return run(positions, text::FullTextQuery(keywordText));
}

FullTextResult FullTextSearch::run(const std::vector<int>& positions,
                                   const text::FullTextQuery& query) const {
  // Builds the catalog's position table now, so that the workers only read it.
  const int size = book_.catalog.size();
  const std::size_t count = positions.size();
  std::vector<std::uint8_t> outcomes(count, kSkipped);
  std::atomic<std::size_t> next{0};
  // Many small entries are searched side by side; large ones wait for their share.
  MemoryBudget budget;
  runWorkers(workerCount(threads_, count, kStreamingWorkerMemory), [&] {
    for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      const int p = positions[i];
      if (p >= 0 && p < size) outcomes[i] = searchOne(book_, p, query, budget);
    }
  });

  FullTextResult result;
  for (std::size_t i = 0; i < count; ++i) {
    switch (outcomes[i]) {
      case kMatched:
        result.matches.push_back(positions[i]);
        break;
      case kWebView:
        result.webArchives.push_back(positions[i]);
        break;
      case kUnreadable:
        result.unreadable.push_back(positions[i]);
        break;
      default:
        break;
    }
  }
  return result;
}

}  // namespace mzws::store
