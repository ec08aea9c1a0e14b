// Packing and unpacking one 3 MiB item of page text, next to calling zlib directly.

#include <libdeflate.h>
#include <zlib.h>

#include "html_text.h"
#include "ratio_reporter.h"
#include "store/packing.h"

namespace {

using mzws::bench::htmlText;

const std::string& pageText() {
  static const std::string text = htmlText(3u << 20);
  return text;
}

const std::string& packedPage() {
  static const std::string item = mzws::store::packItem(pageText());
  return item;
}

void BM_PackItem(benchmark::State& state) {
  const std::string& data = pageText();
  std::size_t packed = 0;
  for (auto _ : state) {
    std::string item = mzws::store::packItem(data);
    packed = item.size();
    benchmark::DoNotOptimize(item.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(packed);
}
BENCHMARK(BM_PackItem)->Unit(benchmark::kMillisecond);

void BM_ZlibCompress2(benchmark::State& state) {
  const std::string& data = pageText();
  std::string out(compressBound(data.size()), '\0');
  for (auto _ : state) {
    uLongf n = out.size();
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                  reinterpret_cast<const Bytef*>(data.data()), data.size(), 9) != Z_OK)
      state.SkipWithError("compress2 failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMillisecond);

void BM_UnpackItem(benchmark::State& state) {
  const std::string& item = packedPage();
  std::string data;  // reused, as zlib's buffer is below
  for (auto _ : state) {
    mzws::store::unpackItemInto(item, data);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pageText().size()));
}
BENCHMARK(BM_UnpackItem)->Unit(benchmark::kMillisecond);

// The same stream through zlib's uncompress into a buffer of the known size.
void BM_ZlibUncompress(benchmark::State& state) {
  const std::string& item = packedPage();
  std::string out(pageText().size(), '\0');
  for (auto _ : state) {
    uLongf n = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                   reinterpret_cast<const Bytef*>(item.data() + 4), item.size() - 4) != Z_OK ||
        n != out.size())
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pageText().size()));
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

// libdeflate alone on the same stream into a ready buffer: the floor for unpackItem.
void BM_LibdeflateAlone(benchmark::State& state) {
  const std::string& item = packedPage();
  std::string out(pageText().size(), '\0');
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    std::size_t n = 0;
    if (libdeflate_zlib_decompress(d, item.data() + 4, item.size() - 4, out.data(), out.size(),
                                   &n) != LIBDEFLATE_SUCCESS ||
        n != out.size())
      state.SkipWithError("libdeflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_decompressor(d);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pageText().size()));
}
BENCHMARK(BM_LibdeflateAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return mzws::bench::runWithRatios(
      argc, argv,
      {{"packItem / compress2 (time)", "BM_PackItem", "BM_ZlibCompress2", 1.1, true},
       {"uncompress / unpackItem (speed-up)", "BM_ZlibUncompress", "BM_UnpackItem", 3.0, false},
       {"uncompress / libdeflate alone (speed-up)", "BM_ZlibUncompress", "BM_LibdeflateAlone", 3.0,
        false}});
}
