// Full-text search over a 5000-entry book whose entries hold 200 MB of text copies, on one
// thread and on all cores, against libdeflate inflating the same text copies alone on one
// core; title search by pinyin initials and index matching over the 5000 titles. The book is
// generated once into /tmp/mzws-bench and reused while it is there.
#include "store/full_text_search.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/book.h"
#include "store/book_reader.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "store/file_io.h"
#include "store/le.h"
#include "store/search_scope.h"
#include "store/title_finder.h"
#include "text/keywords.h"

namespace {

namespace fs = std::filesystem;
using namespace mzws;

constexpr int kEntries = 5000;
constexpr std::size_t kTotalText = 200'000'000;
const fs::path kFolder = "/tmp/mzws-bench";
const fs::path kBookFile = kFolder / "full_text_search-v1.mws";

// A hit planted in every 50th entry; its characters (row 0xD7) never occur otherwise.
const std::string kRareWord = "\xD7\xF9\xD7\xF0";
const std::string kAsciiMiss = "Linux";

// Chinese running text from a Zipf-weighted vocabulary of level-1 words (rows 0xB0 to 0xD6),
// with ASCII words, punctuation and paragraph breaks, so that it packs about as real text.
class TextMaker {
 public:
  TextMaker() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> lead(0xB0, 0xD6), trail(0xA1, 0xFE), len(1, 4);
    for (int w = 0; w < 6000; ++w) {
      std::string word;
      for (int n = len(rng); n > 0; --n) {
        word.push_back(static_cast<char>(lead(rng)));
        word.push_back(static_cast<char>(trail(rng)));
      }
      words_.push_back(word);
    }
    for (const char* a : {"data", "Qt", "mzws", "2024", "HTML", "page", "C++", "ok"})
      words_.push_back(a);
    std::vector<double> weights;
    for (std::size_t i = 0; i < words_.size(); ++i) weights.push_back(1.0 / double(i + 10));
    std::shuffle(words_.begin(), words_.end(), rng);
    pick_ = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
  }

  std::string text(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out;
    out.reserve(size + 64);
    int inSentence = 0;
    while (out.size() < size) {
      out += words_[pick_(rng)];
      if (++inSentence > 12 && rng() % 6 == 0) {
        out += rng() % 3 ? "\xA3\xAC" : "\xA1\xA3";  // ， or 。
        if (rng() % 8 == 0) out += "\r\n";
        inSentence = 0;
      }
    }
    return out;
  }

  std::string title(unsigned seed) {
    std::mt19937 rng(seed);
    std::string t = words_[pick_(rng)] + words_[pick_(rng)] + words_[pick_(rng)];
    return t + std::to_string(seed % 100);
  }

 private:
  std::vector<std::string> words_;
  std::discrete_distribution<std::size_t> pick_;
};

std::size_t textSizeOf(int i) {
  // 8 KB to 72 KB, averaging kTotalText / kEntries.
  const std::size_t mean = kTotalText / kEntries;
  return mean / 5 + (static_cast<std::size_t>(i) * 7919 % 1000) * (mean * 8 / 5) / 999;
}

void generateBook() {
  std::printf("generating %s ...\n", kBookFile.c_str());
  std::fflush(stdout);
  fs::create_directories(kFolder);
  store::WorkFolder work(kFolder / "work-generate");
  store::Book book(work);
  TextMaker maker;
  for (int i = 0; i < kEntries; ++i)
    book.catalog.append(maker.title(static_cast<unsigned>(i)), store::CatalogEntry::fresh());
  store::EntryStore::prepareInOrder(
      kEntries,
      [&](std::size_t i) {
        TextMaker local = maker;
        std::string copy = local.text(textSizeOf(static_cast<int>(i)), static_cast<unsigned>(i));
        if (i % 50 == 0) copy.insert(copy.size() / 2, kRareWord);
        const std::string rtf = "{\\rtf1\\ansi\\ansicpg936 entry " + std::to_string(i) + "\\par}";
        return store::EntryStore::prepareRichText(rtf, {}, copy);
      },
      [&](std::size_t i, store::PreparedContent&& c) {
        store::EntryStore::commit(book, static_cast<int>(i), c);
      });
  store::BookWriter(book).savefile1(kBookFile, store::SaveMode::Save);
  work.deleteallfile();
  std::error_code ec;
  fs::remove_all(kFolder / "work-generate", ec);
}

