// Fuzzes opening and reading a book file.
//
// The first input byte picks the mode:
//  - below 0x80: the rest of the input is a book file (or an executable carrying one), opened
//    with the checks skipped so that the fuzzer gets past the checksum;
//  - 0x80 and up: the rest patches a valid book built through the store (bits 0-1 pick one of
//    four books), and the checksum, check byte and password slots are sealed again so that the
//    patched book reaches the deep parts of the reader. Bit 2 leaves the password slots as
//    patched, bit 3 the checksum and check byte.
// Bit 6 (raw input) or bit 4 (patched) merges the file into an open book instead of opening
// it (bit 5: pasting, which skips the merge checks).
// Patches are 3-byte offsets (little-endian, modulo the book's size), a length byte and that
// many bytes; a zero length makes the offset the file's new length instead.
//
// Every entry of whatever was read is then verified and extracted as a web page. Anything but
// mzws::Error escaping, or any crash, is a finding.
//
// Run with -make_seeds=DIR to write the seed corpus into DIR and exit.

#include "store/book_reader.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "store/book.h"
#include "store/book_codes.h"
#include "store/book_merger.h"
#include "store/book_writer.h"
#include "store/entry_data.h"
#include "store/entry_store.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/executable_builder.h"
#include "store/header_record.h"
#include "store/packing.h"
#include "store/passwords.h"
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

// The process's private folder, removed at exit.
// The folder is named after the process, and folders of processes that ended without removing
// theirs (libFuzzer ends them on a crash, a timeout or its time limit) are removed first.
struct Scratch {
  fs::path dir;
  Scratch() {
    const std::string prefix = "mzws-fuzz-";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string pid =
          name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
      if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos &&
          !fs::exists("/proc/" + pid))
        fs::remove_all(e.path(), ec);
    }
    std::string pattern =
        (fs::temp_directory_path() / (prefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// Content items chunked by hand, so the corpus carries chunk marks without a 3 MiB entry.
PreparedContent chunkedText(const std::string& a, const std::string& b) {
  PreparedContent c = EntryStore::preparePlainText(a + b);
  std::string body;
  for (const std::string* part : {&a, &b}) {
    std::string item = packItem(*part);
    body.append(chunkMark());
    appendI32(body, static_cast<std::int32_t>(item.size()));
    body += item;
  }
  c.item = std::string(4, '\0') + body;
  c.contentSize = static_cast<std::int32_t>(body.size());
  return c;
}

// Builds a small book with one entry of each kind the reader treats differently.
// variant 0: plain save; 1: read-only save-as with banner and modify password;
// 2: executable-mode save with cover, web background and open password;
// 3: variant 0 appended to a program as an executable book.
std::string buildBook(int variant) {
  const fs::path dir = scratch().dir / ("template" + std::to_string(variant));
  fs::create_directories(dir);
  WorkFolder work(dir / "work");
  Book book(work);
  auto add = [&](int parent, const char* title) {
    return book.catalog.insert(parent, -1, text::cp936(title), CatalogEntry::fresh());
  };
  const int plain = add(-1, "第一章");
  EntryStore::commit(book, plain,
                     EntryStore::preparePlainText(text::cp936("你好，世界。\r\n第二行")));
  EntryStore::setMusic(book, plain, std::string(300, 'M') + "Tk", 1);

  const int rich = add(plain, "第一节");
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0 SimSun;}}\\f0 Hello \\b bold\\b0\\par}";
  EntryStore::commit(
      book, rich,
      EntryStore::prepareRichText(rtf, text::cp936("ml-第二章\r\nhttp://a.b/\r\n"), "Hello bold"));
  EntryStore::setProperties(book, rich, text::cp936("作者=某人\r\n"));

  const fs::path page = dir / "page.htm";
  spit(page, "<html><body><img src=\"page.files/a.gif\">page</body></html>");
  fs::create_directories(dir / "page.files" / "sub");
  spit(dir / "page.files" / "a.gif", "GIF89a\x01\x00\x01\x00");
  spit(dir / "page.files" / "sub" / "s.css", "body{color:red}");
  const int web = add(rich, "网页");
  EntryStore::commit(book, web, EntryStore::prepareWebPage(page, "page"));

  const fs::path pdf = dir / "doc.pdf";
  spit(pdf, "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
  const int doc = add(-1, "文档");
  EntryStore::commit(book, doc, EntryStore::prepareFile(pdf, ContentKind::PdfDocument));

  const int chunked = add(doc, "分块");
  EntryStore::commit(book, chunked, chunkedText(std::string(200, 'a'), std::string(100, 'b')));
  add(-1, "空");

  book.annotations = text::cp936("注释一\r\n");
  book.notice = "{\\rtf1 notice}";
  book.startupLinks = "ml-第一章;;;";
  SaveMode mode = SaveMode::Save;
  if (variant == 1) {
    book.openMode = OpenMode::ReadOnly;
    book.banner = {true, "banner"};
    book.modifyPassword = "modify";
    mode = SaveMode::SaveAs;
  } else if (variant == 2) {
    book.settings.setU8(SettingsBlock::kCoverKind, 1);
    book.cover = {true, "{\\rtf1 cover}"};
    book.webBackground = {true, "GIF89a"};
    book.openPassword = "open";
    mode = SaveMode::Executable;
  }
  const fs::path out = dir / "book.mws";
  if (variant == 3) {
    const fs::path program = dir / "program";
    std::string elf(1536, '\0');
    std::memcpy(elf.data(),
                "\x7f"
                "ELF",
                4);
    spit(program, elf);
    ExecutableBuilder(book).saveexefile(program, out);
  } else {
    BookWriter writer(book);
    if (!writer.Savefile(out, mode)) std::abort();
  }
  work.deleteallfile();
  std::string bytes = slurp(out);
  fs::remove_all(dir);
  return bytes;
}

