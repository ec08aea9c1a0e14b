#include "store/entry_data.h"

#include "store/error.h"
#include "store/file_set.h"
#include "store/le.h"
#include "store/old_form.h"

namespace mzws::store {
namespace {

[[noreturn]] void damaged(const std::string& why) { throw Error(ErrorKind::Damaged, 0, {}, why); }

}  // namespace

EntryData::EntryData(const Book& book, int position)
    : book_(book), entry_(book.catalog.entry(position)) {
  if (entry_.contentSize() > 0) content_ = book.contentPlace(entry_);
}

const InFile& EntryData::open(const std::filesystem::path& path) const {
  if (!file_.isOpen() || file_.path() != path) file_ = InFile(path);
  return file_;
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
  return static_cast<std::uint32_t>(getI32(open(content_.file).readAt(content_.offset, 4), 0));
}

std::int64_t EntryData::payloadOffset() const {
  return content_.offset + 4 + (hasKindData(entry_.kind()) ? 30 : 0);
}

std::string EntryData::kindData() const {
  if (entry_.contentSize() <= 0 || !hasKindData(entry_.kind())) return {};
  std::string raw = open(content_.file).readAt(content_.offset + 4, 30);
  return entry_.contentPacked() ? raw : descrambleKindData(raw, leadWord());
}

void EntryData::document(const ByteSink& sink) const {
  if (entry_.contentSize() <= 0) return;
  const InFile& f = open(content_.file);
  const std::int64_t size = documentSize();
  if (entry_.contentPacked()) {
    unpackData(f, payloadOffset(), size, sink);
    return;
  }
  const std::uint32_t key = leadWord();
  sink(descrambleContent(f.readAt(payloadOffset(), static_cast<std::size_t>(size)), key));
}

std::string EntryData::document() const {
  std::string out;
  document([&](std::string_view piece) { out.append(piece); });
  return out;
}

std::string EntryData::textCopy() const {
  if (!hasTextCopy()) return {};
  const InFile& f = open(content_.file);
  return unpackDataToString(f, payloadOffset() + documentSize() + 4, entry_.plainTextSize());
}

std::filesystem::path EntryData::extractWebPage(const std::filesystem::path& dest) const {
  if (entry_.contentSize() <= 0) return {};
  return getallfile(open(content_.file), dest, content_.offset + 4, documentSize());
}

std::string EntryData::linkTable() const {
  if (!entry_.hasLinkItem()) return {};
  const ItemPlace at = book_.linkPlace(entry_);
  const InFile& f = open(at.file);
  if (entry_.contentPacked()) return unpackDataToString(f, at.offset + 4, entry_.linkSize());
  const auto key = static_cast<std::uint32_t>(getI32(f.readAt(at.offset, 4), 0));
  return descrambleLinkTable(f.readAt(at.offset + 4, static_cast<std::size_t>(entry_.linkSize())),
                             key);
}

std::string EntryData::music() const {
  if (entry_.musicSize() <= 0) return {};
  const ItemPlace at = book_.musicPlace(entry_);
  const InFile& f = open(at.file);
  if (entry_.musicPacked()) return unpackDataToString(f, at.offset, entry_.musicSize());
  return f.readAt(at.offset, static_cast<std::size_t>(entry_.musicSize()));
}

std::string EntryData::properties() const {
  if (entry_.propsSize() <= 0) return {};
  const ItemPlace at = book_.propsPlace(entry_);
  return unpackDataToString(open(at.file), at.offset + 4, entry_.propsSize());
}

std::int64_t EntryData::verify() const {
  std::int64_t total = 0;
  auto count = [&](std::string_view piece) { total += static_cast<std::int64_t>(piece.size()); };
  if (entry_.contentSize() > 0) {
    if (!open(content_.file).contains(content_.offset, entry_.contentItemSize()))
      damaged("content item past the end of its store");
    if (entry_.kind() == static_cast<std::uint8_t>(ContentKind::WebPage) && entry_.contentPacked())
      total += verifyFileSet(open(content_.file), content_.offset + 4, documentSize());
    else
      document(count);
    total += static_cast<std::int64_t>(textCopy().size());
  }
  total += static_cast<std::int64_t>(linkTable().size());
  total += static_cast<std::int64_t>(music().size());
  total += static_cast<std::int64_t>(properties().size());
  return total;
}

}  // namespace mzws::store
