#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${MZWS_BUILD_DIR:-$root/build}
if [ -x "$build/src/app/mzws" ]; then
  exec "$build/src/app/mzws" "$@"
fi
exec "$build/src/cli/mws" --help
