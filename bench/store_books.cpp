// Opening, saving and verifying 5000-entry books of 10 MB and 500 MB, and packing many files on
// all cores. The books are made once under /tmp/mzws-bench (or $MZWS_BENCH_DIR) and reused.
//
// Run with --save-child=BOOK:TARGET to open BOOK and save it to TARGET, alone in a process (the
// parent reads the child's peak memory).

#include <libdeflate.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "html_text.h"
#include "ratio_reporter.h"
#include "store/book.h"
#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/entry_data.h"
#include "store/entry_store.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/le.h"
#include "store/packing.h"
#include "store/replacing_file.h"
#include "store/work_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mzws::store;
using mzws::bench::htmlText;

constexpr int kEntries = 5000;

fs::path benchDir() {
  const char* d = std::getenv("MZWS_BENCH_DIR");
  return d && *d ? fs::path(d) : fs::path("/tmp/mzws-bench");
}

// A work folder of the benchmark's own, emptied when done.
struct Work {
  explicit Work(const std::string& name) : folder(benchDir() / name) {}
  ~Work() { folder.deleteallfile(); }
  WorkFolder folder;
};

// Entry text that packs to about `packedSize` bytes (page text packs 3:1 to 4:1 by length).
std::string entryText(std::size_t packedSize, std::uint64_t seed) {
  const std::string sample = htmlText(packedSize * 4, seed);
  const double ratio =
      static_cast<double>(sample.size()) / static_cast<double>(packItem(sample).size());
  return htmlText(static_cast<std::size_t>(static_cast<double>(packedSize) * ratio), seed);
}

// The book of `megabytes` MB with 5000 entries: 500 chapters of ten sections each, their
// items taken round-robin from 64 distinct packed pages.
fs::path book(int megabytes) {
  const fs::path path = benchDir() / ("book" + std::to_string(megabytes) + ".mws");
  const auto target = static_cast<std::uintmax_t>(megabytes) * 1000 * 1000;
  std::error_code ec;
  const auto have = fs::file_size(path, ec);
  if (!ec && have > target * 8 / 10 && have < target * 12 / 10) return path;
  fs::create_directories(benchDir());
  Work work("work-make");
  Book b(work.folder);
  constexpr std::size_t kDistinct = 64;
  std::vector<PreparedContent> items(kDistinct);
  EntryStore::prepareInOrder(
      kDistinct,
      [&](std::size_t i) {
        return EntryStore::preparePlainText(entryText(target / kEntries, i + 1));
      },
      [&](std::size_t i, PreparedContent&& c) { items[i] = std::move(c); });
  int chapter = -1;
  for (int p = 0; p < kEntries; ++p) {
    const std::string title = "entry " + std::to_string(p);
    const int at = p % 10 == 0 ? chapter = b.catalog.append(title, CatalogEntry::fresh())
                               : b.catalog.insert(chapter, -1, title, CatalogEntry::fresh());
    EntryStore::commit(b, at, items[static_cast<std::size_t>(p) % kDistinct]);
  }
  if (!BookWriter(b).Savefile(path, SaveMode::Save)) std::abort();
  return path;
}

void BM_Open(benchmark::State& state) {
  const fs::path path = book(static_cast<int>(state.range(0)));
  Work work("work-open");
  Book b(work.folder);
  for (auto _ : state) {
    BookReader::open(b, locateBook(path));
    benchmark::DoNotOptimize(b.catalog.size());
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_Open)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond);

// Staging every item into the work folder and writing the book anew.
void BM_Save(benchmark::State& state) {
  const fs::path path = book(500), target = benchDir() / "saved.mws";
  Work work("work-save");
  Book b(work.folder);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);  // as cp's copy is removed untimed
    BookReader::open(b, locateBook(path));
    state.ResumeTiming();
    if (!BookWriter(b).Savefile(target, SaveMode::Save)) state.SkipWithError("not saved");
  }
  fs::remove(target);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CopyWithCp(benchmark::State& state) {
  const fs::path path = book(500), target = benchDir() / "copied.mws";
  const std::string command = "cp '" + path.string() + "' '" + target.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Peak memory of a save, in a process of its own so that nothing else counts.
void BM_SavePeakMemory(benchmark::State& state) {
  const fs::path path = book(500), target = benchDir() / "saved-child.mws";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string arg = "--save-child=" + path.string() + ":" + target.string();
  char* argv[] = {const_cast<char*>(self.c_str()), arg.data(), nullptr};
  long peakKb = 0;
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the child");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child failed");
    peakKb = usage.ru_maxrss;
  }
  fs::remove(target);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_SavePeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Packed bytes of every content item of an open book.
std::int64_t packedBytes(const Book& b) {
  std::int64_t n = 0;
  for (int p = 0; p < b.catalog.size(); ++p) n += b.catalog.entry(p).contentSize();
  return n;
}

