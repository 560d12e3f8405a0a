#!/usr/bin/env bash
# Every shared header must compile where <windows.h>, <commctrl.h> and <shellapi.h> came first, as in
# the Win32 front end: their macros (MessageBox, SetWindowText, IDOK, MB_OK, LVS_*, ...) must not
# break it. Each header is compiled alone in a tiny translation unit with the x86_64 MinGW-w64
# compiler. The Qt and headless front ends never meet <windows.h> and are left out.
#   scripts/check-windows-headers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
compiler=${MORVANE_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$compiler" >/dev/null || { echo "check-windows-headers: $compiler not found (scripts/install-windows-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The header-only libraries, without the rest of the host's /usr/include.
mkdir -p "$work/include" "$work/generated/res"
ln -s /usr/include/CLI "$work/include/CLI"
ln -s /usr/include/nlohmann "$work/include/nlohmann"
# res/version.h is made by CMake's configure_file from src/res/version.h.in; made here the same way,
# with the version of project(), it is checked with the others.
version=$(sed -n 's/^project(Morvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "check-windows-headers: no project(Morvane VERSION ...) in CMakeLists.txt" >&2; exit 1; }
IFS=. read -r major minor _ <<<"$version"
sed -e "s/@PROJECT_VERSION@/$version/g" -e "s/@PROJECT_VERSION_MAJOR@/$major/g" \
  -e "s/@PROJECT_VERSION_MINOR@/${minor:-}/g" src/res/version.h.in >"$work/generated/res/version.h"
if grep -q '@[A-Z_]*@' "$work/generated/res/version.h"; then
  echo "check-windows-headers: src/res/version.h.in uses a variable this script does not fill in" >&2
  exit 1
fi

# The three Win32 headers once, precompiled: each header's unit then costs little more than itself.
# The precompiled header is used only when the flags match, so both compilations share them.
flags="-std=c++20 -DUNICODE -D_UNICODE -Wall -Wextra -Werror -Isrc -I$work/generated -isystem $work/include"
printf '#include <windows.h>\n#include <commctrl.h>\n#include <shellapi.h>\n' >"$work/windows_first.h"
# shellcheck disable=SC2086
"$compiler" $flags -x c++-header "$work/windows_first.h" -o "$work/windows_first.h.gch"

mapfile -t headers < <(find src -name '*.h' -not -path 'src/ui/qt/*' -not -path 'src/ui/headless/*' | sort)
headers+=(src/res/version.h)  # the generated one, found through $work/generated
check_one() {
  local header=$1
  local tu="$work/$(echo "$header" | tr '/.' '__').cpp"
  printf '#include "windows_first.h"\n#include "%s"\n' "${header#src/}" >"$tu"
  # shellcheck disable=SC2086
  if ! "$compiler" $flags -Winvalid-pch -fsyntax-only "$tu" >"$tu.log" 2>&1; then
    echo "FAILS after <windows.h>: $header" >&2
    grep -m 5 'error' "$tu.log" >&2 || true
    return 1
  fi
}
export -f check_one
export work compiler flags
failures=0
printf '%s\n' "${headers[@]}" | xargs -P "$(nproc)" -I{} bash -c 'check_one "$1"' _ {} || failures=1
if [ "$failures" -ne 0 ]; then
  echo "check-windows-headers: some headers do not compile after <windows.h>" >&2
  exit 1
fi
echo "check-windows-headers: ${#headers[@]} headers compile after <windows.h>"
