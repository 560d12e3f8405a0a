#!/usr/bin/env bash
# Takes the Win32 pictures of docs/screenshots (win32-*.png): morvane.exe's main window and export
# viewer on the sample image and, given a signed PE32 file, its certificate viewer, under Wine on a
# virtual X display in the Chinese locale. Needs the mingw-x64 build (cmake --preset mingw-x64) and
# the packages of scripts/install-windows-deps.sh (ImageMagick's convert among them).
#   scripts/win32-screenshots.sh [BUILD_DIR] [SIGNED_FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/mingw-x64}")
signed=${2:+$(realpath "$2")}
cmake --build "$build" --target win32_screenshots
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix-screenshots}" WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export build out signed
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  set -e
  scripts/wine.sh wineboot -i >/dev/null 2>&1
  # No window manager runs on the virtual display: Wine draws the frames itself, with the
  # Marlett font of its own for the caption buttons.
  scripts/wine.sh reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  scripts/wine.sh reg add "HKCU\\Software\\Wine\\X11 Driver" /v Decorated /d N /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  scripts/wine.sh "$build/tests/win32/win32_screenshots.exe" "$(winepath -w "$out")" \
    ${signed:+"$(winepath -w "$signed")"}
  wineserver -w'
for bitmap in "$out"/*.bmp; do
  convert "$bitmap" "docs/screenshots/$(basename "${bitmap%.bmp}").png"
  echo "docs/screenshots/$(basename "${bitmap%.bmp}").png"
done
