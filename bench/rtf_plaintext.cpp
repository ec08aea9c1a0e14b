// RTF to plain text on a generated 5 MB document of Chinese text in the rich-edit control's
// style. "--write-rtf=PATH" writes the document instead, so that other converters can be
// timed on the same bytes (scripts/bench.sh does this with unrtf).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "text/rtf_plain_text.h"

namespace {

// About 5 MB: paragraphs of GB2312 characters as \'xx pairs, with some Latin text, bold and
// colour runs and a \uN character now and then, as an edited book entry has them.
std::string chineseRtf() {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
      "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red3\\green3\\blue253;}\r\n"
      "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs21 ";
  const std::size_t target = 5 * 1024 * 1024;
  unsigned lead = 0xB0, trail = 0xA1;
  char hex[16];
  for (int para = 0; rtf.size() < target; ++para) {
    for (int i = 0; i < 120; ++i) {
      std::snprintf(hex, sizeof hex, "\\'%02x\\'%02x", lead, trail);
      rtf += hex;
      if (++trail > 0xFE) {
        trail = 0xA1;
        if (++lead > 0xD7) lead = 0xB0;
      }
      if (i == 40) rtf += "\\b ";
      if (i == 50) rtf += "\\b0 ";
      if (i == 70) rtf += " \\f1 Latin text 123\\f0  ";
      if (i == 90 && para % 4 == 0) rtf += "\\cf2\\ul ";
      if (i == 95 && para % 4 == 0) rtf += "\\cf0\\ulnone ";
    }
    if (para % 10 == 0) rtf += "\\u8364?";
    rtf += "\\par\r\n";
  }
  rtf += "}\r\n";
  return rtf;
}

void BM_RtfToPlainText(benchmark::State& state) {
  const std::string rtf = chineseRtf();
  std::size_t out = 0;
  for (auto _ : state) {
    std::string text = mzws::text::rtf::rtfToPlainText(rtf);
    out = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
  state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
  state.counters["text_bytes"] = static_cast<double>(out);
}
BENCHMARK(BM_RtfToPlainText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* flag = "--write-rtf=";
  if (argc == 2 && std::strncmp(argv[1], flag, std::strlen(flag)) == 0) {
    std::ofstream out(argv[1] + std::strlen(flag), std::ios::binary);
    const std::string rtf = chineseRtf();
    out.write(rtf.data(), static_cast<std::streamsize>(rtf.size()));
    return out ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
