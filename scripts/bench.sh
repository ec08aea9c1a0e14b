#!/usr/bin/env bash
# Builds each benchmark and runs it; add new ones to the list at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MZWS_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMZWS_BENCH=ON >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# bench NAME [flags...]: builds bench/NAME.cpp and runs it.
bench() {
  local name=$1
  shift
  cmake --build "$build" --target "bench_$name" -j 8 >/dev/null
  "$build/bench/bench_$name" "$@"
}

# RTF to plain text on 5 MB of Chinese text, then unrtf on the same bytes for the ratio.
rtf_vs_unrtf() {
  bench rtf_plaintext --benchmark_out="$work/rtf.json" --benchmark_out_format=json
  "$build/bench/bench_rtf_plaintext" --write-rtf="$work/chinese.rtf"
  local start end ours
  start=$(date +%s%N)
  unrtf --text "$work/chinese.rtf" >/dev/null
  end=$(date +%s%N)
  ours=$(sed -n 's/.*"real_time": \([0-9.e+-]*\).*/\1/p' "$work/rtf.json" | head -1)
  awk -v u="$(((end - start) / 1000000))" -v o="$ours" \
    'BEGIN { printf "unrtf --text: %d ms, ours: %.1f ms, ours is %.1f times as fast\n", u, o, u / o }'
}

rtf_vs_unrtf

# RichTextEdit: 1 MB of RTF loaded and saved back, next to the same text as plain text.
cmake --build "$build" --target bench_rich_text_edit_load -j 8 >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/qt/bench_rich_text_edit_load"

# Full-text search over 200 MB of text copies (1 thread, all cores) against libdeflate alone;
# title search by pinyin initials and index typing over 5000 titles.
bench full_text_search

# Packing a 3 MiB page with packItem against zlib's compress2, unpacking against uncompress.
bench store_packing --benchmark_repetitions=3
# Opening 5000-entry books of 10 MB and 500 MB, saving against cp with peak memory, verifying
# against libdeflate alone, and packing 1000 files on all cores against one. The books are made
# once under /tmp/mzws-bench (or $MZWS_BENCH_DIR) and reused.
bench store_books

# mws links over 5000 rich-text entries with link tables, against mws export-text of the book.
bench links
# Following a link to a 1 MB entry against selecting it in the catalog; pointer moves with the
# link hover on against links off.
cmake --build "$build" --target bench_link_follow -j 8 >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/qt/bench_link_follow" --benchmark_repetitions=3
