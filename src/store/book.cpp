#include "store/book.h"

#include <chrono>
#include <ctime>

#include "store/book_codes.h"
#include "store/error.h"
#include "store/file_io.h"

namespace mzws::store {

void Book::assignNotesName(SettingsBlock& settings) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d.bj", tm.tm_mday, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  settings.setStr(SettingsBlock::kNotesName, 20, buf);
}

bool Book::keepsNotesName(std::string_view name) {
  if (name.size() != 11) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == 0x7F) return false;
  return true;
}

Book::Book(WorkFolder& work) : work_(&work) { reset(); }

void Book::reset() {
  catalog.clear();
  header = HeaderRecord::fresh();
  // White editor and catalog until the software settings give other colours.
  header.setI32(HeaderRecord::kEditorColour, 0xFFFFFF);
  header.setI32(HeaderRecord::kTreeColour, 0xFFFFFF);
  encodeModeBytes(header, {});
  settings = SettingsBlock();
  assignNotesName(settings);
  clearHiddenFlags(settings);
  textFormat = TextFormatRecord::defaults();
  notice.clear();
  bookPath.clear();
  source.reset();
  sourceBase = 0;
  sections = {};
  otherSources.clear();
  storeEnds = {};
  state = 0;
  bookmarksChanged = false;
  openMode = OpenMode::Normal;
  isLocked = false;
  noCopy = 1;
  openPassword.clear();
  modifyPassword.clear();
  thirdPassword.clear();
  upgradePasswordText.clear();
  currentEntry = 0;
  dataError = false;
  fromExecutable = false;
  cover = {};
  annotations.clear();
  banner = {};
  webBackground = {};
  startupLinks.clear();
  backgroundFileSetOffset = backgroundFileSetSize = 0;
  upgradeFilesMerged = 0;
  upgradeCaption.reset();
  work_->resetStores();
}

void Book::markChanged() {
  if (state == 1)
    state = 2;
  else if (state == 3)
    state = 0;
}

static ItemPlace placeIn(const Book& b, std::uint8_t store, Store kind, std::int32_t offset) {
  const std::int64_t pos = std::int64_t{offset} - 1;
  if (store == 1) return {b.work().storePath(kind), pos, nullptr};
  auto sectionOf = [kind](const SectionStarts& s) {
    switch (kind) {
      case Store::Content:
        return s.content;
      case Store::Link:
        return s.link;
      case Store::Music:
        return s.music;
      case Store::Props:
        return s.props;
    }
    return s.content;
  };
  if (store == 0) return {b.sourcePath(), sectionOf(b.sections) + pos, b.source};
  const std::size_t index = static_cast<std::size_t>(store) - 2;
  if (index >= b.otherSources.size())
    throw Error(ErrorKind::Damaged, 0, {},
                "record names an unknown source file " + std::to_string(store));
  const OtherSource& o = b.otherSources[index];
  return {o.path, sectionOf(o.sections) + pos, o.held};
}

bool ItemPlace::missing() const {
  std::error_code ec;
  return !held && (file.empty() || !std::filesystem::is_regular_file(file, ec));
}

const InFile& ItemFiles::of(const ItemPlace& place) {
  if (place.held) {
    // Written into in place by another program, the file no longer holds what was read.
    if (!place.held->unchanged()) refuseReplaced(place.held->path());
    return place.held->file();
  }
  for (const InFile& f : opened_)
    if (f.path() == place.file) return f;
  return opened_.emplace_back(place.file);
}

ItemPlace Book::contentPlace(const CatalogEntry& e) const {
  return placeIn(*this, e.contentStore(), Store::Content, e.contentOffset());
}

ItemPlace Book::linkPlace(const CatalogEntry& e) const {
  return placeIn(*this, e.contentStore(), Store::Link, e.linkOffset());
}

// Music and properties not yet in the work folder lie in the file that holds the entry's
// content: the book file, or for an entry merged from another source, that source.
static std::uint8_t fileStore(const CatalogEntry& e) {
  return e.contentStore() >= 2 ? e.contentStore() : 0;
}

ItemPlace Book::musicPlace(const CatalogEntry& e) const {
  return placeIn(*this, e.musicInWorkFolder() ? 1 : fileStore(e), Store::Music, e.musicOffset());
}

ItemPlace Book::propsPlace(const CatalogEntry& e) const {
  return placeIn(*this, e.propsStore() ? 1 : fileStore(e), Store::Props, e.propsOffset());
}

std::int32_t Book::appendToStore(Store store, std::string_view bytes) {
  auto& end = storeEnds[static_cast<int>(store)];
  if (end + static_cast<std::int64_t>(bytes.size()) > 0x7FFFFFFF)
    throw Error(ErrorKind::Refused, 0, {}, "store file would pass 2 GiB");
  OutFile out(work_->storePath(store), OutFile::Mode::Append);
  if (out.position() != end) {
    // The store file must end where the book says; anything else means it was touched.
    throw Error(ErrorKind::Io, 0, {},
                "store file " + work_->storePath(store).string() + " changed under the book");
  }
  out.write(bytes);
  out.close();
  const auto position = static_cast<std::int32_t>(end + 1);
  end += static_cast<std::int64_t>(bytes.size());
  return position;
}

}  // namespace mzws::store
