// `mws links` over a book of 5000 rich-text entries, each with links of every kind and a link
// table, against `mws export-text` of the same book. The book is made once under
// /tmp/mzws-bench (or $MZWS_BENCH_DIR) and reused.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "html_text.h"
#include "ratio_reporter.h"
#include "store/book.h"
#include "store/book_writer.h"
#include "store/entry_store.h"
#include "store/work_folder.h"
#include "text/cp936.h"
#include "text/link_table.h"

namespace {

namespace fs = std::filesystem;
using namespace mzws::store;

constexpr int kEntries = 5000;

fs::path benchDir() {
  const char* d = std::getenv("MZWS_BENCH_DIR");
  return d && *d ? fs::path(d) : fs::path("/tmp/mzws-bench");
}

// Code page 936 text as RTF: double-byte characters as \'xx pairs, as the control writes them.
std::string rtfText(const std::string& cp936) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : cp936) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80 && c != '\\' && c != '{' && c != '}' && c != '<' && c != '>') {
      out += c;
    } else if (b >= 0x80) {
      out += "\\'";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

// An entry of about 4 KB of text in paragraphs, with an entry, a web, a file and a note link
// in each paragraph.
PreparedContent linkedEntry(std::uint64_t seed) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}"
      "{\\colortbl ;\\red3\\green3\\blue253;\\red3\\green4\\blue252;\\red3\\green5\\blue250;"
      "\\red2\\green3\\blue253;}\\f0\\fs21 ";
  std::string copy;
  mzws::text::LinkTable table("Haslink");
  for (int p = 0; p < 8; ++p) {
    const std::string words = mzws::bench::htmlText(500, seed * 16 + static_cast<unsigned>(p));
    const std::string title = "entry " + std::to_string((seed * 7 + p) % kEntries);
    const std::string see = mzws::text::cp936("参见") + std::to_string(p);
    table.append(see, title);
    rtf += rtfText(words) + " \\cf1\\ul " + rtfText(see) + "\\cf0\\ulnone  \\cf2\\ul www.a" +
           std::to_string(p) + ".example\\cf0\\ulnone  \\cf3 " +
           rtfText(mzws::text::cp936("手册")) + "\\cf0  \\cf4 " +
           rtfText(mzws::text::cp936("注释")) + "\\cf0\\par ";
    copy += words + "\r\n";
  }
  rtf += "}";
  return EntryStore::prepareRichText(rtf, table.bytes(), copy);
}

fs::path book() {
  const fs::path path = benchDir() / "links5000.mws";
  if (fs::exists(path)) return path;
  fs::create_directories(benchDir());
  WorkFolder work(benchDir() / "work-links");
  {
    Book b(work);
    constexpr std::size_t kDistinct = 64;
    std::vector<PreparedContent> items(kDistinct);
    EntryStore::prepareInOrder(
        kDistinct, [](std::size_t i) { return linkedEntry(i + 1); },
        [&](std::size_t i, PreparedContent&& c) { items[i] = std::move(c); });
    for (int p = 0; p < kEntries; ++p) {
      const int at = b.catalog.append("entry " + std::to_string(p), CatalogEntry::fresh());
      EntryStore::commit(b, at, items[static_cast<std::size_t>(p) % kDistinct]);
    }
    b.annotations = mzws::text::cp936("..注释\r\n一条注释\r\n....\r\n");
    if (!BookWriter(b).Savefile(path, SaveMode::Save)) std::abort();
  }
  work.deleteallfile();
  return path;
}

void runMws(benchmark::State& state, const std::vector<std::string>& args, int expected) {
  for (auto _ : state) {
    std::ostringstream out, err;
    if (mzws::cli::run(args, out, err) != expected) state.SkipWithError(err.str().c_str());
    benchmark::DoNotOptimize(out.str().size());
  }
}

void BM_Links(benchmark::State& state) { runMws(state, {"links", book().string()}, 0); }
BENCHMARK(BM_Links)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every link is checked: the titles are gathered once, the file links look beside the book.
void BM_LinksBroken(benchmark::State& state) {
  runMws(state, {"links", book().string(), "--broken"}, 1);
}
BENCHMARK(BM_LinksBroken)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportText(benchmark::State& state) {
  runMws(state,
         {"export-text", book().string(), (benchDir() / "links5000.txt").string(), "--force"}, 0);
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The tool's work folder goes under the benchmark's folder, not the user's.
  const fs::path home = benchDir() / "home";
  fs::create_directories(home);
  setenv("MZWS_HOME", home.c_str(), 1);
  return mzws::bench::runWithRatios(
      argc, argv,
      {{"links / export-text", "BM_Links", "BM_ExportText", 2.0, true, false},
       {"links --broken / export-text", "BM_LinksBroken", "BM_ExportText", 2.0, true, false}});
}
