#!/usr/bin/env bash
# Morvane's main job: installs what is missing, builds, and opens the main window on FILE (or on
# the sample image the repository ships). Without a display it says so and prints the tables.
#   scripts/morvane.sh [FILE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target morvane morvane-cli >/dev/null

file="${1:-$root/samples/sample.dll}"
gui="$root/build/release/src/ui/qt/morvane"
cli="$root/build/release/src/cli/morvane-cli"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$gui" ]; then
  exec "$gui" "$file"
fi
echo "No display: printing the tables of $file instead (morvane-cli dump)." >&2
exec "$cli" dump "$file"
