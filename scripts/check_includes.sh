#!/usr/bin/env bash
# Fails, naming file:line, on an include that points up the folder layers: a folder's
# "folder/..." includes must name a folder it may use, and the Qt-free folders include no Qt
# header. tests/FOLDER is held to the rules of src/FOLDER; the helpers in tests/support sit on
# the folders below session, and a test that includes one is held to what that helper includes.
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
  [support]="support platform store text"
)
qt_free=" text store cli "
folder_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)/([^"]+)"'
qt_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q|qt|q[a-z0-9_]*[.]h[>"])'

bad=0
complain() {
  echo "$1: $2" >&2
  bad=1
}

includes() { grep -n '^[[:space:]]*#[[:space:]]*include' "$1" || true; }

# The folders a support header uses ("Qt" for Qt), through the support headers it includes.
declare -A support_uses=()
uses_of_support() {
  local header=$1 n line inner one used=" "
  [ -n "${support_uses[$header]+x}" ] && return
  support_uses[$header]=" "  # stops a cycle
  [ -f "tests/support/$header" ] || return
  while IFS=: read -r n line; do
    if [[ $line =~ $folder_include ]]; then
      if [ "${BASH_REMATCH[1]}" = support ]; then
        inner=${BASH_REMATCH[2]}
        uses_of_support "$inner"
        for one in ${support_uses[$inner]}; do
          [[ $used == *" $one "* ]] || used+="$one "
        done
      else
        one=${BASH_REMATCH[1]}
        [[ $used == *" $one "* ]] || used+="$one "
      fi
    elif [[ $line =~ $qt_include && $used != *" Qt "* ]]; then
      used+="Qt "
    fi
  done < <(includes "tests/support/$header")
  support_uses[$header]=$used
}

# check FILE FOLDER: FOLDER's rules hold for FILE.
check() {
  local file=$1 folder=$2 allowed n line target header used
  allowed=" ${may[$folder]} "
  [[ $file == tests/* ]] && allowed+="support "
  while IFS=: read -r n line; do
    if [[ $line =~ $folder_include ]]; then
      target=${BASH_REMATCH[1]}
      if [[ $allowed != *" $target "* ]]; then
        complain "$file:$n" "$folder may not include \"$target/...\""
      elif [[ $target == support && $folder != support ]]; then
        header=${BASH_REMATCH[2]}
        uses_of_support "$header"
        for used in ${support_uses[$header]}; do
          if [ "$used" = Qt ] && [[ $qt_free == *" $folder "* ]]; then
            complain "$file:$n" "$folder includes no Qt header, and support/$header includes Qt"
          elif [ "$used" != Qt ] && [[ $allowed != *" $used "* ]]; then
            complain "$file:$n" "$folder may not include support/$header, which includes \"$used/...\""
          fi
        done
      fi
    elif [[ $qt_free == *" $folder "* && $line =~ $qt_include ]]; then
      complain "$file:$n" "$folder includes no Qt header"
    fi
  done < <(includes "$file")
}

for dir in src/*/ tests/*/; do
  dir=${dir%/}
  folder=${dir#*/}
  [ "$dir" = tests/data ] && continue
  if [ -z "${may[$folder]+x}" ]; then
    complain "$dir" "a folder the dependency table in scripts/check_includes.sh does not know"
    continue
  fi
  while IFS= read -r -d '' file; do
    check "$file" "$folder"
  done < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
done

if [ $bad -ne 0 ]; then
  echo "check_includes: the includes above point up the folder layers" >&2
  exit 1
fi