const std::vector<std::string>& templates() {
  static const std::vector<std::string> t = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 4; ++i) v.push_back(buildBook(i));
    return v;
  }();
  return t;
}

// Seals a patched book again: password slots, check byte, checksum.
void reseal(const fs::path& file, std::int64_t base, bool slots, bool sums) {
  std::string bytes = slurp(file);
  if (static_cast<std::int64_t>(bytes.size()) < base + 256) return;
  HeaderRecord h(bytes.data() + base);
  if (slots) {
    static Random random(7);
    for (PasswordSlot s : {PasswordSlot::Open, PasswordSlot::Modify, PasswordSlot::Third}) {
      const auto password = mwsmeji(h, s);
      setPasswordSlot(h, s, password.value_or(""), random);
    }
  }
  if (sums) h.updateCheckByte();
  std::memcpy(bytes.data() + base, h.data(), 256);
  spit(file, bytes);
  if (sums) writeChecksum(file, base);
}

std::string applyPatches(std::string book, const std::uint8_t* p, std::size_t n) {
  const std::size_t limit = book.size() + 65536;
  while (n >= 4) {
    std::size_t at = p[0] | (p[1] << 8) | (p[2] << 16);
    std::size_t len = p[3];
    p += 4;
    n -= 4;
    if (len == 0) {
      book.resize(std::min(at, limit));
      continue;
    }
    len = std::min(len, n);
    if (book.empty()) break;
    at %= book.size();
    for (std::size_t i = 0; i < len; ++i) {
      if (at + i < book.size())
        book[at + i] = static_cast<char>(p[i]);
      else
        book.push_back(static_cast<char>(p[i]));
    }
    p += len;
    n -= len;
  }
  return book;
}

// MZWS_FUZZ_VERBOSE=1 prints each error caught, for triage.
template <typename F>
void guarded(F&& f) {
  static const bool verbose = std::getenv("MZWS_FUZZ_VERBOSE") != nullptr;
  try {
    f();
  } catch (const Error& e) {
    if (verbose)
      std::fprintf(stderr, "error kind %d stage %d: %s\n", static_cast<int>(e.kind()), e.stage(),
                   e.what());
  }
}

void readBook(const fs::path& file, bool skipChecks) {
  static WorkFolder work(scratch().dir / "work");
  static Book book(work);
  const fs::path out = scratch().dir / "out" / "a" / "b";
  BookSource source{file, 0, false};
  bool located = true;
  guarded([&] {
    located = false;
    source = locateBook(file);
    located = true;
  });
  if (!located) return;
  bool opened = false;
  guarded([&] {
    CheckedBook checked = BookReader::openmwsfile(source, OpenOptions{skipChecks, false});
    opened = true;
    BookReader::open1mwsfile(book, checked);
  });
  // A failed second stage leaves what it read loaded; the program goes on showing it.
  if (!opened) return;
  for (int p = 0; p < book.catalog.size(); ++p) {
    guarded([&] {
      EntryData d(book, p);
      (void)d.kindData();
      const std::int64_t n = d.verify();
      if (std::getenv("MZWS_FUZZ_VERBOSE"))
        std::fprintf(stderr, "entry %d verified %lld\n", p, static_cast<long long>(n));
    });
    guarded([&] {
      EntryData d(book, p);
      d.extractWebPage(out / std::to_string(p));
    });
  }
  std::error_code ec;
  fs::remove_all(scratch().dir / "out", ec);
}

