#!/usr/bin/env bash
# Fails, naming file:line, on an include that points up the folder layers: a folder's
# "folder/..." includes must name a folder it may use, and the Qt-free folders include no Qt
# header. tests/FOLDER is held to the rules of src/FOLDER (and may use tests/support).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# What each folder may include, itself included. The link lines in src/*/CMakeLists.txt follow
# the same table, but a header-only declaration needs no link and would slip through there.
declare -A may=(
  [text]="text"
  [store]="store text"
  [cli]="cli store text"
  [platform]="platform text"
  [session]="session platform store text"
  [content]="content session platform store text"
  [navigate]="navigate content session platform store text"
  [publish]="publish navigate content session platform store text"
  [app]="app publish navigate content session platform store text"
)
qt_free=" text store cli "
folder_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)/'
qt_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q|qt|q[a-z0-9_]*[.]h[>"])'

bad=0
complain() {
  echo "$1: $2" >&2
  bad=1
}

# check FILE FOLDER EXTRA: EXTRA names folders the file may include on top of FOLDER's own.
check() {
  local file=$1 folder=$2 extra=$3
  local allowed=" ${may[$folder]} $extra " n line target
  while IFS=: read -r n line; do
    if [[ $line =~ $folder_include ]]; then
      target=${BASH_REMATCH[1]}
      [[ $allowed == *" $target "* ]] ||
        complain "$file:$n" "$folder may not include \"$target/...\""
    elif [[ $qt_free == *" $folder "* && $line =~ $qt_include ]]; then
      complain "$file:$n" "$folder includes no Qt header"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
}

for dir in src/*/ tests/*/; do
  dir=${dir%/}
  folder=${dir#*/}
  case $dir in
    tests/support) folder=platform extra="support" ;;  # Qt helpers included, no book parts
    tests/data) continue ;;
    tests/*) extra="support" ;;
    *) extra="" ;;
  esac
  if [ -z "${may[$folder]+x}" ]; then
    complain "$dir" "a folder the dependency table in scripts/check_includes.sh does not know"
    continue
  fi
  while IFS= read -r -d '' file; do
    check "$file" "$folder" "$extra"
  done < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
done

if [ $bad -ne 0 ]; then
  echo "check_includes: includes above break the folder rules (DESIGN.md)" >&2
  exit 1
fi
