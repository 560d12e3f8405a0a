#!/usr/bin/env bash
# Builds samples/sample.dll from samples/src with the MinGW-w64 cross compiler for 32-bit
# Windows (Debian package g++-mingw-w64-i686-win32). The built image is committed; CI does not
# rebuild it. The build is reproducible: no time stamps are written.
#   samples/build.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/src"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cc=i686-w64-mingw32-gcc
windres=i686-w64-mingw32-windres
if ! command -v "$cc" >/dev/null || ! command -v "$windres" >/dev/null; then
  echo "Needs $cc and $windres: apt-get install g++-mingw-w64-i686-win32" >&2
  exit 1
fi

python3 "$src/make_icon.py" "$work/sample.ico"
"$windres" --input-format=rc --output-format=coff -I "$src" -I "$work" -o "$work/sample.res.o" "$src/sample.rc"
"$cc" -std=c11 -O1 -fno-asynchronous-unwind-tables -Wall -Wextra -Werror -c -o "$work/sample.o" "$src/sample.c"
"$cc" -shared -o "$work/sample.dll" "$work/sample.o" "$work/sample.res.o" "$src/sample.def" \
  -static-libgcc -Wl,--kill-at -Wl,--no-insert-timestamp -Wl,--dynamicbase -Wl,--enable-reloc-section \
  -Wl,--image-base,0x10000000 -s -lkernel32 -luser32
cp "$work/sample.dll" "$here/sample.dll"
echo "Wrote $here/sample.dll ($(stat -c %s "$here/sample.dll") bytes)"
