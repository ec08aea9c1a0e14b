#include "store/entry_data.h"

#include <algorithm>
#include <atomic>

#include "store/constants.h"
#include "store/error.h"
#include "store/file_set.h"
#include "store/le.h"
#include "store/memory_budget.h"
#include "store/old_form.h"

namespace mzws::store {
namespace {

[[noreturn]] void damaged(const std::string& why) { throw Error(ErrorKind::Damaged, 0, {}, why); }

}  // namespace

EntryData::EntryData(const Book& book, int position)
    : EntryData(book, book.catalog.entry(position)) {}

EntryData::EntryData(const Book& book, const CatalogEntry& entry) : book_(book), entry_(entry) {
  if (entry_.contentSize() > 0) content_ = book.contentPlace(entry_);
}

bool EntryData::hasTextCopy() const {
  const std::uint8_t k = entry_.kind();
  const bool kindWithCopy =
      entry_.contentPacked() ? (k == 0 || k == 1 || k == 2 || k == 10) : (k == 0 || k == 1);
  return kindWithCopy && entry_.plainTextSize() > 0;
}

std::int64_t EntryData::documentSize() const {
  std::int64_t size = entry_.contentSize();
  if (hasTextCopy()) size -= 4 + std::int64_t{entry_.plainTextSize()};
  if (size < 0) damaged("text copy larger than the content item");
  return size;
}

std::uint32_t EntryData::leadWord() const {
  return static_cast<std::uint32_t>(getI32(open(content_).readAt(content_.offset, 4), 0));
}

ItemPlace EntryData::payload() const {
  return content_.advanced(4 + (hasKindData(entry_.kind()) ? 30 : 0));
}

std::string EntryData::kindData() const {
  if (entry_.contentSize() <= 0 || !hasKindData(entry_.kind())) return {};
  std::string raw = open(content_).readAt(content_.offset + 4, 30);
  return entry_.contentPacked() ? raw : descrambleKindData(raw, leadWord());
}

EntryData::Item EntryData::documentItem() const {
  if (entry_.contentSize() <= 0) return {};
  Item item{payload(), documentSize()};
  if (!entry_.contentPacked()) {
    item.form = Item::Form::ScrambledContent;
    item.key = leadWord();
  }
  return item;
}

EntryData::Item EntryData::textCopyItem() const {
  if (!hasTextCopy()) return {};
  return {payload().advanced(documentSize() + 4), entry_.plainTextSize()};
}

EntryData::Item EntryData::linkItem() const {
  if (!entry_.hasLinkItem()) return {};
  const ItemPlace at = book_.linkPlace(entry_);
  Item item{at.advanced(4), entry_.linkSize()};
  if (!entry_.contentPacked()) {
    item.form = Item::Form::ScrambledLinks;
    item.key = static_cast<std::uint32_t>(getI32(open(at).readAt(at.offset, 4), 0));
  }
  return item;
}

EntryData::Item EntryData::musicItem() const {
  if (entry_.musicSize() <= 0) return {};
  Item item{book_.musicPlace(entry_), entry_.musicSize()};
  if (!entry_.musicPacked()) item.form = Item::Form::Stored;
  return item;
}

EntryData::Item EntryData::propsItem() const {
  if (entry_.propsSize() <= 0) return {};
  const ItemPlace at = book_.propsPlace(entry_);
  return {at.advanced(4), entry_.propsSize()};
}

std::string EntryData::unscramble(const Item& item, std::string bytes) {
  switch (item.form) {
    case Item::Form::ScrambledContent:
      return descrambleContent(bytes, item.key);
    case Item::Form::ScrambledLinks:
      return descrambleLinkTable(bytes, item.key);
    default:
      return bytes;
  }
}

void EntryData::read(const Item& item, const ByteSink& sink) const {
  if (item.size <= 0) return;
  const InFile& f = open(item.at);
  if (item.form == Item::Form::Packed) {
    unpackData(f, item.at.offset, item.size, sink);
    return;
  }
  if (!f.contains(item.at.offset, item.size)) damaged("stored item past the end of its file");
  // Whole scramble blocks at a time: each piece starts on a block of the item.
  static_assert(kCopyBlock % kOldBlockSize == 0);
  for (std::int64_t done = 0; done < item.size;) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(item.size - done, static_cast<std::int64_t>(kCopyBlock)));
    sink(unscramble(item, f.readAt(item.at.offset + done, n)));
    done += static_cast<std::int64_t>(n);
  }
}

