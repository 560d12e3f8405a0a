#!/usr/bin/env bash
# Builds the Windows programs for both architectures and packs them:
#   scripts/package-windows.sh  ->  dist/morvane-VERSION-win64.zip, dist/morvane-VERSION-win32.zip,
#                                   dist/morvane-VERSION-win64-setup.exe, dist/morvane-VERSION-win32-setup.exe
# Each zip holds one folder with morvane.exe, morvane-cli.exe and README.txt; each installer puts the
# same files under Program Files with a Start-menu shortcut and an uninstaller. Prints the paths made.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-windows-deps.sh >&2
mkdir -p dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for arch in win64 win32; do
  case $arch in
    win64) preset=mingw-x64 triple=x86_64-w64-mingw32 ;;
    win32) preset=mingw-x86 triple=i686-w64-mingw32 ;;
  esac
  build="build/$preset"
  cmake --preset "$preset" >&2
  cmake --build --preset "$preset" --target morvane morvane-cli >&2
  # The version the programs carry, from the header CMake made from project(VERSION).
  version=$(sed -n 's/.*kVersion\[\] = "\(.*\)";/\1/p' "$build/generated/res/version.h")
  [ -n "$version" ] || { echo "package-windows: no version in $build/generated/res/version.h" >&2; exit 1; }

  name="morvane-$version-$arch"
  folder="$work/$name"
  mkdir -p "$folder"
  for exe in src/ui/win32/morvane.exe src/cli/morvane-cli.exe; do
    "$triple-strip" -o "$folder/$(basename "$exe")" "$build/$exe"
  done
  # The read-me with Windows line ends, for Notepad.
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e 's/$/\r/' packaging/windows/README.txt.in >"$folder/README.txt"
  # Same dates in every run, so that the same programs give the same zip.
  touch -d "@$(git log -1 --format=%ct 2>/dev/null || echo 0)" "$folder" "$folder"/*
  rm -f "dist/$name.zip"
  (cd "$work" && zip -q -X -r "$root/dist/$name.zip" "$name")
  echo "$root/dist/$name.zip"

  cp "$build/windows-icon/morvane.ico" "$work/morvane.ico"
  makensis -V2 -DVERSION="$version" -DARCH="$arch" -DSOURCE="$folder" -DICON="$work/morvane.ico" \
    -DOUTFILE="$root/dist/$name-setup.exe" packaging/windows/installer.nsi >&2
  echo "$root/dist/$name-setup.exe"
done
