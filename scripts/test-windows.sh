#!/usr/bin/env bash
# The Windows builds, from Linux: scripts/test-windows.sh
#  - every shared header compiles after <windows.h> (scripts/check-windows-headers.sh);
#  - x86_64: builds the programs and the tests, runs the tests under Wine on a virtual X display in
#    the Chinese locale (ANSI code page 936), and checks that morvane-cli.exe prints what the Linux
#    morvane-cli prints (scripts/compare-windows-dump.sh), on the test images and on Debian's signed
#    boot images with broken copies of them (tests/signatures/signed_corpus.py, into
#    build/signed-corpus; left out, and said so, when the Debian archive cannot be reached);
#  - i686: builds the two programs (not the tests, which cannot run here) with warnings as errors
#    and checks that both are 32-bit PE images of their subsystems.
# Uses the Linux build of the preset "default" for the comparison, building what it lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-windows-deps.sh

step() { echo "== test-windows: $* ($(date +%T))"; }

step "headers beside <windows.h>"
scripts/check-windows-headers.sh

step "x86_64 build"
cmake --preset mingw-x64 >/dev/null
cmake --build --preset mingw-x64

step "the Linux programs to compare with"
[ -f build/default/CMakeCache.txt ] || cmake --preset default >/dev/null
cmake --build --preset default --target morvane-cli write_dump_images

step "signed files to compare on"
corpus=build/signed-corpus
corpus_code=0
python3 tests/signatures/signed_corpus.py "$corpus" || corpus_code=$?
case $corpus_code in
  # The Win32 suite opens the certificate viewer on these files too.
  0) export MORVANE_SIGNED_CORPUS="$PWD/$corpus" ;;
  77) echo "test-windows: the Debian archive cannot be reached: the comparison and the Win32 suite leave out real signed files"
      corpus= ;;
  *) exit "$corpus_code" ;;
esac
export corpus

step "x86_64 tests under Wine"
# One Wine prefix for the whole run, made once; everything that runs Windows code shares one display.
export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  [ -f "$WINEPREFIX/system.reg" ] || scripts/wine.sh wineboot -i
  ctest --preset mingw-x64
  scripts/compare-windows-dump.sh build/default build/mingw-x64 ${corpus:+"$corpus"}
  wineserver -k || true'

step "i686 build, warnings as errors"
cmake --preset mingw-x86 >/dev/null
cmake --build --preset mingw-x86 --target morvane morvane-cli
scripts/check-windows-exe.sh build/default/src/cli/morvane-cli build/mingw-x86
step "done"
