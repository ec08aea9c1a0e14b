#include "support/bomb_books.h"

#include <zlib.h>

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

fs::path writeBombBook(Bomb bomb, const fs::path& file) {
  TempDir workRoot;
  store::WorkFolder work(workRoot.path());
  store::Book book(work);
  using store::EntryStore;
  auto add = [&](const char* title, const store::PreparedContent& content) {
    const int p = book.catalog.append(text::cp936(title), store::CatalogEntry::fresh());
    EntryStore::commit(book, p, content);
    return p;
  };
  add("好", EntryStore::preparePlainText("keyword"));
  const std::string giB = zeroItem(kGiB);
  switch (bomb) {
    case Bomb::Document:
      add("炸弹", richText(giB));
      break;
    case Bomb::Chunk:
      add("炸弹", richText(chunks({store::packItem("{\\rtf1 "), giB})));
      break;
    case Bomb::PdfChunk: {
      const std::string data = chunks({store::packItem("%PDF-1.4"), giB});
      store::PreparedContent c;
      c.kind = store::ContentKind::PdfDocument;
      c.item = lead() + store::makeKindNameField() + data;
      c.contentSize = static_cast<std::int32_t>(data.size());
      add("炸弹.pdf", c);
      break;
    }
    case Bomb::ChunkSize: {
      std::string data = chunks({store::packItem("{\\rtf1 x}")});
      store::putI32(reinterpret_cast<unsigned char*>(data.data() + 8), 0x7FFFFFF0);
      add("炸弹", richText(data));
      break;
    }
    case Bomb::ManyChunks:
      add("炸弹", richText(chunks(std::vector<std::string>(200, zeroItem(store::kChunkSize)))));
      break;
    case Bomb::TextCopy:
      add("炸弹", richText(store::packItem("{\\rtf1 x}"), giB));
      break;
    case Bomb::LinkTable: {
      store::PreparedContent c = richText(store::packItem("{\\rtf1 x}"));
      c.linkItem = lead() + giB;
      add("炸弹", c);
      break;
    }
    case Bomb::Music:
    case Bomb::Properties: {
      const int p = add("炸弹", richText(store::packItem("{\\rtf1 x}")));
      store::CatalogEntry& e = book.catalog.entry(p);
      if (bomb == Bomb::Music) {
        e.setMusicOffset(book.appendToStore(store::Store::Music, giB));
        e.setMusicSize(static_cast<std::int32_t>(giB.size()));
        e.setMusicType(1);
        e.setMusicStoreWrap(static_cast<std::uint8_t>((e.musicStoreWrap() / 10) * 10 + 1));
        e.setPackForm(4);
      } else {
        e.setPropsOffset(book.appendToStore(store::Store::Props, lead() + giB));
        e.setPropsSize(static_cast<std::int32_t>(giB.size()));
        e.setPropsStore(1);
      }
      break;
    }
    case Bomb::Annotations:
      book.annotations = "x";
      break;
    case Bomb::ManyEntries: {
      std::vector<std::string> parts(19, zeroItem(store::kChunkSize));
      parts.push_back(store::packItem(std::string(store::kChunkSize - 7, ' ') + "keyword"));
      const store::PreparedContent c = richText(store::packItem("{\\rtf1 x}"), chunks(parts));
      for (int i = 0; i < 30; ++i) add("大", c);
      break;
    }
  }
  if (!store::BookWriter(book).savefile1(file, store::SaveMode::SaveAs))
    throw std::runtime_error("bomb book not saved");
  if (bomb == Bomb::Annotations) replaceAnnotations(file, giB);
  return file;
}

}  // namespace mzws::test
