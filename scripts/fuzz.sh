#!/usr/bin/env bash
# Builds and runs one libFuzzer target: scripts/fuzz.sh TARGET SECONDS [libFuzzer flags...]
# TARGET is the name of fuzz/TARGET.cpp. Seeds come from fuzz/corpus/TARGET; what the run
# learns goes to the build folder, so the checked-in corpus stays small. Findings land in
# $build/artifacts/TARGET/. FUZZ_FORKS=N runs N processes in parallel.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer flags...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MZWS_FUZZ_BUILD_DIR:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DMZWS_FUZZ=ON -DMZWS_SANITIZE=ON \
  -DMZWS_GUI=OFF -DMZWS_TESTS=OFF -DMZWS_BENCH=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target" -j 8
corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$corpus" "$artifacts"
seeds=()
if [ -d "$root/fuzz/corpus/$target" ]; then seeds=("$root/fuzz/corpus/$target"); fi
fork=()
if [ -n "${FUZZ_FORKS:-}" ]; then fork=(-fork="$FUZZ_FORKS" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1); fi
# Huge allocations and hangs are findings too.
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -timeout=10 -artifact_prefix="$artifacts/" "${fork[@]}" "$@" "$corpus" "${seeds[@]}"
