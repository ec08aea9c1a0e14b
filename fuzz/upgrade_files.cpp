// Fuzzes merging upgrade files into a published book when it opens.
//
// A browse-mode executable book with an upgrade password is built once. The input is its
// upgrade file 1: below 0x80 the first byte leaves the rest as the file's bytes; from 0x80 on
// the rest patches a valid upgrade file (3-byte offset, length byte, bytes; length 0 cuts the
// file there) whose check byte and checksum are sealed again, so the patched file gets past
// them. Bit 0 adds a valid upgrade file 2 behind it. The book is opened, every entry verified,
// and the merged book written out and read back. Anything but mzws::Error escaping, or any
// crash, is a finding.

#include "store/upgrade_files.h"

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/book.h"
#include "store/book_codes.h"
#include "store/book_reader.h"
#include "store/book_settings.h"
#include "store/book_writer.h"
#include "store/entry_data.h"
#include "store/entry_store.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/executable_builder.h"
#include "store/work_folder.h"
#include "text/cp936.h"

namespace fs = std::filesystem;
using namespace mzws;
using namespace mzws::store;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The published book, its upgrade file names and two valid upgrade files.
struct Setup {
  fs::path dir, exe, first, second;
  std::string validFirst, validSecond;

  Setup() {
    std::string pattern = (fs::temp_directory_path() / "mzws-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    WorkFolder work(dir / "work");
    Book main(work);
    const int top = main.catalog.append(text::cp936("序"), CatalogEntry::fresh());
    EntryStore::commit(main, top, EntryStore::preparePlainText(text::cp936("主书")));
    BookSettings(main).setOpenMode(OpenMode::Browse);
    BookSettings(main).setUpgradePassword("pw");
    std::string program =
        "\x7f"
        "ELF";
    program.resize(824, 'h');
    program.append(1200, '\0');
    spit(dir / "prog", program);
    exe = dir / "book.exe";
    ExecutableBuilder(main).saveexefile(dir / "prog", exe);
    const std::string base = UpgradeFiles::baseName(main.settings);
    first = UpgradeFiles::fileName(dir, base, 1);
    second = UpgradeFiles::fileName(dir, base, 2);
    validFirst = upgrade(work, true);
    validSecond = upgrade(work, false);
  }
  ~Setup() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // An upgrade file with a rich-text entry, a child, music and properties.
  std::string upgrade(WorkFolder& work, bool rich) {
    Book b(work);
    const int a = b.catalog.append(text::cp936("增补"), CatalogEntry::fresh());
    if (rich) {
      EntryStore::commit(b, a, EntryStore::prepareRichText("{\\rtf1 new\\par}", {}, "new"));
      EntryStore::setMusic(b, a, std::string(100, 'M'), 1);
      EntryStore::setProperties(b, a, "p=1");
      const int c = b.catalog.insert(a, -1, "child", CatalogEntry::fresh());
      EntryStore::commit(b, c, EntryStore::preparePlainText("child text"));
    } else {
      EntryStore::commit(b, a, EntryStore::preparePlainText("second"));
    }
    const auto target = UpgradeFiles::chooseMainFile(exe);
    const fs::path at = dir / "made.wsj";
    b.upgradePasswordText = "pw";
    if (!target || !BookWriter(b).Savefile(at, SaveMode::Upgrade)) std::abort();
    std::string bytes = slurp(at);
    fs::remove(at);
    return bytes;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

std::string applyPatches(std::string file, const std::uint8_t* p, std::size_t n) {
  while (n >= 4 && !file.empty()) {
    std::size_t at = p[0] | (p[1] << 8) | (p[2] << 16);
    std::size_t len = p[3];
    p += 4;
    n -= 4;
    if (len == 0) {
      file.resize(std::min(at, file.size()));
      continue;
    }
    len = std::min(len, n);
    at %= file.size();
    for (std::size_t i = 0; i < len; ++i) {
      if (at + i < file.size())
        file[at + i] = static_cast<char>(p[i]);
      else
        file.push_back(static_cast<char>(p[i]));
    }
    p += len;
    n -= len;
  }
  return file;
}

void reseal(const fs::path& file) {
  std::string bytes = slurp(file);
  if (bytes.size() < 256) return;
  HeaderRecord h(bytes.data());
  h.updateCheckByte();
  std::memcpy(bytes.data(), h.data(), 256);
  spit(file, bytes);
  writeChecksum(file);
}

template <typename F>
void guarded(F&& f) {
  try {
    f();
  } catch (const Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Setup& s = setup();
  const std::uint8_t mode = data[0];
  if (mode < 0x80) {
    spit(s.first, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    spit(s.first, applyPatches(s.validFirst, data + 1, size - 1));
    reseal(s.first);
  }
  if (mode & 1)
    spit(s.second, s.validSecond);
  else
    fs::remove(s.second);

  static WorkFolder work(s.dir / "read");
  static Book book(work);
  // A bad upgrade file never fails the book: opening must succeed.
  BookReader::open(book, locateBook(s.exe));
  for (int p = 0; p < book.catalog.size(); ++p) guarded([&] { EntryData(book, p).verify(); });
  book.isLocked = false;
  guarded([&] {
    if (BookWriter(book).Savefile(s.dir / "merged.mws", SaveMode::SaveAs)) {
      static WorkFolder again(s.dir / "again");
      Book copy(again);
      BookReader::open(copy, {s.dir / "merged.mws", 0, false});
      for (int p = 0; p < copy.catalog.size(); ++p) guarded([&] { EntryData(copy, p).verify(); });
    }
  });
  return 0;
}
