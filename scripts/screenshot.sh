#!/usr/bin/env bash
# Starts mzws on a book under a private X server, saves a picture of the screen, ends both.
#   scripts/screenshot.sh BOOK [ENTRY-TITLE] OUT.png
# Without a title the book shows its first entry. MZWS_BUILD_DIR picks the build (default
# build/), MZWS_SHOT_WAIT the seconds to let the entry render after the window shows (3).
# MZWS_SHOT_SCRIPT names a script run before the picture is taken, with DISPLAY set and the
# shown window's id in MZWS_SHOT_WINDOW (to drive the program with xdotool and take more shots).
# MZWS_SHOT_PROGRAM runs another program (an executable book); BOOK "-" then passes no book.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BOOK [ENTRY-TITLE] OUT.png" >&2
  exit 2
fi
book=$1
title=""
out=$2
if [ $# -eq 3 ]; then
  title=$2
  out=$3
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MZWS_BUILD_DIR:-$root/build}
program=${MZWS_SHOT_PROGRAM:-$build/src/app/mzws}
wait_after=${MZWS_SHOT_WAIT:-3}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }
[ "$book" = "-" ] || [ -f "$book" ] || { echo "no book at $book" >&2; exit 1; }
for tool in Xvfb xwininfo import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

home=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# A display number nobody uses.
display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=$n
    break
  fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
export DISPLAY=":$display"

args=()
[ "$book" != "-" ] && args+=("$book")
[ -n "$title" ] && args+=("$title")
MZWS_HOME=$home QT_QPA_PLATFORM=xcb "$program" "${args[@]}" >"$home/mzws.log" 2>&1 &
app_pid=$!

# Qt names the window class after the program file.
class=$(basename "$program")
# The first mapped window larger than the floating window: the main window or the prompt.
shown=""
for _ in $(seq 300); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "mzws ended before its window showed:" >&2
    cat "$home/mzws.log" >&2
    exit 1
  fi
  for id in $(xwininfo -root -children 2>/dev/null | awk -v c="\"$class\"" 'index($0, c) {print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    width=$(awk '/Width:/ {print $2}' <<<"$info")
    if grep -q "IsViewable" <<<"$info" && [ "${width:-0}" -ge 150 ]; then
      shown=$id
      break
    fi
  done
  [ -n "$shown" ] && break
  sleep 0.1
done
[ -n "$shown" ] || { echo "mzws showed no window" >&2; cat "$home/mzws.log" >&2; exit 1; }
sleep "$wait_after"
if [ -n "${MZWS_SHOT_SCRIPT:-}" ]; then
  MZWS_SHOT_WINDOW=$shown bash "$MZWS_SHOT_SCRIPT"
fi
import -window root "$out"
echo "$out"
