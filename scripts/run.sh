#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${MZWS_BUILD_DIR:-$root/build}
# The distributed program carries the help book and the office templates.
for program in "$build/src/app/mzws-dist" "$build/src/app/mzws"; do
  [ -x "$program" ] && exec "$program" "$@"
done
exec "$build/src/cli/mws" --help
