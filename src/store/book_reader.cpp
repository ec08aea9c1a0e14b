#include "store/book_reader.h"

#include "store/book_codes.h"
#include "store/book_patch.h"
#include "store/constants.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/file_set.h"
#include "store/packing.h"
#include "store/passwords.h"
#include "store/upgrade_files.h"
#include "text/cp936.h"
#include "text/version.h"

namespace mzws::store {
namespace {

using text::versionNewer;
using text::versionOlder;

[[noreturn]] void tampered(const std::string& why) {
  throw Error(ErrorKind::Tampered, 0, text::cp936("文件已被非法改法！"), why);
}

[[noreturn]] void damaged(const std::string& why) { throw Error(ErrorKind::Damaged, 0, {}, why); }

void requireSize(std::int64_t value, const char* what) {
  if (value < 0) damaged(std::string("negative ") + what);
}

// Runs a step; an error without a stage gets the current one, the book's data-error flag is
// set and the system's stage message attached.
template <typename F>
void atStage(int stage, F&& step) {
  try {
    step();
  } catch (const Error& e) {
    if (e.kind() == ErrorKind::Tampered || e.kind() == ErrorKind::BadFormat) throw;
    throw Error(e.kind() == ErrorKind::Io ? ErrorKind::Io : ErrorKind::Damaged, stage,
                stageMessage(stage), e.detail().empty() ? e.what() : e.detail());
  } catch (const std::bad_alloc&) {
    throw Error(ErrorKind::Damaged, stage, stageMessage(stage), "out of memory");
  } catch (const std::exception& e) {
    throw Error(ErrorKind::Damaged, stage, stageMessage(stage), e.what());
  }
}

}  // namespace

std::vector<CatalogEntry> readRecords(const InFile& file, std::int64_t at, int count,
                                      const std::string& version) {
  const bool old = versionOlder(version, "5.0");
  const std::size_t size = old ? kOldRecordSize : kRecordSize;
  const std::string raw = file.readAt(at, size * static_cast<std::size_t>(count));
  std::vector<CatalogEntry> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* r = raw.data() + size * static_cast<std::size_t>(i);
    CatalogEntry e;
    if (old) {
      CatalogEntry shortRecord;
      std::memcpy(shortRecord.data(), r, kOldRecordSize);
      e.setContentOffset(shortRecord.contentOffset());
      e.setLinkOffset(shortRecord.linkOffset());
      e.setLinkSize(versionOlder(version, "1.5") ? 0 : shortRecord.linkSize());
      e.setU8(12, shortRecord.u8(12));
      e.setKind(versionOlder(version, "4.8") ? std::uint8_t{0} : shortRecord.kind());
      e.setContentSize(shortRecord.contentSize());
    } else {
      e = CatalogEntry(r);
    }
    e.setContentStore(0);
    e.setPropsStore(0);
    e.setMusicStoreWrap(e.musicStoreWrap() < 10 ? 0 : 10);
    if (versionOlder(version, "5.0.6")) e.setPackForm(0);
    if (versionOlder(version, "5.1.5")) e.setNoCopy(false);
    if (versionOlder(version, "5.1.8")) e.setPropsSize(0);
    records.push_back(e);
  }
  return records;
}

std::string readCatalogText(const InFile& file, std::int64_t at, std::int32_t size,
                            const std::string& version, unsigned char noticeKey) {
  requireSize(size, "catalog size");
  if (size == 0) return {};
  constexpr auto limit = static_cast<std::int64_t>(kMaxCatalogText);
  if (versionNewer(version, "5.0.5")) return unpackDataToString(file, at, size, limit);
  if (size > limit) damaged("catalog text longer than any catalog");
  return subtractKey(file.readAt(at, static_cast<std::size_t>(size)), noticeKey);
}

