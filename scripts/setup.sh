#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to rerun.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  zlib1g-dev libdeflate-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webchannel-dev qt6-multimedia-dev qt6-pdf-dev
  qt6-svg-dev libqt6opengl6-dev libgl-dev
  libqt6svg6 qt6-image-formats-plugins qt6-translations-l10n
  fonts-wqy-microhei
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  xvfb xauth dbus-x11 imagemagick x11-utils xdotool
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
  unrtf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