std::string EntryData::hold(const Item& item) const {
  if (item.size <= 0) return {};
  const InFile& f = open(item.at);
  if (item.form == Item::Form::Packed) return unpackDataToString(f, item.at.offset, item.size);
  if (static_cast<std::uint64_t>(item.size) > kMaxHeldItem)
    damaged("stored item of " + std::to_string(item.size) + " bytes, more than may be held");
  return unscramble(item, f.readAt(item.at.offset, static_cast<std::size_t>(item.size)));
}

std::int64_t EntryData::statedLength(const Item& item) const {
  if (item.size <= 0) return 0;
  if (item.form != Item::Form::Packed) return item.size;
  return PackedReader(open(item.at), item.at.offset, item.size).statedLength();
}

std::string EntryData::prefix(const Item& item, std::size_t atLeast, bool& complete) const {
  complete = true;
  if (item.size <= 0) return {};
  const InFile& f = open(item.at);
  if (item.form == Item::Form::Packed)
    return unpackDataPrefix(f, item.at.offset, item.size, atLeast, complete);
  const std::int64_t blocks = (static_cast<std::int64_t>(atLeast) + kCopyBlock - 1) / kCopyBlock;
  const std::int64_t n = std::min(item.size, blocks * static_cast<std::int64_t>(kCopyBlock));
  complete = n == item.size;
  return unscramble(item, f.readAt(item.at.offset, static_cast<std::size_t>(n)));
}

void EntryData::document(const ByteSink& sink) const { read(documentItem(), sink); }
std::string EntryData::document() const { return hold(documentItem()); }
std::int64_t EntryData::documentLength() const { return statedLength(documentItem()); }
std::string EntryData::documentPrefix(std::size_t atLeast, bool& complete) const {
  return prefix(documentItem(), atLeast, complete);
}

void EntryData::textCopy(const ByteSink& sink) const { read(textCopyItem(), sink); }
std::string EntryData::textCopy() const { return hold(textCopyItem()); }
std::int64_t EntryData::textCopyLength() const { return statedLength(textCopyItem()); }
std::string EntryData::textCopyPrefix(std::size_t atLeast, bool& complete) const {
  return prefix(textCopyItem(), atLeast, complete);
}

std::filesystem::path EntryData::extractWebPage(const std::filesystem::path& dest) const {
  if (entry_.contentSize() <= 0) return {};
  return getallfile(open(content_), dest, content_.offset + 4, documentSize());
}

void EntryData::linkTable(const ByteSink& sink) const { read(linkItem(), sink); }
std::string EntryData::linkTable() const { return hold(linkItem()); }
void EntryData::music(const ByteSink& sink) const { read(musicItem(), sink); }
std::string EntryData::music() const { return hold(musicItem()); }
void EntryData::properties(const ByteSink& sink) const { read(propsItem(), sink); }
std::string EntryData::properties() const { return hold(propsItem()); }

std::int64_t EntryData::verify(Store* failed) const {
  std::int64_t total = 0;
  const ByteSink count = [&](std::string_view piece) {
    total += static_cast<std::int64_t>(piece.size());
  };
  Store item = Store::Content;
  try {
    if (entry_.contentSize() > 0) {
      if (!open(content_).contains(content_.offset, entry_.contentItemSize()))
        damaged("content item past the end of its store");
      if (entry_.kind() == static_cast<std::uint8_t>(ContentKind::WebPage) &&
          entry_.contentPacked())
        total += verifyFileSet(open(content_), content_.offset + 4, documentSize());
      else
        document(count);
      textCopy(count);
    }
    item = Store::Link;
    linkTable(count);
    item = Store::Music;
    music(count);
    item = Store::Props;
    properties(count);
  } catch (...) {
    if (failed) *failed = item;
    throw;
  }
  return total;
}

std::vector<ItemFailure> verifyEntries(const Book& book, const std::vector<CatalogEntry>& records,
                                       unsigned threads) {
  std::vector<ItemFailure> failures(records.size());
  std::atomic<std::size_t> next{0};
  // Each worker streams its items, so a worker holds one chunk whatever the book states.
  runWorkers(workerCount(threads, records.size(), kStreamingWorkerMemory), [&] {
    for (std::size_t i = next++; i < records.size(); i = next++) {
      try {
        EntryData(book, records[i]).verify(&failures[i].item);
      } catch (...) {
        failures[i].error = std::current_exception();
      }
    }
  });
  return failures;
}

}  // namespace mzws::store
