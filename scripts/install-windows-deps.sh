#!/usr/bin/env bash
# Installs what building Morvane for Windows and testing it under Wine need: the MinGW-w64 cross
# compilers (posix thread model), Wine 64-bit on a virtual X display, the Chinese locale, NSIS and
# zip, and ImageMagick, whose convert turns scripts/win32-screenshots.sh's bitmaps into PNG files.
# Skips what is already there. 32-bit Wine (wine32) is left out on purpose: it cannot run on these machines.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 fonts-wine fonts-wqy-microhei xvfb xauth locales
  nsis zip unzip imagemagick
)

"$(dirname "$0")/apt-install.sh" "${packages[@]}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# Under zh_CN.UTF-8 Wine's ANSI code page is 936, as on a Chinese Windows.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
