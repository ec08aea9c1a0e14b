#include "store/upgrade_files.h"

#include "store/book_codes.h"
#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/constants.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/passwords.h"
#include "text/cp936.h"
#include "text/version.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

// Upgrade files and their main books must be newer than this to carry an upgrade password.
constexpr const char* kUpgradeVersion = "5.1.5.9";
// The catalog's last position plus an upgrade's entries may not pass this.
constexpr int kMergeLimit = 4997;

std::string upgradeMarker() { return std::string(kBookMarker) + "!"; }

fs::path folderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Where the parts of a book at `base` lie, from its header; nothing when a size is negative
// or the settings block does not fit the file.
struct Layout {
  std::int64_t records = 0, catalog = 0, content = 0, link = 0, settings = 0;
};

std::optional<Layout> layoutOf(const InFile& file, std::int64_t base, const HeaderRecord& h) {
  const std::int32_t n = h.entryCount();
  if (n < 0 || n > kMaxEntries || h.noticeSize() < 0 || h.catalogSize() < 0 ||
      h.contentSectionSize() < 0 || h.linkSectionSize() < 0)
    return std::nullopt;
  const std::int64_t recordSize = text::versionOlder(h.version(), "5.0")
                                      ? std::int64_t{kOldRecordSize}
                                      : std::int64_t{kRecordSize};
  Layout l;
  l.records = base + std::int64_t{kHeaderSize} + h.noticeSize();
  l.catalog = l.records + recordSize * n;
  l.content = l.catalog + h.catalogSize();
  l.link = l.content + h.contentSectionSize();
  l.settings = l.link + h.linkSectionSize();
  if (!file.contains(l.settings, kSettingsSize)) return std::nullopt;
  return l;
}

// One upgrade file read and checked, ready to be appended.
struct Upgrade {
  std::shared_ptr<HeldFile> file;  // the book reads its items through it while open
  HeaderRecord header;
  SettingsBlock settings;
  SectionStarts sections;
  Catalog catalog;
  int entries = 0;
};

// Reads upgrade file k; nothing when it is to be skipped.
std::optional<Upgrade> readUpgrade(const fs::path& path, const std::string& password, int k) {
  Upgrade u;
  u.file = HeldFile::open(path);
  const InFile& file = u.file->file();
  if (!file.contains(0, kHeaderSize)) return std::nullopt;
  u.header = HeaderRecord(file.readAt(0, kHeaderSize).data());
  const HeaderRecord& h = u.header;
  if (h.marker() != upgradeMarker()) return std::nullopt;
  // Its items are read in place for as long as the book is open: a damaged file stays out.
  if (!h.checkByteValid() || computeChecksum(file, 0) != h.i32(HeaderRecord::kChecksum))
    return std::nullopt;
  const std::string version = h.version();
  if (!text::versionNewer(version, kUpgradeVersion)) return std::nullopt;
  const auto layout = layoutOf(file, 0, h);
  if (!layout) return std::nullopt;
  u.settings = SettingsBlock(file.readAt(layout->settings, kSettingsSize).data());
  const SettingsBlock& s = u.settings;
  const std::string own = upgradePassword(s);
  if (own.empty() || own != password) return std::nullopt;

  const std::int64_t settingsEnd = layout->settings + std::int64_t{kSettingsSize};
  const std::int32_t musicSize = s.musicSectionSize();
  const std::int32_t propsSize = text::versionOlder(version, "5.1.8") ? 0 : s.propsSectionSize();
  if (s.i32(SettingsBlock::kItemsSum) < 0 || musicSize < 0 || propsSize < 0) return std::nullopt;
  u.sections.content = layout->content;
  u.sections.link = layout->link;
  u.sections.music = settingsEnd + s.i32(SettingsBlock::kItemsSum);
  u.sections.props = u.sections.music + musicSize;
  // The whole book must be there, down to its text format record and file set.
  const std::int32_t web = s.webBackSize(), links = s.startupLinkSize(), fileSet = s.fileSetSize();
  if (web < 0 || links < 0 || fileSet < 0) return std::nullopt;
  const std::int64_t end = u.sections.props + propsSize + web + links +
                           (text::versionNewer(version, "5.1.9") ? kTextFormatSize : 0) + fileSet;
  if (!file.contains(u.sections.music, end - u.sections.music)) return std::nullopt;

  u.entries = h.entryCount();
  std::vector<CatalogEntry> records = readRecords(file, layout->records, u.entries, version);
  for (CatalogEntry& e : records) {
    e.setContentStore(static_cast<std::uint8_t>(k + 1));
    e.setMusicStoreWrap(static_cast<std::uint8_t>(e.musicStoreWrap() / 10 * 10));
    e.setPropsStore(0);
  }
  const std::string catalogText =
      readCatalogText(file, layout->catalog, h.catalogSize(), version, h.noticeKey());
  u.catalog = Catalog::fromText(catalogText, std::move(records));
  return u;
}

// Restores the book's own upgrade password however the write ends.
class PasswordSwap {
 public:
  PasswordSwap(Book& book, const std::string& password)
      : book_(book), saved_(book.upgradePasswordText) {
    book_.upgradePasswordText = password;
  }
  ~PasswordSwap() { book_.upgradePasswordText = saved_; }
  PasswordSwap(const PasswordSwap&) = delete;
  PasswordSwap& operator=(const PasswordSwap&) = delete;

 private:
  Book& book_;
  std::string saved_;
};

}  // namespace

