#include "store/entry_store.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "store/constants.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/file_set.h"
#include "store/le.h"
#include "store/packing.h"
#include "text/bytes.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

std::string lead() { return std::string(4, '\0'); }

// Packs what the reader holds whole when it reads it back, so no more than it holds.
std::string packHeld(std::string_view data) {
  if (data.size() > kMaxHeldItem)
    throw Error(ErrorKind::Refused, 0, {}, "a text, text copy or link table holds at most 64 MiB");
  std::string packed;
  packData(data, packed);
  return packed;
}

}  // namespace

std::optional<ContentKind> kindForExtension(const std::string& ext) {
  if (ext == ".mht") return ContentKind::WebArchive;
  const std::pair<const char*, ContentKind> table[] = {
      {".doc", ContentKind::WordDocument}, {".xls", ContentKind::ExcelWorkbook},
      {".pdf", ContentKind::PdfDocument},  {".chm", ContentKind::HelpFile},
      {".exe", ContentKind::ProgramFile},  {".ppt", ContentKind::Slideshow},
      {".jpg", ContentKind::JpegPicture},  {".gif", ContentKind::GifPicture},
      {".txt", ContentKind::RichText},     {".swf", ContentKind::FlashMovie},
  };
  for (const auto& [needle, kind] : table)
    if (ext.find(needle) != std::string::npos) return kind;
  return std::nullopt;
}

std::string makeKindNameField() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms), tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
  std::string field(buf, 15);
  field.append(15, '\0');
  return field;
}

PreparedContent EntryStore::preparePlainText(std::string_view text) {
  PreparedContent c;
  c.kind = ContentKind::RichText;
  c.plainTextMarker = true;
  const std::string packed = packHeld(text);
  c.contentSize = static_cast<std::int32_t>(packed.size());
  c.item = lead() + packed;
  return c;
}

PreparedContent EntryStore::prepareRichText(std::string_view rtf, std::string_view linkTable,
                                            std::string_view textCopy) {
  PreparedContent c;
  c.kind = ContentKind::RichText;
  const std::string packed = packHeld(rtf);
  c.item = lead() + packed;
  c.contentSize = static_cast<std::int32_t>(packed.size());
  if (!textCopy.empty()) {
    const std::string copy = packHeld(textCopy);
    c.item += lead() + copy;
    c.plainTextSize = static_cast<std::int32_t>(copy.size());
    c.contentSize += 4 + c.plainTextSize;
  }
  if (!linkTable.empty()) {
    const std::string packedLinks = packHeld(linkTable);
    c.linkItem = lead() + packedLinks;
  }
  return c;
}

PreparedContent EntryStore::prepareFile(const fs::path& file, ContentKind kind) {
  if (kind == ContentKind::RichText) return preparePlainText(readWholeFile(file));
  PreparedContent c;
  c.kind = kind;
  {
    OutFile out(c.item);
    out.write(lead());
    const std::string path = text::asciiLower(file.string());
    if (path.find(".pdf") != std::string::npos || path.find(".chm") != std::string::npos ||
        path.find(".exe") != std::string::npos)
      out.write(makeKindNameField());
    if (!fs::is_regular_file(file))
      throw Error(ErrorKind::Io, 0, {}, "cannot read " + file.string());
    c.contentSize = static_cast<std::int32_t>(packFileTo(file, out));
  }
  return c;
}

PreparedContent EntryStore::prepareWebPage(const fs::path& page, std::string_view textCopy) {
  PreparedContent c;
  c.kind = ContentKind::WebPage;
  {
    OutFile out(c.item);
    c.contentSize = static_cast<std::int32_t>(saveallfile(out, page));
  }
  if (!textCopy.empty()) {
    const std::string copy = packHeld(textCopy);
    c.item += lead() + copy;
    c.plainTextSize = static_cast<std::int32_t>(copy.size());
    c.contentSize += 4 + c.plainTextSize;
  }
  return c;
}

