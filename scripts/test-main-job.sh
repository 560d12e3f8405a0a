#!/usr/bin/env bash
# The README's main command as a newcomer runs it: from another folder, with a relative path that
# holds a space and Chinese characters, and no display. It must print the file's tables.
#   scripts/test-main-job.sh [preset]   (default: "default", the tree that scripts/test.sh built and
#                                        scripts/morvane.sh builds without MORVANE_PRESET)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/样本 文件夹"
cp "$root/samples/sample.dll" "$work/样本 文件夹/sample.dll"
out="$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY MORVANE_PRESET="${1:-default}" \
  "$root/scripts/morvane.sh" "样本 文件夹/sample.dll" 2>"$work/err")"
if ! grep -q '^\[dos\] Dos 头部$' <<<"$out" || ! grep -q '^\[exports\]' <<<"$out"; then
  echo "test-main-job: scripts/morvane.sh printed no tables for a relative path" >&2
  cat "$work/err" >&2
  exit 1
fi
grep -q "No display: printing the tables of $work/样本 文件夹/sample.dll" "$work/err" ||
  { echo "test-main-job: the note does not name the file from the caller's folder" >&2; exit 1; }
echo "test-main-job: 1 passed, 0 failed"
