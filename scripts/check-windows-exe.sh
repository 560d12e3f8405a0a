#!/usr/bin/env bash
# The i686 programs cannot run on the build machines, so their headers are read instead, with
# Morvane's own command line: each must be a 32-bit PE image (Machine 014C, optional header magic
# 010B) of its subsystem, 2 for the windows (morvane.exe) and 3 for the console (morvane-cli.exe).
#   scripts/check-windows-exe.sh LINUX_MORVANE_CLI WINDOWS_BUILD_DIR
set -euo pipefail
cli=$1
build=$2
failures=0

check() {
  local exe=$1 subsystem=$2
  local fields
  fields=$("$cli" dump --json "$exe" --view file,optional | grep -o '{"Member":"\(Machine\|Magic\|Subsystem\)"[^}]*}' | tr -d '\n' || true)
  local row='{"Member":"%s","Foa":"%s","Size":"Word","Value":"%s"}'
  local expected
  # shellcheck disable=SC2059  # the format is the row above
  expected=$(printf "$row$row$row" Machine 00000084 014C Magic 00000098 010B Subsystem 000000DC "$subsystem")
  if [ "$fields" = "$expected" ]; then
    echo "check-windows-exe: $exe is a 32-bit PE image, subsystem $subsystem"
  else
    echo "check-windows-exe: $exe is not a 32-bit PE image of subsystem $subsystem: $fields" >&2
    failures=$((failures + 1))
  fi
}

check "$build/src/cli/morvane-cli.exe" 0003
check "$build/src/ui/win32/morvane.exe" 0002
[ "$failures" -eq 0 ]