// A template turned into what an older version wrote: keyed catalog text, and 20-byte records
// before 5.0. The packed items stay, so the reader takes them for the old scrambled form.
std::string oldForm(const std::string& book, const char* version, bool shortRecords) {
  HeaderRecord h(book.data());
  std::size_t at = 256 + static_cast<std::size_t>(h.noticeSize());
  const std::string head = book.substr(0, at);
  std::string records = book.substr(at, static_cast<std::size_t>(h.entryCount()) * 56);
  at += records.size();
  const std::string catalog = book.substr(at, static_cast<std::size_t>(h.catalogSize()));
  const std::string rest = book.substr(at + catalog.size());
  if (shortRecords) {
    std::string cut;
    for (std::size_t i = 0; i < records.size(); i += 56) cut += records.substr(i, 20);
    records = cut;
  }
  const std::string keyed = addKey(unpackItem(catalog), h.noticeKey());
  h.setI32(HeaderRecord::kCatalogSize, static_cast<std::int32_t>(keyed.size()));
  h.setVersion(version);
  std::string out = std::string(h.view()) + head.substr(256) + records + keyed + rest;
  const fs::path file = scratch().dir / "old.mws";
  spit(file, out);
  reseal(file, 0, true, true);
  out = slurp(file);
  fs::remove(file);
  return out;
}

// Merges the file into a valid open book, then reads every entry the merge brought in.
void mergeBook(const fs::path& file, MergeMode mode) {
  static WorkFolder work(scratch().dir / "merge-work");
  static Book book(work);
  static const fs::path own = [] {
    const fs::path p = scratch().dir / "own.mws";
    spit(p, templates()[0]);
    return p;
  }();
  BookReader::open(book, {own, 0, false}, {}, OpenOptions{false, false});
  const int before = book.catalog.size();
  guarded([&] { BookMerger::openmwsfile11(book, file, mode); });
  if (std::getenv("MZWS_FUZZ_VERBOSE"))
    std::fprintf(stderr, "merged %d entries\n", book.catalog.size() - before);
  for (int p = before; p < book.catalog.size(); ++p) {
    guarded([&] { EntryData(book, p).verify(); });
  }
}

void makeSeeds(const fs::path& dir) {
  fs::create_directories(dir);
  int n = 0;
  auto seed = [&](const std::string& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "seed%02d", n++);
    spit(dir / name, bytes);
  };
  for (const std::string& t : templates()) seed(std::string(1, '\0') + t);
  seed(std::string(1, '\0') + oldForm(templates()[0], "5.0.5", false));
  seed(std::string(1, '\0') + oldForm(templates()[0], "4.9.6", true));
  seed(std::string(1, '\0') + oldForm(templates()[0], "2.1", true));
  // Overlay seeds: each template untouched, and the version set old so the old forms are read.
  for (int i = 0; i < 4; ++i) seed(std::string(1, static_cast<char>(0x80 | i)));
  for (const char* v : {"4.5", "5.0.4", "1.4"}) {
    std::string s(1, static_cast<char>(0x80));
    const std::size_t len = std::strlen(v) + 1;
    s += std::string("\x15\x00\x00", 3) + static_cast<char>(len) + static_cast<char>(len - 1) + v;
    seed(s);
  }
  // Merge seeds: the plain book merged and pasted, and merged after patching.
  seed(std::string(1, '\x40') + templates()[0]);
  seed(std::string(1, '\x60') + templates()[0]);
  seed(std::string(1, static_cast<char>(0x90)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string a = (*argv)[i];
    if (a.rfind("-make_seeds=", 0) == 0) {
      makeSeeds(a.substr(12));
      std::exit(0);
    }
  }
  templates();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fs::path file = scratch().dir / "in.mws";
  const std::uint8_t mode = data[0];
  const MergeMode merge = (mode & 0x20) ? MergeMode::Paste : MergeMode::Merge;
  if (mode < 0x80) {
    spit(file, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (mode & 0x40)
      mergeBook(file, merge);
    else
      readBook(file, true);
    return 0;
  }
  const std::string& t = templates()[mode & 3];
  spit(file, applyPatches(t, data + 1, size - 1));
  const std::int64_t base = (mode & 3) == 3 && t.size() > 1024 ? 1536 : 0;
  reseal(file, base, (mode & 4) == 0, (mode & 8) == 0);
  if (mode & 0x10)
    mergeBook(file, merge);
  else
    readBook(file, false);
  return 0;
}
