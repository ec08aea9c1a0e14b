#include "store/book_merger.h"

#include <array>

#include "store/book_codes.h"
#include "store/book_reader.h"
#include "store/constants.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/packing.h"
#include "store/passwords.h"
#include "text/cp936.h"
#include "text/version.h"

namespace mzws::store {
namespace {

using text::versionNewer;
using text::versionOlder;

[[noreturn]] void refuse(const char* utf8) {
  throw Error(ErrorKind::Refused, 0, text::cp936(utf8), utf8);
}

[[noreturn]] void sectionError(const char* utf8, const std::string& why) {
  throw Error(ErrorKind::Damaged, 0, text::cp936(utf8), why);
}

// The message of a merge stopped by a damaged item of the given kind.
const char* sectionMessage(Store item) {
  switch (item) {
    case Store::Link:
      return "文件被修改,超链接数据错误!";
    case Store::Music:
      return "文件被修改,音乐数据错误!";
    case Store::Props:
      return "文件被修改,属性数据错误!";
    default:
      return "添加文件主数据错误!";
  }
}

// Whether the size bytes at the 1-based offset lie inside a section of sectionSize bytes.
bool inSection(std::int32_t offset, std::int64_t size, std::int64_t sectionSize) {
  const std::int64_t at = std::int64_t{offset} - 1;
  return at >= 0 && size >= 0 && at <= sectionSize && size <= sectionSize - at;
}

// The sections are copied whole, so every item must lie inside its own, and read back as
// opening and verify read it: unpacking to its stated length, with file-set names that stay in
// their folder. Throws the merge's message for the first item that does not.
void checkAddedItems(Book& book, const std::shared_ptr<HeldFile>& file, const SectionStarts& starts,
                     const std::array<std::int64_t, 4>& sizes, std::vector<CatalogEntry> records) {
  auto size = [&](Store s) { return sizes[static_cast<std::size_t>(s)]; };
  for (const CatalogEntry& e : records) {
    if (e.contentSize() < 0 ||
        (e.contentSize() > 0 &&
         !inSection(e.contentOffset(), e.contentItemSize(), size(Store::Content))))
      sectionError(sectionMessage(Store::Content), "content item outside its section");
    if (e.hasLinkItem() &&
        !inSection(e.linkOffset(), 4 + std::int64_t{e.linkSize()}, size(Store::Link)))
      sectionError(sectionMessage(Store::Link), "link table outside its section");
    if (e.musicSize() > 0 && !inSection(e.musicOffset(), e.musicSize(), size(Store::Music)))
      sectionError(sectionMessage(Store::Music), "music outside its section");
    if (e.propsSize() > 0 &&
        !inSection(e.propsOffset(), 4 + std::int64_t{e.propsSize()}, size(Store::Props)))
      sectionError(sectionMessage(Store::Props), "properties outside their section");
  }
  // Read where they lie, as the items of another book file are.
  book.otherSources.push_back({file->path(), starts, file});
  const auto source = static_cast<std::uint8_t>(book.otherSources.size() + 1);
  for (CatalogEntry& e : records) e.setContentStore(source);
  std::vector<ItemFailure> failures;
  try {
    failures = verifyEntries(book, records);
  } catch (...) {
    book.otherSources.pop_back();
    throw;
  }
  book.otherSources.pop_back();
  for (const ItemFailure& f : failures) {
    if (!f.error) continue;
    try {
      std::rethrow_exception(f.error);
    } catch (const Error& e) {
      sectionError(sectionMessage(f.item), e.detail().empty() ? e.what() : e.detail());
    } catch (const std::exception& e) {
      sectionError(sectionMessage(f.item), e.what());
    }
  }
}

}  // namespace

void BookMerger::openmwsfile11(Book& book, const std::filesystem::path& path, MergeMode mode) {
  openmwsfile11(book, BookSource{path, 0, false}, mode);
}

void BookMerger::openmwsfile11(Book& book, const BookSource& source, MergeMode mode) {
  if (book.locked()) refuse("当前文件要处于可修改模式下才可添加另一文件!");
  // One descriptor for all that is read, checked and copied, whatever the path names meanwhile.
  const std::shared_ptr<HeldFile> held = HeldFile::open(source.file);
  const InFile& file = held->file();
  const std::int64_t base = source.base;
  if (!file.contains(base, kHeaderSize)) refuse("被添加文件的格式不对或被修改过!");
  const HeaderRecord h(file.readAt(base, kHeaderSize).data());
  if (mode == MergeMode::Merge) {
    if (!h.markerAccepted() || !h.checkByteValid() ||
        computeChecksum(file, base) != h.i32(HeaderRecord::kChecksum))
      refuse("被添加文件的格式不对或被修改过!");
  }
  const DecodedModeBytes modes = decodeModeBytes(h);
  if (modes.mode && *modes.mode != OpenMode::Normal) refuse("被添加的文件必须是普通打开模式");
  if (mode == MergeMode::Merge) {
    auto open = mwsmeji(h, PasswordSlot::Open);
    auto modify = mwsmeji(h, PasswordSlot::Modify);
    if (!open || !modify) refuse("被添加文件的格式不对或被修改过!");
    if (!open->empty() || !modify->empty()) refuse("被添加的文件打开密码和修改密码必须为空!");
  }
  const int c = book.catalog.size();
  const std::int32_t n = h.entryCount();
  if (n < 0 || n > kMaxEntries) refuse("被添加文件的格式不对或被修改过!");
  if (c + n >= kMaxEntries) {
    const std::string message = text::cp936("目录数相加超过最大目录数") +
                                std::to_string(kMaxEntries) + text::cp936(",添加失败！");
    throw Error(ErrorKind::Refused, 0, message, "the catalogs together would reach the maximum");
  }

  // Read everything first, so a damaged file changes nothing in the open book.
  const std::string version = h.version();
  const bool extended = versionNewer(version, "5.2.4");
  const std::int64_t recordsAt = base + kHeaderSize + std::int64_t{h.noticeSize()};
  const std::size_t recordSize = versionOlder(version, "5.0") ? kOldRecordSize : kRecordSize;
  std::vector<CatalogEntry> records;
  std::string catalogText;
  std::int64_t contentAt = 0;
  try {
    if (h.noticeSize() < 0 || h.catalogSize() < 0)
      throw Error(ErrorKind::Damaged, 0, {}, "negative sizes");
    records = readRecords(file, recordsAt, n, version);
    for (CatalogEntry& e : records) {
      // Books up to 5.2.4 carry no music or properties sections.
      if (!extended) {
        e.setMusicOffset(0);
        e.setMusicSize(0);
        e.setPropsOffset(0);
        e.setPropsSize(0);
      }
      if (versionOlder(version, "5.0.6") && e.kind() == 0) e.setPlainTextSize(0);
    }
    const std::int64_t catalogAt = recordsAt + static_cast<std::int64_t>(recordSize) * n;
    constexpr auto limit = static_cast<std::int64_t>(kMaxCatalogText);
    const bool keyed = versionOlder(version, "5.0.6");
    if (keyed && h.catalogSize() > limit)
      throw Error(ErrorKind::Damaged, 0, {}, "catalog text longer than any catalog");
    catalogText =
        keyed ? subtractKey(file.readAt(catalogAt, static_cast<std::size_t>(h.catalogSize())),
                            h.noticeKey())
              : unpackDataToString(file, catalogAt, h.catalogSize(), limit);
    contentAt = catalogAt + h.catalogSize();
  } catch (const Error& e) {
    sectionError("添加文件主数据错误!", e.what());
  }
  Catalog added;
  try {
    added = Catalog::fromText(catalogText, records);
  } catch (const Error& e) {
    sectionError("添加文件主数据错误!", e.what());
  }

  const std::int32_t contentSize = h.contentSectionSize(), linkSize = h.linkSectionSize();
  if (contentSize < 0 || !file.contains(contentAt, contentSize))
    sectionError("添加文件主数据错误!", "content section past the end of the file");
  const std::int64_t linkAt = contentAt + contentSize;
  const bool hasLinks = versionNewer(version, "1.5");
  if (hasLinks && (linkSize < 0 || !file.contains(linkAt, linkSize)))
    sectionError("文件被修改,超链接数据错误!", "link section past the end of the file");
  std::int64_t musicAt = 0, propsAt = 0;
  std::int32_t musicSize = 0, propsSize = 0;
  std::string annotations;
  if (extended) {
    const std::int64_t settingsAt = linkAt + linkSize;
    if (!file.contains(settingsAt, kSettingsSize))
      sectionError("文件被修改,音乐数据错误!", "settings block past the end of the file");
    const SettingsBlock s(file.readAt(settingsAt, kSettingsSize).data());
    const std::int64_t settingsEnd = settingsAt + kSettingsSize;
    musicAt = settingsEnd + s.i32(SettingsBlock::kItemsSum);
    musicSize = s.musicSectionSize();
    if (musicSize < 0 || !file.contains(musicAt, musicSize))
      sectionError("文件被修改,音乐数据错误!", "music section past the end of the file");
    propsAt = musicAt + musicSize;
    propsSize = s.propsSectionSize();
    if (propsSize < 0 || !file.contains(propsAt, propsSize))
      sectionError("文件被修改,属性数据错误!", "properties section past the end of the file");
    if (s.annotationSize() > 0) {
      try {
        annotations = unpackDataToString(file, settingsEnd + s.coverSize(), s.annotationSize());
      } catch (const Error& e) {
        sectionError("添加文件主数据错误!", e.what());
      }
    }
  }

  checkAddedItems(book, held, {contentAt, linkAt, musicAt, propsAt},
                  {contentSize, linkSize, musicSize, propsSize}, records);

  // Move the records to the ends the work-folder stores have before the sections arrive.
  const std::int64_t contentEnd = book.storeEnd(Store::Content),
                     linkEnd = book.storeEnd(Store::Link), musicEnd = book.storeEnd(Store::Music),
                     propsEnd = book.storeEnd(Store::Props);
  if (contentEnd + contentSize > 0x7FFFFFFF || linkEnd + linkSize > 0x7FFFFFFF)
    throw Error(ErrorKind::Refused, 0, {}, "the stores would pass 2 GiB");
  for (int p = 0; p < added.size(); ++p) {
    CatalogEntry& e = added.entry(p);
    e.setContentStore(1);
    e.setPropsStore(1);
    e.setMusicStoreWrap(static_cast<std::uint8_t>((e.musicStoreWrap() / 10) * 10 + 1));
    if (e.contentSize() != 0)
      e.setContentOffset(static_cast<std::int32_t>(e.contentOffset() + contentEnd));
    if (e.linkSize() != 0) e.setLinkOffset(static_cast<std::int32_t>(e.linkOffset() + linkEnd));
    if (e.musicSize() != 0) e.setMusicOffset(static_cast<std::int32_t>(e.musicOffset() + musicEnd));
    if (e.propsSize() != 0) e.setPropsOffset(static_cast<std::int32_t>(e.propsOffset() + propsEnd));
  }

  auto appendSection = [&](Store store, std::int64_t at, std::int64_t size) {
    if (size <= 0) return;
    OutFile out(book.work().storePath(store), OutFile::Mode::Append);
    out.copyFrom(file, at, size);
    out.close();
    book.storeEnds[static_cast<std::size_t>(store)] += size;
  };
  appendSection(Store::Content, contentAt, contentSize);
  if (hasLinks) appendSection(Store::Link, linkAt, linkSize);
  if (extended) {
    appendSection(Store::Music, musicAt, musicSize);
    appendSection(Store::Props, propsAt, propsSize);
    // Keep the two lists' lines apart.
    if (!book.annotations.empty() && !annotations.empty() && book.annotations.back() != '\n')
      book.annotations += "\r\n";
    book.annotations += annotations;
  }
  book.catalog.appendCatalog(std::move(added));
  book.currentEntry = 0;
  book.markChanged();
}

}  // namespace mzws::store