void BM_VerifyAll(benchmark::State& state) {
  const fs::path path = book(500);
  Work work("work-verify");
  Book b(work.folder);
  BookReader::open(b, locateBook(path));
  for (auto _ : state) {
    std::int64_t total = 0;
    for (int p = 0; p < b.catalog.size(); ++p) total += EntryData(b, p).verify();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * packedBytes(b));
}
BENCHMARK(BM_VerifyAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same items read into memory first, then inflated by libdeflate alone.
void BM_LibdeflateItems(benchmark::State& state) {
  const fs::path path = book(500);
  Work work("work-verify");
  Book b(work.folder);
  BookReader::open(b, locateBook(path));
  struct Item {
    std::size_t at, size, length;
  };
  std::vector<Item> items;
  std::string packed;
  std::size_t longest = 0;
  {
    InFile in(path);
    for (int p = 0; p < b.catalog.size(); ++p) {
      const CatalogEntry& e = b.catalog.entry(p);
      const ItemPlace place = b.contentPlace(e);
      const std::string item =
          in.readAt(place.offset + 4, static_cast<std::size_t>(e.contentSize()));
      const auto length = static_cast<std::size_t>(getI32(item, 0));
      items.push_back({packed.size() + 4, item.size() - 4, length});
      packed += item;
      longest = std::max(longest, length);
    }
  }
  std::string out(longest, '\0');
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    for (const Item& it : items) {
      std::size_t n = 0;
      if (libdeflate_zlib_decompress(d, packed.data() + it.at, it.size, out.data(), it.length,
                                     &n) != LIBDEFLATE_SUCCESS ||
          n != it.length)
        state.SkipWithError("libdeflate failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_decompressor(d);
  state.SetBytesProcessed(state.iterations() * packedBytes(b));
}
BENCHMARK(BM_LibdeflateItems)->Unit(benchmark::kMillisecond)->Iterations(3);

// `mws new` of 1000 files of 100 KB: packing on the given number of threads (0 = all cores)
// and committing in order.
const std::vector<fs::path>& newFiles() {
  static const std::vector<fs::path> files = [] {
    const fs::path dir = benchDir() / "new";
    fs::create_directories(dir);
    std::vector<fs::path> v;
    for (int i = 0; i < 1000; ++i) {
      const fs::path f = dir / ("page" + std::to_string(i) + ".txt");
      std::error_code ec;
      if (fs::file_size(f, ec) != 100 * 1000)
        writeFileAtomically(f, htmlText(100 * 1000, 1000 + i));
      v.push_back(f);
    }
    return v;
  }();
  return files;
}

void BM_NewBook(benchmark::State& state) {
  const auto& files = newFiles();
  const auto threads = static_cast<unsigned>(state.range(0));
  Work work("work-new");
  Book b(work.folder);
  for (auto _ : state) {
    state.PauseTiming();
    b.reset();
    for (std::size_t i = 0; i < files.size(); ++i) b.catalog.append("page", CatalogEntry::fresh());
    state.ResumeTiming();
    EntryStore::prepareInOrder(
        files.size(),
        [&](std::size_t i) { return EntryStore::prepareFile(files[i], ContentKind::RichText); },
        [&](std::size_t i, PreparedContent&& c) { EntryStore::commit(b, static_cast<int>(i), c); },
        threads);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * files.size() * 100 * 1000));
}
BENCHMARK(BM_NewBook)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int saveChild(const std::string& arg) {
  const auto colon = arg.find(':');
  try {
    Work work("work-child");
    Book b(work.folder);
    BookReader::open(b, locateBook(arg.substr(0, colon)));
    return BookWriter(b).Savefile(arg.substr(colon + 1), SaveMode::Save) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "save failed: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--save-child=", 13) == 0) return saveChild(argv[i] + 13);
  const double cores = std::thread::hardware_concurrency();
  return mzws::bench::runWithRatios(
      argc, argv,
      {{"open 500 MB / open 10 MB", "BM_Open/500", "BM_Open/10", 1.5, true, false},
       {"save 500 MB / cp", "BM_Save", "BM_CopyWithCp", 3.0, true, false},
       {"libdeflate alone / verify (throughput)", "BM_LibdeflateItems", "BM_VerifyAll", 0.8, false,
        true},
       {"new on 1 thread / on all cores", "BM_NewBook/threads:1", "BM_NewBook/threads:0",
        0.6 * cores, false, false},
       // How it scales on fewer threads, where a busy machine still has the cores free.
       {"new on 1 thread / on 4", "BM_NewBook/threads:1", "BM_NewBook/threads:4", 0.6 * 4, false,
        false},
       {"new on 1 thread / on 8", "BM_NewBook/threads:1", "BM_NewBook/threads:8", 0.6 * 8, false,
        false}});
}
