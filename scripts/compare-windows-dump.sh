#!/usr/bin/env bash
# The Windows morvane-cli.exe, run under Wine, must print byte for byte what the Linux morvane-cli
# prints: dump --json and dump as text on samples/sample.dll, on the images of
# tests/cli/write_dump_images.cpp (the signed ones too: each build checks signatures with its own
# platform's cryptography) and, when given, on a corpus of real signed files and their broken copies
# (tests/signatures/signed_corpus.py: its real, changed and forged folders), with the same standard
# error and exit code.
#   scripts/compare-windows-dump.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR] [SIGNED_CORPUS_DIR]
#   (build/default, build/mingw-x64, none)
# Wine takes its environment from the caller (WINEPREFIX, WINEDEBUG); arguments are decoded as UTF-8
# only under a UTF-8 locale, so one is set when none is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_build="$root/${1:-build/default}"
windows_build="$root/${2:-build/mingw-x64}"
corpus=${3:+$(realpath "$3")}
linux_cli="$linux_build/src/cli/morvane-cli"
windows_cli="$windows_build/src/cli/morvane-cli.exe"
writer="$linux_build/tests/cli/write_dump_images"
for f in "$linux_cli" "$windows_cli" "$writer"; do
  [ -x "$f" ] || { echo "compare-windows-dump: $f is not built" >&2; exit 1; }
done
case "${LANG:-}" in *.UTF-8|*.utf8) ;; *) export LANG=C.UTF-8 ;; esac
export WINEDEBUG="${WINEDEBUG:--all}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work/images"
cp samples/sample.dll "$work/images/"
if [ -n "$corpus" ]; then
  for kind in real changed forged; do
    [ -d "$corpus/$kind" ] || { echo "compare-windows-dump: $corpus/$kind is missing" >&2; exit 1; }
    mkdir -p "$work/images/signed-corpus/$kind"
    cp "$corpus/$kind"/* "$work/images/signed-corpus/$kind/"
  done
fi

# Relative paths from the same folder, so that the echoed path is the same text for both.
cd "$work/images"
mapfile -d '' images < <(find . -type f -printf '%P\0' | sort -z)
failures=0 same=0
for image in "${images[@]}"; do
  for mode in --json text; do
    args=(dump "$image")
    [ "$mode" = --json ] && args+=(--json)
    set +e
    "$linux_cli" "${args[@]}" >"$work/linux.out" 2>"$work/linux.err"
    linux_code=$?
    "$root/scripts/wine.sh" "$windows_cli" "${args[@]}" >"$work/windows.out" 2>"$work/windows.err"
    windows_code=$?
    set -e
    if [ "$linux_code" != "$windows_code" ] || ! cmp -s "$work/linux.out" "$work/windows.out" ||
       ! cmp -s "$work/linux.err" "$work/windows.err"; then
      echo "DIFFERS: dump $mode '$image' (exit codes $linux_code / $windows_code)" >&2
      diff <(od -c "$work/linux.out") <(od -c "$work/windows.out") | head -n 8 >&2 || true
      diff "$work/linux.err" "$work/windows.err" | head -n 4 >&2 || true
      failures=$((failures + 1))
    else
      echo "same: dump $mode '$image' ($(wc -c <"$work/linux.out") bytes, exit code $linux_code)"
      same=$((same + 1))
    fi
    if [ "$mode" = --json ] && [[ "$image" == signed-corpus/* ]]; then
      mkdir -p "$work/windows-json/$(dirname "$image")"
      cp "$work/windows.out" "$work/windows-json/$image"
    fi
  done
done
# The point of checking signatures: each forged copy's verdicts differ from its original's.
if [ -n "$corpus" ] &&
   ! python3 - "$work/windows-json/signed-corpus" <<'EOF'
import json, sys
from pathlib import Path
def verdicts(path):
    return [row["Verdict"] for row in json.loads(path.read_text())["viewers"]["certificates"]["signatures"]["rows"]]
root, bad = Path(sys.argv[1]), 0
for real in sorted((root / "real").iterdir()):
    original, forged = verdicts(real), verdicts(root / "forged" / real.name)
    print(f"verdicts: {real.name}: {original} / forged {forged}")
    if original == forged:
        print(f"SAME VERDICTS: forged/{real.name}", file=sys.stderr)
        bad += 1
sys.exit(1 if bad else 0)
EOF
then
  failures=$((failures + 1))
fi
if [ -n "$corpus" ]; then
  files="${#images[@]} files, the signed corpus of $corpus among them"
else
  files="${#images[@]} files, without a signed corpus"
fi
if [ "$failures" -ne 0 ]; then
  echo "compare-windows-dump: $failures outputs differ between the Linux and the Windows morvane-cli, $same are the same ($files)" >&2
  exit 1
fi
echo "compare-windows-dump: the Windows morvane-cli printed what the Linux one printed, $same outputs ($files)"