CheckedBook BookReader::openmwsfile(const BookSource& source, const OpenOptions& options) {
  CheckedBook checked;
  checked.source = source;
  checked.mergeUpgrades = options.mergeUpgrades;
  atStage(1, [&] { checked.file = HeldFile::open(source.file); });
  const InFile& file = checked.file->file();
  const std::int64_t base = source.base;
  if (!file.contains(base, kHeaderSize))
    throw Error(ErrorKind::BadFormat, 0, text::cp936("文件格式错误！"),
                "shorter than a book header");
  atStage(1, [&] { checked.header = HeaderRecord(file.readAt(base, kHeaderSize).data()); });
  HeaderRecord& h = checked.header;

  if (!options.skipChecks) {
    std::int32_t expected = 0;
    atStage(1, [&] { expected = computeChecksum(file, base); });
    if (h.i32(HeaderRecord::kChecksum) != expected) tampered("file checksum mismatch");
    if (!h.markerAccepted())
      throw Error(ErrorKind::BadFormat, 0, text::cp936("文件格式错误！"), "no book marker");
  }
  if (!h.checkByteValid()) tampered("header check byte mismatch");
  // Very old books are stamped "2.2", once they have passed their checks; the stamp goes into
  // the file only while it is still the one read.
  if (versionOlder(h.version(), "2.2")) {
    h.setVersion("2.2");
    h.updateCheckByte();
    if (options.writeVersionStamp) {
      atStage(1, [&] {
        const bool stamped = patchHeldBook(*checked.file, base, [&](const InFile&) {
          return std::vector<BookPatch>{{0, std::string(h.view())}};
        });
        if (stamped) h = HeaderRecord(file.readAt(base, kHeaderSize).data());
      });
    }
  }
  auto open = mwsmeji(h, PasswordSlot::Open);
  if (!open) tampered("open-password slot damaged");
  checked.openPassword = *open;

  const std::int32_t noticeSize = h.noticeSize();
  atStage(1, [&] {
    requireSize(noticeSize, "notice size");
    if (noticeSize > 0)
      checked.notice = subtractKey(
          file.readAt(base + kHeaderSize, static_cast<std::size_t>(noticeSize)), h.noticeKey());
  });
  return checked;
}

void BookReader::open(Book& book, const BookSource& source, const std::string& openPassword,
                      const OpenOptions& options) {
  CheckedBook checked = openmwsfile(source, options);
  if (checked.openPassword != openPassword)
    throw Error(ErrorKind::Refused, 0, text::cp936("输入密码错误!!!"), "wrong open password");
  open1mwsfile(book, checked);
}