std::string upgradeMessage(UpgradeProblem problem) {
  switch (problem) {
    case UpgradeProblem::BadFormat:
      return text::cp936("文件格式错误！");
    case UpgradeProblem::PasswordDiffers:
      return text::cp936("升级文件密码与主文件密码不一致！");
    case UpgradeProblem::NoPassword:
      return text::cp936("主文件的升级密码不能为空！");
    case UpgradeProblem::TooMany:
      return text::cp936("升级文件最多不能超过20个！");
    case UpgradeProblem::NoMainFile:
      return text::cp936("先选择升级的主文件！");
    case UpgradeProblem::NormalMode:
      return text::cp936("主文件要是只读或浏览打开模式！");
  }
  return {};
}

UpgradeError::UpgradeError(UpgradeProblem problem, std::string detail)
    : Error(problem == UpgradeProblem::BadFormat ? ErrorKind::BadFormat : ErrorKind::Refused, 0,
            upgradeMessage(problem), std::move(detail)),
      problem_(problem) {}

std::string UpgradeFiles::baseName(const SettingsBlock& settings) {
  const std::string name = settings.notesName();
  if (name.size() != 11 || name.compare(8, 3, ".bj") != 0) return {};
  for (std::size_t i = 0; i < 8; ++i)
    if (name[i] < '0' || name[i] > '9') return {};
  return name.substr(0, 8);
}

fs::path UpgradeFiles::fileName(const fs::path& folder, const std::string& base, int k) {
  return folder / (base + "-" + std::to_string(k) + ".wsj");
}

std::optional<UpgradeTarget> UpgradeFiles::chooseMainFile(const fs::path& mainFile) {
  const InFile exe(mainFile);
  if (!isExecutableFile(exe)) return std::nullopt;
  std::optional<Span> slot;
  try {
    slot = readBookSlot(exe);
  } catch (const Error& e) {
    throw UpgradeError(UpgradeProblem::BadFormat, e.what());
  }
  if (!slot) return std::nullopt;
  const std::int64_t base = slot->offset;
  if (!exe.contains(base, kHeaderSize))
    throw UpgradeError(UpgradeProblem::BadFormat, "the book slot points past the end of the file");
  const HeaderRecord h(exe.readAt(base, kHeaderSize).data());
  if (h.marker() != kBookMarker) throw UpgradeError(UpgradeProblem::BadFormat, "no book marker");
  const auto layout = layoutOf(exe, base, h);
  if (!layout)
    throw UpgradeError(UpgradeProblem::BadFormat, "the settings block is not in the file");
  const SettingsBlock s(exe.readAt(layout->settings, kSettingsSize).data());
  if (s.u8(SettingsBlock::kSavedMode) == static_cast<std::uint8_t>(OpenMode::Normal))
    throw UpgradeError(UpgradeProblem::NormalMode, "the main book opens in the normal mode");
  UpgradeTarget target;
  target.password = upgradePassword(s);
  if (target.password.empty() || !text::versionNewer(h.version(), kUpgradeVersion))
    throw UpgradeError(UpgradeProblem::NoPassword, "the main book has no upgrade password");
  const std::string base8 = baseName(s);
  if (base8.empty())
    throw UpgradeError(UpgradeProblem::BadFormat, "the main book's notes name is damaged");
  const fs::path folder = folderOf(mainFile);
  for (int k = 1; k <= kMaxUpgradeFiles; ++k) {
    const fs::path name = fileName(folder, base8, k);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(name, ec))) continue;
    target.mainFile = mainFile;
    target.upgradeFile = name;
    target.number = k;
    return target;
  }
  throw UpgradeError(UpgradeProblem::TooMany, "20 upgrade files exist already");
}

bool UpgradeFiles::saveUpgradeFile(Book& book, const std::optional<UpgradeTarget>& target,
                                   const std::string& typedPassword, Random& random) {
  const std::string remembered = target ? target->password : std::string();
  if (typedPassword != remembered)
    throw UpgradeError(UpgradeProblem::PasswordDiffers, "the typed upgrade password differs");
  if (!target || remembered.empty())
    throw UpgradeError(UpgradeProblem::NoMainFile, "no main file was chosen");
  const PasswordSwap swap(book, typedPassword);
  return BookWriter(book, random).Savefile(target->upgradeFile, SaveMode::Upgrade);
}

bool UpgradeFiles::takesUpgrades(const Book& book) {
  return book.openMode != OpenMode::Normal && !book.upgradePasswordText.empty() &&
         book.upgradeFilesMerged == 0 && book.otherSources.empty();
}

UpgradeMerge UpgradeFiles::merge(Book& book, const fs::path& folder) {
  UpgradeMerge result;
  if (!takesUpgrades(book)) return result;
  const std::string base = baseName(book.settings);
  if (base.empty()) return result;
  for (int k = 1; k <= kMaxUpgradeFiles; ++k) {
    const fs::path path = fileName(folder, base, k);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) break;
    std::optional<Upgrade> u;
    try {
      u = readUpgrade(path, book.upgradePasswordText, k);
    } catch (const std::exception&) {
      continue;  // damaged: skipped like a file of another book
    }
    if (!u) continue;
    if (book.catalog.size() - 1 + u->entries > kMergeLimit) break;
    if (book.otherSources.size() < static_cast<std::size_t>(k))
      book.otherSources.resize(static_cast<std::size_t>(k));
    book.otherSources[static_cast<std::size_t>(k - 1)] = {path, u->sections, u->file};
    book.catalog.appendCatalog(std::move(u->catalog));
    ++result.files;
    result.entries += u->entries;
    if (u->header.u8(HeaderRecord::kCaptionSet) == 1) result.caption = u->settings.caption();
  }
  book.upgradeFilesMerged = result.files;
  if (result.caption) book.upgradeCaption = result.caption;
  return result;
}

}  // namespace mzws::store
