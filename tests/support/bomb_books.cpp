#include "support/bomb_books.h"

#include <zlib.h>

#include <functional>
#include <stdexcept>

#include "store/book.h"
#include "store/book_codes.h"
#include "store/book_writer.h"
#include "store/constants.h"
#include "store/entry_store.h"
#include "store/le.h"
#include "store/packing.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kSegment = std::size_t{1} << 20;

std::string lead() { return std::string(4, '\0'); }

// Rich-text content whose document is the given packed data, with an optional text copy.
store::PreparedContent richText(const std::string& document, const std::string& textCopy = {}) {
  store::PreparedContent c = store::EntryStore::prepareRichText("{\\rtf1 x}");
  c.item = lead() + document;
  c.contentSize = static_cast<std::int32_t>(document.size());
  if (!textCopy.empty()) {
    c.item += lead() + textCopy;
    c.plainTextSize = static_cast<std::int32_t>(textCopy.size());
    c.contentSize += 4 + c.plainTextSize;
  }
  return c;
}

// Replaces the annotation item of a saved book with item and gives the book a new checksum.
void replaceAnnotations(const fs::path& file, const std::string& item) {
  std::string bytes = readFile(file);
  const store::HeaderRecord h(bytes.data());
  const std::size_t settingsAt = store::kHeaderSize + static_cast<std::size_t>(h.noticeSize()) +
                                 static_cast<std::size_t>(h.recordsSize()) +
                                 static_cast<std::size_t>(h.catalogSize()) +
                                 static_cast<std::size_t>(h.contentSectionSize()) +
                                 static_cast<std::size_t>(h.linkSectionSize());
  store::SettingsBlock s(bytes.data() + settingsAt);
  const std::size_t at =
      settingsAt + store::kSettingsSize + static_cast<std::size_t>(s.coverSize());
  bytes.replace(at, static_cast<std::size_t>(s.annotationSize()), item);
  s.setI32(store::SettingsBlock::kAnnotationSize, static_cast<std::int32_t>(item.size()));
  s.setI32(store::SettingsBlock::kItemsSum, s.coverSize() + s.annotationSize() + s.bannerSize());
  bytes.replace(settingsAt, store::kSettingsSize, s.view());
  writeFile(file, bytes);
  store::writeChecksum(file);
}

}  // namespace

