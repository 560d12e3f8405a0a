#!/usr/bin/env bash
# Runs Morvane's libFuzzer targets on a seed corpus: scripts/fuzz.sh [seconds] [target...]
#
# Builds the fuzz preset (clang, ASan, UBSan), makes the seed corpus (images laid out by the tests'
# image builder, plus real PE files from Debian packages, fetched now and never committed), then
# runs each target (default: all) for the given number of seconds (default 60), one after another.
# A crash, a timeout, an out-of-memory or a leak prints the reproducer (its path and a hexdump)
# and makes the script exit non-zero. Corpora and findings stay under build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(image_fuzzer add_section_fuzzer); fi

# A 1 MiB input must be handled at once; real seeds may be larger, and then they set the limit.
min_len=$((1024 * 1024))
unit_timeout=10   # seconds for one input: a slower one is a finding (the crowded seed of 65,535 sections takes ~2 s under ASan)
rss_limit_mb=2048

build="$PWD/build/fuzz"
work="$build/corpus"
debs=(nsis-common win32-loader libz-mingw-w64 memtest86+)

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target image_fuzzer add_section_fuzzer morvane_fuzz_seeds

# Seeds from the image builder.
rm -rf "$work/seeds"
"$build/fuzz/morvane_fuzz_seeds" "$work/seeds"

# Seeds from Debian packages: every file that starts with "MZ", 32-bit and 64-bit alike.
fetch_real_seeds() {
  local download="$work/debs" real="$work/real"
  mkdir -p "$download" "$real"
  if ! (cd "$download" && apt-get download "${debs[@]}" >/dev/null 2>&1); then
    apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null 2>&1 || true
    (cd "$download" && apt-get download "${debs[@]}" >/dev/null 2>&1) || return 1
  fi
  rm -rf "$download/x" "$real"
  mkdir -p "$real"
  local deb file
  for deb in "$download"/*.deb; do dpkg-deb -x "$deb" "$download/x"; done
  while IFS= read -r -d '' file; do
    if [ "$(head -c 2 "$file" | tr -d '\0')" = "MZ" ]; then
      cp "$file" "$real/$(printf '%s' "$file" | md5sum | cut -c1-8)-$(basename "$file")"
    fi
  done < <(find "$download/x" -type f -print0)
}
seed_dirs=("$work/seeds")
if fetch_real_seeds; then
  seed_dirs+=("$work/real")
  echo "fuzz: $(ls "$work/real" | wc -l) real PE files from ${debs[*]}"
else
  echo "fuzz: WARNING: the Debian packages could not be fetched; running on the builder's seeds only"
fi

largest=$(find "${seed_dirs[@]}" -type f -printf '%s\n' | sort -n | tail -1)
max_len=$((largest > min_len ? largest : min_len))

status=0
for target in "${targets[@]}"; do
  corpus="$work/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$build/findings/$target.log"
  echo "fuzz: $target for ${seconds}s (max_len $max_len, timeout ${unit_timeout}s, rss ${rss_limit_mb} MB)"
  set +e
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout="$unit_timeout" \
    -rss_limit_mb="$rss_limit_mb" -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" "${seed_dirs[@]}" >"$log" 2>&1
  result=$?
  set -e
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$log" || true
  if [ $result -ne 0 ]; then
    status=1
    echo "fuzz: $target FAILED (exit $result); its log, $log, ends with:"
    tail -n 60 "$log"
    for reproducer in $(grep -oE "Test unit written to [^ ]+" "$log" | sed 's/Test unit written to //'); do
      echo "fuzz: reproducer $reproducer ($(stat -c %s "$reproducer") bytes); run it with $build/fuzz/$target $reproducer"
      hexdump -C "$reproducer" | head -n 4000
    done
  fi
done
exit $status
