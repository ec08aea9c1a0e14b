#!/usr/bin/env bash
# Fails, naming each file, when a .cpp or .h under src/, tests/, bench/ or fuzz/ is not formatted
# as .clang-format says. scripts/check_format.sh --fix formats them in place instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

command -v clang-format >/dev/null || { echo "check_format: clang-format is missing" >&2; exit 1; }
files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
  find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

# One run over every file; each complaint starts with the file's name.
if ! report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  unformatted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
  echo "${unformatted:-$report}" >&2
  echo "check_format: the files above are not formatted; scripts/check_format.sh --fix formats them" >&2
  exit 1
fi