std::string zeroStream(std::uint64_t length) {
  if (length == 0 || length % kSegment != 0) throw std::invalid_argument("not whole mebibytes");
  // After a full flush deflate refers to nothing before it, so one flushed segment of zeros
  // can follow itself any number of times.
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::string zeros(kSegment, '\0');
  auto segment = [&] {
    std::string out(compressBound(kSegment) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(kSegment);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  std::string stream = segment();  // with the zlib header
  const std::string again = segment();
  deflateEnd(&z);
  for (std::uint64_t n = kSegment; n < length; n += kSegment) stream += again;
  stream += std::string("\x03\x00", 2);  // an empty final block
  // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
  const auto adler = static_cast<std::uint32_t>(((length % 65521) << 16) | 1);
  for (int shift = 24; shift >= 0; shift -= 8) stream += static_cast<char>(adler >> shift);
  return stream;
}

std::string zeroItem(std::uint64_t length) {
  std::string item;
  store::appendI32(item, static_cast<std::int32_t>(length));
  return item + zeroStream(length);
}

std::string chunks(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    out += store::chunkMark();
    store::appendI32(out, static_cast<std::int32_t>(item.size()));
    out += item;
  }
  return out;
}

namespace {

// A book of the plain-text entry "好" holding "keyword", then what fill adds; saved to file.
fs::path writeBook(const fs::path& file, const std::function<void(store::Book&)>& fill,
                   const std::string& annotations = {}) {
  TempDir workRoot;
  store::WorkFolder work(workRoot.path());
  store::Book book(work);
  const int p = book.catalog.append(text::cp936("好"), store::CatalogEntry::fresh());
  store::EntryStore::commit(book, p, store::EntryStore::preparePlainText("keyword"));
  fill(book);
  book.annotations = annotations.empty() ? "" : "x";
  if (!store::BookWriter(book).savefile1(file, store::SaveMode::SaveAs))
    throw std::runtime_error("book not saved");
  if (!annotations.empty()) replaceAnnotations(file, annotations);
  return file;
}

int addEntry(store::Book& book, const store::PreparedContent& content, const char* title = "炸弹") {
  const int p = book.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
  store::EntryStore::commit(book, p, content);
  return p;
}

}  // namespace

fs::path writeBookWith(Slot slot, const std::string& packed, const fs::path& file) {
  if (slot == Slot::Annotations)
    return writeBook(
        file, [](store::Book&) {}, packed);
  return writeBook(file, [&](store::Book& book) {
    const std::string small = store::packItem("{\\rtf1 x}");
    store::PreparedContent c = richText(slot == Slot::Document ? packed : small,
                                        slot == Slot::TextCopy ? packed : std::string());
    if (slot == Slot::LinkTable) c.linkItem = lead() + packed;
    if (slot == Slot::PdfDocument) {
      c = {};
      c.kind = store::ContentKind::PdfDocument;
      c.item = lead() + store::makeKindNameField() + packed;
      c.contentSize = static_cast<std::int32_t>(packed.size());
    }
    store::CatalogEntry& e = book.catalog.entry(addEntry(book, c));
    if (slot == Slot::Music) {
      e.setMusicOffset(book.appendToStore(store::Store::Music, packed));
      e.setMusicSize(static_cast<std::int32_t>(packed.size()));
      e.setMusicType(1);
      e.setMusicStoreWrap(static_cast<std::uint8_t>((e.musicStoreWrap() / 10) * 10 + 1));
      e.setPackForm(4);
    } else if (slot == Slot::Properties) {
      e.setPropsOffset(book.appendToStore(store::Store::Props, lead() + packed));
      e.setPropsSize(static_cast<std::int32_t>(packed.size()));
      e.setPropsStore(1);
    }
  });
}

fs::path writeBombBook(Bomb bomb, const fs::path& file) {
  const std::string giB = zeroItem(kGiB);
  switch (bomb) {
    case Bomb::Document:
      return writeBookWith(Slot::Document, giB, file);
    case Bomb::Chunk:
      return writeBookWith(Slot::Document, chunks({store::packItem("{\\rtf1 "), giB}), file);
    case Bomb::PdfChunk:
      return writeBookWith(Slot::PdfDocument, chunks({store::packItem("%PDF-1.4"), giB}), file);
    case Bomb::ChunkSize: {
      std::string data = chunks({store::packItem("{\\rtf1 x}")});
      store::putI32(reinterpret_cast<unsigned char*>(data.data() + 8), 0x7FFFFFF0);
      return writeBookWith(Slot::Document, data, file);
    }
    case Bomb::ManyChunks:
      return writeBookWith(
          Slot::Document, chunks(std::vector<std::string>(200, zeroItem(store::kChunkSize))), file);
    case Bomb::TextCopy:
      return writeBookWith(Slot::TextCopy, giB, file);
    case Bomb::LinkTable:
      return writeBookWith(Slot::LinkTable, giB, file);
    case Bomb::Music:
      return writeBookWith(Slot::Music, giB, file);
    case Bomb::Properties:
      return writeBookWith(Slot::Properties, giB, file);
    case Bomb::Annotations:
      return writeBookWith(Slot::Annotations, giB, file);
    case Bomb::ManyEntries:
      break;
  }
  std::vector<std::string> parts(19, zeroItem(store::kChunkSize));
  parts.push_back(store::packItem(std::string(store::kChunkSize - 7, ' ') + "keyword"));
  const store::PreparedContent c = richText(store::packItem("{\\rtf1 x}"), chunks(parts));
  return writeBook(file, [&](store::Book& book) {
    for (int i = 0; i < 30; ++i) addEntry(book, c, "大");
  });
}

}  // namespace mzws::test