void BookReader::open1mwsfile(Book& book, const CheckedBook& checked) {
  int stage = 50;
  book.reset();
  try {
    const BookSource& src = checked.source;
    const std::int64_t base = src.base;
    book.bookPath = src.file;
    book.sourceBase = base;
    book.fromExecutable = src.fromExecutable;
    book.state = 1;
    // The file the first stage checked, held open while the book reads items from it.
    atStage(stage, [&] { book.source = checked.file ? checked.file : HeldFile::open(src.file); });
    const InFile& file = book.source->file();

    // Header and its version fixes.
    book.header = checked.header;
    HeaderRecord& h = book.header;
    const std::string version = h.version();
    if (versionOlder(version, "5.0.2")) h.setU8(HeaderRecord::kSkin, 0);
    if (versionOlder(version, "5.2.0")) {
      h.setI32(HeaderRecord::kReserved92, 0);
      h.setI32(HeaderRecord::kReserved96, 0);
    }
    ++stage;
    auto open = mwsmeji(h, PasswordSlot::Open);
    auto modify = mwsmeji(h, PasswordSlot::Modify);
    auto third = mwsmeji(h, PasswordSlot::Third);
    if (!open || !modify || !third) tampered("password slot damaged");
    book.openPassword = *open;
    book.modifyPassword = *modify;
    book.thirdPassword = *third;
    book.notice = checked.notice;

    ++stage;
    const DecodedModeBytes modes = decodeModeBytes(h);
    if (modes.noCopy) book.noCopy = *modes.noCopy;
    if (modes.mode) book.openMode = *modes.mode;
    book.isLocked = book.openMode != OpenMode::Normal;

    // Entry records.
    ++stage;
    const std::int32_t count = h.entryCount();
    const std::int32_t noticeSize = h.noticeSize();
    std::vector<CatalogEntry> records;
    const std::size_t recordSize = versionOlder(version, "5.0") ? kOldRecordSize : kRecordSize;
    std::int64_t at = base + kHeaderSize + noticeSize;
    atStage(stage, [&] {
      if (count < 0 || count > kMaxEntries) damaged("entry count " + std::to_string(count));
      requireSize(noticeSize, "notice size");
      records = readRecords(file, at, count, version);
    });
    at += static_cast<std::int64_t>(recordSize) * count;

    // Catalog.
    ++stage;
    const std::int32_t catalogSize = h.catalogSize();
    atStage(stage, [&] {
      std::string text = readCatalogText(file, at, catalogSize, version, h.noticeKey());
      book.catalog = Catalog::fromText(text, std::move(records));
    });
    at += catalogSize;

    // Sections and settings block.
    ++stage;
    const std::int32_t contentSize = h.contentSectionSize(), linkSize = h.linkSectionSize();
    atStage(stage, [&] {
      requireSize(contentSize, "content section size");
      requireSize(linkSize, "link section size");
      book.sections.content = at;
      book.sections.link = at + contentSize;
      at += std::int64_t{contentSize} + linkSize;
      book.settings = SettingsBlock(file.readAt(at, kSettingsSize).data());
    });
    at += kSettingsSize;
    const std::int64_t settingsEnd = at;

    ++stage;
    SettingsBlock& s = book.settings;
    if (versionOlder(version, "5.2.2.4")) s.setU8(SettingsBlock::kShowFontBrowse, 0);
    if (!Book::keepsNotesName(s.notesName()) || versionOlder(version, "4.9.7")) {
      Book::assignNotesName(s);
    }
    if (versionOlder(version, "5.1.6")) setUpgradePassword(s, {});
    if (versionOlder(version, "5.0.2")) s.setU8(SettingsBlock::kMusicOn, 0);
    if (versionOlder(version, "5.0.7.1")) {
      s.setI32(SettingsBlock::kBannerSize, 0);
      s.setI32(SettingsBlock::kCoverSize, 0);
    }
    if (versionOlder(version, "5.1.8")) {
      s.setI32(SettingsBlock::kWebBackSize, 0);
      s.setI32(SettingsBlock::kPropsSize, 0);
    }
    book.upgradePasswordText = upgradePassword(s);

    // Book-level items in file order.
    ++stage;
    atStage(stage, [&] {
      const std::int32_t coverSize = s.coverSize(), annotationSize = s.annotationSize(),
                         bannerSize = s.bannerSize();
      requireSize(coverSize, "cover size");
      requireSize(annotationSize, "annotation size");
      requireSize(bannerSize, "banner size");
      if (coverSize > 0 && versionNewer(version, "4.9.5")) {
        book.cover = {true, unpackDataToString(file, at, coverSize)};
      }
      at += coverSize;
      if (annotationSize > 0 && versionNewer(version, "4.9.6")) {
        book.annotations = versionNewer(version, "5.0.5")
                               ? unpackDataToString(file, at, annotationSize)
                               : file.readAt(at, static_cast<std::size_t>(annotationSize));
      }
      at += annotationSize;
      if (bannerSize > 0) book.banner = {true, unpackDataToString(file, at, bannerSize)};
      at += bannerSize;
    });
    ++stage;
    atStage(stage, [&] {
      if (versionNewer(version, "4.9.9")) at = settingsEnd + s.i32(SettingsBlock::kItemsSum);
      const std::int32_t musicSize = s.musicSectionSize(), propsSize = s.propsSectionSize();
      requireSize(musicSize, "music section size");
      requireSize(propsSize, "properties section size");
      book.sections.music = at;
      at += musicSize;
      book.sections.props = at;
      at += propsSize;
      if (!file.contains(book.sections.music, std::int64_t{musicSize} + propsSize))
        damaged("music and properties sections past the end of the file");
      const std::int32_t webSize = s.webBackSize();
      requireSize(webSize, "web background size");
      if (webSize > 0) book.webBackground = {true, unpackDataToString(file, at, webSize)};
      at += webSize;
      const std::int32_t linkTextSize = s.startupLinkSize();
      requireSize(linkTextSize, "start-up link text size");
      if (!versionOlder(version, "5.2.0") && linkTextSize <= kMaxStartupLinkText)
        book.startupLinks =
            unscrambleStartupLinks(file.readAt(at, static_cast<std::size_t>(linkTextSize)));
      at += linkTextSize;
      if (versionNewer(version, "5.1.9")) {
        book.textFormat = TextFormatRecord(file.readAt(at, kTextFormatSize).data());
        at += kTextFormatSize;
      }
      const std::int32_t fileSetSize = s.fileSetSize();
      if (fileSetSize > 4) {
        if (!file.contains(at, fileSetSize))
          damaged("background file set past the end of the file");
        book.backgroundFileSetOffset = at + 4;
        book.backgroundFileSetSize = fileSetSize - 4;
      }
      // The browse-mode window background comes with its line file into the run folder; it
      // only decorates, so a damaged set leaves the book without it.
      if (book.openMode == OpenMode::Browse && book.backgroundFileSetSize > 0) {
        try {
          book.backgroundLineFile =
              getallfile(file, book.work().runFolder(), book.backgroundFileSetOffset,
                         book.backgroundFileSetSize);
        } catch (const Error&) {
          book.backgroundLineFile.clear();
        }
      }
    });

    ++stage;
    if (!book.modifyPassword.empty()) book.isLocked = true;
    if (src.fromExecutable) {
      book.bookPath.clear();
      book.state = 3;
      // Upgrade files lie beside the executable; a bad one is skipped, never fails the book.
      if (checked.mergeUpgrades) {
        const std::filesystem::path folder = src.file.parent_path();
        UpgradeFiles::merge(book, folder.empty() ? std::filesystem::path(".") : folder);
      }
    }
    book.currentEntry = 0;
  } catch (const Error& e) {
    if (e.kind() == ErrorKind::Tampered || e.kind() == ErrorKind::BadFormat) {
      book.reset();
      throw;
    }
    book.dataError = true;
    if (e.stage() != 0) throw;
    throw Error(ErrorKind::Damaged, stage, stageMessage(stage), e.what());
  }
}

}  // namespace mzws::store