// The reopened book, shared by all benchmarks.
struct BenchBook {
  BenchBook() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        if (!fs::exists(kBookFile)) generateBook();
        work = std::make_unique<store::WorkFolder>(kFolder / "work");
        book = std::make_unique<store::Book>(*work);
        store::BookReader::open(*book, store::locateBook(kBookFile));
        if (book->catalog.size() == kEntries) break;
      } catch (const std::exception& e) {
        std::printf("rebuilding the book: %s\n", e.what());
      }
      fs::remove(kBookFile);
    }
    all = store::searchPositions(book->catalog, store::SearchScope::WholeBook, 0);
    for (int p : all) textBytes += book->catalog.entry(p).plainTextSize() > 0 ? rawTextSize(p) : 0;
    for (int p : all) titles.push_back(book->catalog.title(p));
    std::sort(titles.begin(), titles.end());
  }
  ~BenchBook() {
    if (work) work->deleteallfile();
  }

  // Where the packed text copy of the entry at p lies, and its unpacked length.
  std::pair<std::int64_t, std::int32_t> textCopyItem(int p) const {
    const store::CatalogEntry& e = book->catalog.entry(p);
    const std::int64_t doc = std::int64_t{e.contentSize()} - 4 - e.plainTextSize();
    return {book->contentPlace(e).offset + 4 + doc + 4, e.plainTextSize()};
  }
  std::int64_t rawTextSize(int p) const {
    store::InFile f(book->contentPlace(book->catalog.entry(p)).file);
    return store::getI32(f.readAt(textCopyItem(p).first, 4), 0);
  }

  std::unique_ptr<store::WorkFolder> work;
  std::unique_ptr<store::Book> book;
  std::vector<int> all;
  std::vector<std::string> titles;  // sorted, as the index list holds them
  std::int64_t textBytes = 0;
};

BenchBook& benchBook() {
  static BenchBook b;
  return b;
}

// Text bytes per second of the inflate-only run, for the ratios of the searches.
double inflateRate = 0;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void reportMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// libdeflate alone: read each packed text copy and inflate it, on one core.
void BM_InflateTextCopiesOneCore(benchmark::State& state) {
  BenchBook& b = benchBook();
  const store::InFile& file = b.book->source->file();
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::string packed, out;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int p : b.all) {
      const auto [offset, size] = b.textCopyItem(p);
      packed = file.readAt(offset, static_cast<std::size_t>(size));
      out.resize(static_cast<std::size_t>(store::getI32(packed, 0)));
      std::size_t got = 0;
      libdeflate_zlib_decompress(d, packed.data() + 4, packed.size() - 4, out.data(), out.size(),
                                 &got);
      benchmark::DoNotOptimize(got);
    }
  }
  libdeflate_free_decompressor(d);
  inflateRate = static_cast<double>(state.iterations() * b.textBytes) / secondsSince(start);
  state.SetBytesProcessed(state.iterations() * b.textBytes);
  state.counters["text_MB"] = static_cast<double>(b.textBytes) / 1e6;
  reportMemory(state);
}

void searchBenchmark(benchmark::State& state, const std::string& keywords, std::size_t expected) {
  BenchBook& b = benchBook();
  const auto threads = static_cast<unsigned>(state.range(0));
  const store::FullTextSearch search(*b.book, threads);
  std::size_t found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const store::FullTextResult r = search.run(b.all, keywords);
    found = r.matches.size();
    benchmark::DoNotOptimize(found);
  }
  const double rate = static_cast<double>(state.iterations() * b.textBytes) / secondsSince(start);
  if (found != expected) state.SkipWithError("unexpected number of matches");
  if (inflateRate > 0) state.counters["vs_inflate_1core"] = rate / inflateRate;
  state.SetBytesProcessed(state.iterations() * b.textBytes);
  state.counters["matches"] = static_cast<double>(found);
  reportMemory(state);
}

// A Chinese keyword found in every 50th entry: every other text is scanned to its end.
void BM_FullTextSearchChinese(benchmark::State& state) {
  searchBenchmark(state, kRareWord, kEntries / 50);
}

// An ASCII keyword found nowhere: every text is lower-cased and scanned.
void BM_FullTextSearchAscii(benchmark::State& state) { searchBenchmark(state, kAsciiMiss, 0); }

// Two keywords, the second never present.
void BM_FullTextSearchTwoKeywords(benchmark::State& state) {
  searchBenchmark(state, kRareWord + "+" + kAsciiMiss, 0);
}

void threadArgs(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

// Title search by pinyin initials over the whole catalog.
void BM_TitleSearchPinyin(benchmark::State& state) {
  BenchBook& b = benchBook();
  std::size_t found = 0;
  for (auto _ : state) {
    found = store::findTitles(b.book->catalog, b.all, "ZG", true).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(found);
}

// One character typed into the index box: the best prefix match over the sorted titles.
void BM_IndexTyping(benchmark::State& state) {
  BenchBook& b = benchBook();
  int selected = 0;
  for (auto _ : state) {
    selected = text::indexMatch(b.titles, "zgxq", true);
    benchmark::DoNotOptimize(selected);
  }
  state.counters["selected"] = selected;
}

// A pass takes about half a second on one core: a few passes each, for steadier figures.
BENCHMARK(BM_InflateTextCopiesOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_FullTextSearchChinese)
    ->Apply(threadArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_FullTextSearchAscii)
    ->Apply(threadArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_FullTextSearchTwoKeywords)
    ->Apply(threadArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_TitleSearchPinyin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexTyping)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
