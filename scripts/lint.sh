#!/usr/bin/env bash
# The formatting and static checks of CI: scripts/lint.sh   (exits non-zero on any finding)
#  1. every tracked C++ source is formatted as .clang-format says (clang-format --dry-run -Werror);
#     `clang-format -i FILE` fixes one;
#  2. clang-tidy with the checks of .clang-tidy (bugprone-*, performance-*; any finding is an error)
#     over every translation unit of src/, tests/ and packaging/ in the compilation database of the
#     preset "default" (only configured here, not built). The Qt front end and its tests are in it,
#     with Qt's own flags. The Win32 front end (src/ui/win32, tests/win32) is not: it is compiled
#     only by the MinGW-w64 cross compiler against its <windows.h>, which clang-tidy here cannot
#     parse as that compiler does; the -Werror builds of both Windows presets check it instead.
#   scripts/lint.sh [format|tidy]   (one part only)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
part=${1:-all}
scripts/install-deps.sh lint

status=0
if [ "$part" = all ] || [ "$part" = format ]; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
  if clang-format --dry-run -Werror "${sources[@]}"; then
    echo "lint: ${#sources[@]} sources formatted as .clang-format says"
  else
    echo "lint: clang-format finds the files above not formatted (clang-format -i FILE)" >&2
    status=1
  fi
fi

if [ "$part" = all ] || [ "$part" = tidy ]; then
  cmake --preset default >/dev/null
  database=build/default/compile_commands.json
  mapfile -t units < <(python3 -c '
import json, re, sys
root = sys.argv[2]
for entry in json.load(open(sys.argv[1])):
    path = entry["file"]
    if re.match(re.escape(root) + "/(src|tests|packaging)/", path):
        print(path)' "$database" "$root" | sort -u)
  # One clang-tidy per unit, as many at once as there are cores; each prints its findings in one
  # piece when it ends, so that two units' lines do not interleave.
  tidy_one() {
    local out
    if out=$(clang-tidy -p build/default --quiet --header-filter="^$root/(src|tests|packaging)/" "$1" 2>&1); then
      return 0
    fi
    printf '%s\n' "$out" | grep -v ' warnings\? generated\.$' || true
    return 1
  }
  export -f tidy_one
  export root
  if printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -I{} bash -c 'tidy_one "$1"' _ {}; then
    echo "lint: clang-tidy finds nothing in ${#units[@]} translation units"
  else
    echo "lint: clang-tidy finds the faults above (.clang-tidy says which checks run)" >&2
    status=1
  fi
fi
exit $status
