#include "store/book_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "store/book_codes.h"
#include "store/book_lock.h"
#include "store/book_patch.h"
#include "store/constants.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/file_set.h"
#include "store/packing.h"
#include "store/passwords.h"
#include "store/replacing_file.h"
#include "text/bytes.h"
#include "text/cp936.h"
#include "text/title.h"
#include "text/version.h"

namespace mzws::store {
namespace fs = std::filesystem;

struct BookWriter::Job {
  SaveMode mode = SaveMode::Save;
  std::vector<CatalogEntry> records;  // where the items lie now
  std::string catalogText;
  std::string openPassword, modifyPassword;
  bool wholeBook = true;  // the result becomes the book's own header
};

namespace {

std::string today() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

OpenMode encodedMode(SaveMode mode, OpenMode bookMode) {
  switch (mode) {
    case SaveMode::Save:
      return OpenMode::Normal;
    case SaveMode::Upgrade:
      return OpenMode::Browse;
    default:
      return bookMode;
  }
}

// Items waiting to be copied: a run of bytes that lie one after another in one file. Each copy
// call costs tens of microseconds, as much as copying the bytes of a small item, so the items
// of a section are copied in runs.
struct PendingCopy {
  const InFile* from = nullptr;
  std::int64_t offset = 0, n = 0;
};

// Copies the pending run to the end of out. Call before anything else touches out.
void flushCopy(PendingCopy& pending, OutFile& out) {
  if (pending.from && pending.n > 0) out.copyFrom(*pending.from, pending.offset, pending.n);
  pending = {};
}

// Copies an item of n bytes from where it lies to the end of out, joining it to the pending
// run when it follows it.
void copyItem(const ItemPlace& place, std::int64_t n, OutFile& out, ItemFiles& files,
              PendingCopy& pending) {
  if (n <= 0) return;
  const InFile* in = &files.of(place);
  if (pending.from == in && place.offset == pending.offset + pending.n) {
    pending.n += n;
    return;
  }
  flushCopy(pending, out);
  pending = {in, place.offset, n};
}

std::string lead() { return std::string(4, '\0'); }

}  // namespace

bool isReadOnlyFile(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

BookWriter::BookWriter(Book& book, Random& random) : book_(book), random_(random) {}

void BookWriter::stage() {
  // Items are read from the file the book was read from, held open, whatever its path names
  // now.
  if (!book_.source) return;
  OutFile stores[4] = {
      OutFile(book_.work().storePath(Store::Content), OutFile::Mode::Append),
      OutFile(book_.work().storePath(Store::Link), OutFile::Mode::Append),
      OutFile(book_.work().storePath(Store::Music), OutFile::Mode::Append),
      OutFile(book_.work().storePath(Store::Props), OutFile::Mode::Append),
  };
  for (int s = 0; s < 4; ++s)
    if (stores[s].position() != book_.storeEnds[static_cast<std::size_t>(s)])
      throw Error(ErrorKind::Io, 0, {}, "a store file of the work folder changed under the book");
  // Music and properties of entries merged from other sources lie in those files.
  ItemFiles files;
  auto append = [&](Store s, const ItemPlace& at, std::int64_t n, bool zeroLead) -> std::int32_t {
    OutFile& out = stores[static_cast<int>(s)];
    const std::int64_t pos = out.position();
    const InFile& from = files.of(at);
    if (zeroLead) {
      out.write(lead());
      out.copyFrom(from, at.offset + 4, n - 4);
    } else {
      out.copyFrom(from, at.offset, n);
    }
    if (out.position() > 0x7FFFFFFF)
      throw Error(ErrorKind::Refused, 0, {}, "store file would pass 2 GiB");
    book_.storeEnds[static_cast<std::size_t>(s)] = out.position();
    return static_cast<std::int32_t>(pos + 1);
  };
  for (int p = 0; p < book_.catalog.size(); ++p) {
    CatalogEntry& e = book_.catalog.entry(p);
    if (e.musicSize() > 0 && !e.musicInWorkFolder()) {
      e.setMusicOffset(append(Store::Music, book_.musicPlace(e), e.musicSize(), false));
      e.setMusicStoreWrap(static_cast<std::uint8_t>((e.musicStoreWrap() / 10) * 10 + 1));
    }
    if (e.propsSize() > 0 && e.propsStore() == 0) {
      e.setPropsOffset(
          append(Store::Props, book_.propsPlace(e), 4 + std::int64_t{e.propsSize()}, true));
      e.setPropsStore(1);
    }
    if (e.contentSize() > 0 && e.contentStore() == 0) {
      const ItemPlace at = book_.contentPlace(e);
      const ItemPlace linkAt = book_.linkPlace(e);
      e.setContentOffset(append(Store::Content, at, e.contentItemSize(), false));
      if (e.hasLinkItem())
        e.setLinkOffset(append(Store::Link, linkAt, 4 + std::int64_t{e.linkSize()}, false));
      e.setContentStore(1);
    }
    if (e.kind() != 0 && e.linkSize() != 0) e.setLinkSize(0);
  }
  for (auto& s : stores) s.close();
}

void BookWriter::write(const Job& job, const fs::path& target) {
  stage_ = 20;
  Book& b = book_;
  HeaderRecord h = b.header;
  SettingsBlock s = b.settings;
  const int n = static_cast<int>(job.records.size());
  try {
    // Catalog text, packed.
    std::string catalogItem;
    packData(job.catalogText, catalogItem);
    h.setI32(HeaderRecord::kCatalogSize, static_cast<std::int32_t>(catalogItem.size()));
    ++stage_;

    // Header fields known before the records.
    h.setStr(HeaderRecord::kDate, 15, today());
    encodeModeBytes(h, {b.noCopy, encodedMode(job.mode, b.openMode)}, random_);
    h.setU8(HeaderRecord::kCaptionSet, text::trim(s.caption()).empty() ? 0 : 1);
    h.setU8(HeaderRecord::kFiller128, random_.byte());
    h.setU8(HeaderRecord::kNoticeKey, static_cast<std::uint8_t>(random_.range(1, 255)));
    h.setI32(HeaderRecord::kEntryCount, n);
    h.setI32(HeaderRecord::kRecordsSize, n * static_cast<std::int32_t>(kRecordSize));
    ++stage_;

    // The file's records: renumbered copies.
    std::vector<CatalogEntry> fileRecords = job.records;
    std::int64_t contentTotal = 0, linkTotal = 0, musicTotal = 0, propsTotal = 0;
    for (CatalogEntry& r : fileRecords) {
      if (r.contentSize() > 0) {
        r.setContentOffset(static_cast<std::int32_t>(contentTotal + 1));
        contentTotal += r.contentItemSize();
      } else {
        // An empty entry keeps its kind, icon, marks, music and properties.
        r.setContentOffset(0);
        r.setContentSize(0);
        r.setPlainTextSize(0);
      }
      if (r.hasLinkItem()) {
        r.setLinkOffset(static_cast<std::int32_t>(linkTotal + 1));
        linkTotal += 4 + std::int64_t{r.linkSize()};
      } else if (r.linkOffset() > 0) {
        r.setLinkOffset(0);
        r.setLinkSize(0);
      }
      if (r.musicSize() > 0) {
        r.setMusicOffset(static_cast<std::int32_t>(musicTotal + 1));
        musicTotal += r.musicSize();
      }
      if (r.propsSize() > 0) {
        r.setPropsOffset(static_cast<std::int32_t>(propsTotal + 1));
        propsTotal += 4 + std::int64_t{r.propsSize()};
      }
      if (contentTotal > 0x7FFFFFFF || linkTotal > 0x7FFFFFFF || musicTotal > 0x7FFFFFFF ||
          propsTotal > 0x7FFFFFFF)
        throw Error(ErrorKind::Refused, 0, {}, "a section would pass 2 GiB");
    }
    h.setI32(HeaderRecord::kContentSize, static_cast<std::int32_t>(contentTotal));
    h.setI32(HeaderRecord::kLinkSize, static_cast<std::int32_t>(linkTotal));
    s.setI32(SettingsBlock::kMusicSize, static_cast<std::int32_t>(musicTotal));
    s.setI32(SettingsBlock::kPropsSize, static_cast<std::int32_t>(propsTotal));
    h.setI32(HeaderRecord::kNoticeSize, static_cast<std::int32_t>(b.notice.size()));
    ++stage_;

    // Finish the header: marker, version, filler, password slots, check byte.
    h.setStr(HeaderRecord::kMarker, 15, kBookMarker);
    h.setVersion(kWriterVersion);
    h.setI32(HeaderRecord::kChecksum, 0);
    for (std::size_t i = 0; i < 5; ++i) h.setU8(HeaderRecord::kFiller233 + i, random_.byte());
    setPasswordSlot(h, PasswordSlot::Open, job.openPassword, random_);
    setPasswordSlot(h, PasswordSlot::Modify, job.modifyPassword, random_);
    setPasswordSlot(h, PasswordSlot::Third, {}, random_);
    h.updateCheckByte();
    if (isReadOnlyFile(target))
      throw Error(ErrorKind::Refused, stage_,
                  text::cp936("该文件的属性是只读或不可写！请另存一文件!"),
                  "the target is read-only");
    ++stage_;

    HeaderRecord fileHeader = h;
    if (job.mode == SaveMode::Upgrade)
      fileHeader.setStr(HeaderRecord::kMarker, 15, std::string(kBookMarker) + "!");
    const BookLock lock(target);
    ReplacingFile file(target);
    OutFile& out = file.out();
    out.write(fileHeader.view());
    out.write(addKey(b.notice, h.noticeKey()));
    std::string records;
    records.reserve(fileRecords.size() * kRecordSize);
    for (const CatalogEntry& r : fileRecords) records.append(r.view());
    out.write(records);
    out.write(catalogItem);
    ++stage_;

    ItemFiles cache;
    PendingCopy pending;
    SectionStarts written;
    written.content = out.position();
    for (const CatalogEntry& r : job.records)
      if (r.contentSize() > 0)
        copyItem(b.contentPlace(r), r.contentItemSize(), out, cache, pending);
    flushCopy(pending, out);
    ++stage_;
    written.link = out.position();
    for (const CatalogEntry& r : job.records)
      if (r.hasLinkItem())
        copyItem(b.linkPlace(r), 4 + std::int64_t{r.linkSize()}, out, cache, pending);
    flushCopy(pending, out);
    ++stage_;
    const std::int64_t settingsAt = out.position();
    out.write(std::string(kSettingsSize, '\0'));

    auto packed = [&](const std::string& bytes) {
      // The reader holds these whole, and no more than this.
      if (bytes.size() > kMaxHeldItem)
        throw Error(ErrorKind::Refused, 0, {}, "a book-level item holds at most 64 MiB");
      std::string item;
      packData(bytes, item);
      out.write(item);
      return static_cast<std::int32_t>(item.size());
    };
    const bool lockedMode = b.openMode != OpenMode::Normal;
    s.setI32(SettingsBlock::kCoverSize,
             (job.mode == SaveMode::Executable || (keepCover_ && job.mode != SaveMode::Upgrade)) &&
                     s.u8(SettingsBlock::kCoverKind) != 0 && b.cover.present
                 ? packed(b.cover.bytes)
                 : 0);
    s.setI32(SettingsBlock::kAnnotationSize, b.annotations.empty() ? 0 : packed(b.annotations));
    s.setI32(SettingsBlock::kBannerSize,
             (job.mode == SaveMode::SaveAs || job.mode == SaveMode::Executable) && lockedMode &&
                     b.banner.present
                 ? packed(b.banner.bytes)
                 : 0);
    ++stage_;
    written.music = out.position();
    for (const CatalogEntry& r : job.records)
      if (r.musicSize() > 0) copyItem(b.musicPlace(r), r.musicSize(), out, cache, pending);
    flushCopy(pending, out);
    written.props = out.position();
    for (const CatalogEntry& r : job.records) {
      if (r.propsSize() <= 0) continue;
      out.write(lead());
      ItemPlace at = b.propsPlace(r);
      at.offset += 4;
      copyItem(at, r.propsSize(), out, cache, pending);
      flushCopy(pending, out);
    }
    ++stage_;
    s.setI32(SettingsBlock::kWebBackSize, job.mode != SaveMode::Upgrade && b.webBackground.present
                                              ? packed(b.webBackground.bytes)
                                              : 0);
    const std::string links = scrambleStartupLinks(b.startupLinks);
    out.write(links);
    s.setI32(SettingsBlock::kStartupLinkSize, static_cast<std::int32_t>(links.size()));
    out.write(b.textFormat.view());
    s.setI32(SettingsBlock::kItemsSum, s.coverSize() + s.annotationSize() + s.bannerSize());
    setUpgradePassword(s, b.upgradePasswordText, random_);
    s.setU8(SettingsBlock::kSavedMode, static_cast<std::uint8_t>(b.openMode));
    ++stage_;
    std::error_code ec;
    s.setI32(SettingsBlock::kFileSetSize, 0);
    if (b.openMode == OpenMode::Browse && !b.backgroundLineFile.empty() &&
        fs::is_regular_file(b.backgroundLineFile, ec))
      s.setI32(SettingsBlock::kFileSetSize,
               static_cast<std::int32_t>(saveallfile(out, b.backgroundLineFile) + 4));
    out.writeAt(settingsAt, s.view());
    ++stage_;
    writeChecksum(out);
    // The written file, held from now on when it becomes the book's own.
    InFile writtenFile = out.reader();
    ++stage_;
    file.commit();

    if (job.wholeBook) {
      b.header = h;
      b.settings = s;
      b.source = HeldFile::adopt(std::move(writtenFile));
      b.sourceBase = 0;
      b.sections = written;
    }
  } catch (const Error& e) {
    if (e.stage() != 0) throw;
    throw Error(e.kind() == ErrorKind::Refused ? ErrorKind::Refused : ErrorKind::Io, stage_,
                e.systemMessage().empty() ? stageMessage(stage_) : e.systemMessage(), e.what());
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Io, stage_, stageMessage(stage_), e.what());
  }
}

bool BookWriter::Savefile(const fs::path& target, SaveMode mode) {
  if (book_.catalog.empty() || target.empty() || book_.locked()) return false;
  stage_ = 20;
  for (int p = 0; p < book_.catalog.size(); ++p)
    book_.catalog.setTitle(p, text::normalizeTitleForSave(book_.catalog.title(p)));
  try {
    stage();
  } catch (const Error& e) {
    throw Error(e.kind(), stage_,
                e.systemMessage().empty() ? stageMessage(stage_) : e.systemMessage(), e.what());
  }
  Job job;
  job.mode = mode;
  job.records.reserve(static_cast<std::size_t>(book_.catalog.size()));
  for (int p = 0; p < book_.catalog.size(); ++p) job.records.push_back(book_.catalog.entry(p));
  job.catalogText = book_.catalog.toText();
  job.openPassword = book_.openPassword;
  job.modifyPassword = book_.modifyPassword;
  // Only a save or save-as makes the written file the book's own.
  job.wholeBook = mode == SaveMode::Save || mode == SaveMode::SaveAs;
  write(job, target);
  return true;
}

bool BookWriter::savefile1(const fs::path& target, SaveMode mode) {
  if (!Savefile(target, mode)) return false;
  book_.bookPath = target;
  // The book now is the written file's, no longer the executable's it may have come from.
  book_.fromExecutable = false;
  book_.state = 1;
  book_.bookmarksChanged = false;
  return true;
}

bool BookWriter::Savemltofile(const fs::path& target, SaveMode mode, const std::string& catalogText,
                              int first, int last, bool withPasswords) {
  if (book_.catalog.empty() || target.empty() || first < 0 || last < first ||
      last >= book_.catalog.size())
    return false;
  std::error_code ec;
  // Writing over the book's own file would pull its items from under the open book.
  if (book_.source && fs::equivalent(target, book_.sourcePath(), ec)) stage();
  Job job;
  job.mode = mode;
  for (int p = first; p <= last; ++p) job.records.push_back(book_.catalog.entry(p));
  job.catalogText = catalogText;
  if (withPasswords) {
    job.openPassword = book_.openPassword;
    job.modifyPassword = book_.modifyPassword;
  }
  job.wholeBook = false;
  write(job, target);
  return true;
}

void BookWriter::Savefile3() {
  if (book_.bookPath.empty()) return;
  const int n = book_.catalog.size();
  const auto noticeSize = static_cast<std::int32_t>(book_.notice.size());
  try {
    // Only the bookmark marks change; positions in memory may point into the work folder.
    patchOwnFile(book_, [&](const InFile& in) {
      const HeaderRecord h(in.readAt(0, kHeaderSize).data());
      if (h.entryCount() != n || h.noticeSize() != noticeSize)
        throw Error(ErrorKind::Refused, 0, {}, "the book file no longer matches the open book");
      // Books before 5.0 have 20-byte records; the mark is byte 12 in both forms.
      const std::size_t size =
          text::versionOlder(h.version(), "5.0") ? kOldRecordSize : kRecordSize;
      const std::int64_t at = kHeaderSize + std::int64_t{noticeSize};
      std::string records = in.readAt(at, static_cast<std::size_t>(n) * size);
      for (int p = 0; p < n; ++p)
        records[static_cast<std::size_t>(p) * size + 12] =
            book_.catalog.entry(p).bookmarked() ? 1 : 0;
      return std::vector<BookPatch>{{at, std::move(records)}};
    });
    book_.bookmarksChanged = false;
  } catch (const Error& e) {
    if (e.stage() != 0) throw;
    throw Error(e.kind(), 20, e.systemMessage().empty() ? stageMessage(20) : e.systemMessage(),
                e.what());
  }
}

}  // namespace mzws::store
