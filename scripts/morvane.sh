#!/usr/bin/env bash
# Morvane's main job: installs what is missing, builds, and opens the main window on FILE (or on
# the sample image the repository ships). Without a display it says so and prints the tables.
#   scripts/morvane.sh [FILE]      (MORVANE_PRESET=NAME builds and runs another preset's tree)
# It builds the tree of the preset "default", which scripts/test.sh builds too, so that whichever
# of the two runs first, the other finds the programs built; MORVANE_PRESET=release gives optimised
# ones.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# FILE is named from where the user stands: made absolute before the script moves to the repository
# (an absolute path also cannot be taken for an option).
file="${1:-$root/samples/sample.dll}"
case "$file" in
  /*) ;;
  *) file="$PWD/$file" ;;
esac

cd "$root"
preset="${MORVANE_PRESET:-default}"
scripts/install-deps.sh
echo "Building Morvane ($preset); the first build takes a few minutes." >&2
cmake --preset "$preset" >/dev/null
# A line per step, on standard error, so that a long first build shows that it is working.
cmake --build --preset "$preset" --target morvane morvane-cli >&2

gui="$root/build/$preset/src/ui/qt/morvane"
cli="$root/build/$preset/src/cli/morvane-cli"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$gui" ]; then
  exec "$gui" "$file"
fi
echo "No display: printing the tables of $file instead (morvane-cli dump)." >&2
exec "$cli" dump "$file"
