#!/usr/bin/env bash
# Runs a Windows program under Wine with the 64-bit loader: scripts/wine.sh PROGRAM [ARG...]
# Debian's `wine` picks the 32-bit loader whenever wine32 is installed, and 32-bit code cannot run
# on these machines; so wine64 (/usr/lib/wine/wine64, not on PATH) is taken when it is there, and
# `wine` only otherwise. MORVANE_WINE names another loader. Also the test emulator of the mingw-x64
# toolchain.
set -euo pipefail
loader=${MORVANE_WINE:-}
if [ -z "$loader" ]; then
  if [ -x /usr/lib/wine/wine64 ]; then
    loader=/usr/lib/wine/wine64
    # As Debian's wrapper does: programs that Wine starts in turn (wineboot's) use the same loader.
    export WINELOADER="${WINELOADER:-$loader}"
  else
    loader=wine
  fi
fi
exec "$loader" "$@"