void EntryStore::commit(Book& book, int position, const PreparedContent& c) {
  CatalogEntry& e = book.catalog.entry(position);
  e.setContentOffset(book.appendToStore(Store::Content, c.item));
  e.setContentStore(1);
  e.setContentSize(c.contentSize);
  e.setPlainTextSize(c.plainTextSize);
  e.setKind(c.kind);
  e.setU8(13, 0);
  if (c.plainTextMarker) {
    e.setLinkOffset(-1);
    e.setLinkSize(0);
  } else if (!c.linkItem.empty()) {
    e.setLinkOffset(book.appendToStore(Store::Link, c.linkItem));
    e.setLinkSize(static_cast<std::int32_t>(c.linkItem.size() - 4));
  } else {
    e.setLinkOffset(0);
    e.setLinkSize(0);
  }
  if (e.packForm() == 0) e.setPackForm(1);
  if (e.packForm() == 3) e.setPackForm(4);
  book.markChanged();
}

void EntryStore::setMusic(Book& book, int position, std::string_view music, std::uint8_t type) {
  CatalogEntry& e = book.catalog.entry(position);
  std::string packed;
  packData(music, packed);
  e.setMusicOffset(book.appendToStore(Store::Music, packed));
  e.setMusicSize(static_cast<std::int32_t>(packed.size()));
  e.setMusicType(type);
  e.setMusicStoreWrap(static_cast<std::uint8_t>((e.musicStoreWrap() / 10) * 10 + 1));
  if (e.packForm() == 0) e.setPackForm(3);
  if (e.packForm() == 1) e.setPackForm(4);
  book.markChanged();
}

void EntryStore::setProperties(Book& book, int position, std::string_view properties) {
  CatalogEntry& e = book.catalog.entry(position);
  const std::string packed = packHeld(properties);
  e.setPropsOffset(book.appendToStore(Store::Props, lead() + packed));
  e.setPropsSize(static_cast<std::int32_t>(packed.size()));
  e.setPropsStore(1);
  book.markChanged();
}

void EntryStore::prepareInOrder(std::size_t count,
                                const std::function<PreparedContent(std::size_t)>& job,
                                const std::function<void(std::size_t, PreparedContent&&)>& consume,
                                unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  if (threads == 1 || count < 2) {
    for (std::size_t i = 0; i < count; ++i) consume(i, job(i));
    return;
  }
  // Results wait in slots until their turn; workers stay at most `window` jobs ahead.
  const std::size_t window = threads * 4;
  constexpr std::size_t kMaxPendingBytes = std::size_t{256} << 20;
  std::size_t pendingBytes = 0;
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::optional<PreparedContent>> slots(count);
  std::vector<std::exception_ptr> errors(count);
  std::size_t next = 0, consumed = 0;
  bool stop = false;
  auto worker = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(m);
        // The next job in line always runs, so a single huge item cannot stall the pipeline.
        cv.wait(lock, [&] {
          return stop || next >= count ||
                 (next < consumed + window &&
                  (pendingBytes < kMaxPendingBytes || next == consumed));
        });
        if (stop || next >= count) return;
        i = next++;
      }
      std::optional<PreparedContent> result;
      std::exception_ptr error;
      try {
        result = job(i);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard lock(m);
        if (result) pendingBytes += result->item.size();
        slots[i] = std::move(result);
        errors[i] = error;
      }
      cv.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  std::exception_ptr failure;
  for (std::size_t i = 0; i < count && !failure; ++i) {
    std::optional<PreparedContent> item;
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return slots[i].has_value() || errors[i]; });
      if (errors[i])
        failure = errors[i];
      else
        item = std::move(slots[i]);
      slots[i].reset();
      if (item) pendingBytes -= item->item.size();
    }
    if (!failure) {
      try {
        consume(i, std::move(*item));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    {
      std::lock_guard lock(m);
      consumed = i + 1;
      if (failure) stop = true;
    }
    cv.notify_all();
  }
  {
    std::lock_guard lock(m);
    stop = true;
  }
  cv.notify_all();
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mzws::store
