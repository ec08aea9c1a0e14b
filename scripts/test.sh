#!/usr/bin/env bash
# Sets up, checks formatting and includes, builds (warnings are errors) and runs every test, then
# builds the Qt-free core with AddressSanitizer and UBSan and runs its tests again there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/check_format.sh"
"$root/scripts/check_includes.sh"

"$root/scripts/build.sh"
build=${MZWS_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 300)

# The cli tests run the mws of their own build folder, so here they run the sanitized one. A
# report aborts (status 134) so that a test expecting mws to fail with 1 cannot pass over it.
sanitized=${MZWS_ASAN_BUILD_DIR:-$build-asan}
MZWS_BUILD_DIR=$sanitized "$root/scripts/build.sh" -DMZWS_SANITIZE=ON -DMZWS_GUI=OFF \
  -DMZWS_BENCH=OFF
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:abort_on_error=1}
(cd "$sanitized" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
