#include "store/full_text_search.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#include "store/entry_data.h"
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

Outcome searchOne(const Book& book, int position, const text::FullTextQuery& query) {
  try {
    const EntryData data(book, position);
    const FullTextSource source = sourceOfEntry(data);
    if (source == FullTextSource::WebView) return kWebView;
    if (source == FullTextSource::None || query.matchesNothing()) return kSkipped;
    return query.matches(textOf(data, source)) ? kMatched : kSkipped;
  } catch (const std::exception&) {
    // A damaged item (or no memory for it) costs this entry only.
    return kUnreadable;
  }
}

}  // namespace

FullTextSearch::FullTextSearch(const Book& book, unsigned threads)
    : book_(book), threads_(threads) {
  if (threads_ == 0) threads_ = std::max(1u, std::thread::hardware_concurrency());
}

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
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      const int p = positions[i];
      if (p >= 0 && p < size) outcomes[i] = searchOne(book_, p, query);
    }
  };
  const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads_, count));
  if (workers <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    pool.reserve(workers - 1);
    try {
      for (unsigned t = 1; t < workers; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer threads than asked for still finish the work.
    }
    work();
    for (std::thread& t : pool) t.join();
  }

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
