#!/usr/bin/env python3
"""Times `morvane-cli hexdump FILE` against `xxd -g 1 FILE` on a whole file of 25 MB and prints the
ratio morvane / xxd (the goal: at most 2).

The file is made here: 25,000,000 bytes of a fixed pseudo-random sequence, with stretches of
printable text and of zeros, as a DLL has code, strings and padding. Each program runs --runs times
after one warm-up run, its output to /dev/null; the median wall time counts. Before timing, the two
outputs are checked to be the same bytes. `hexdump --json` is timed too, for information.

Needs xxd (Debian's package xxd) and a Release build of morvane-cli:
  cmake --preset release && cmake --build --preset release --target morvane-cli
  bench/cli/hexdump_speed.py --cli build/release/src/cli/morvane-cli
"""

import argparse
import hashlib
import random
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

FILE_BYTES = 25_000_000


def make_file(path: Path):
    if path.is_file() and path.stat().st_size == FILE_BYTES:
        return
    rng = random.Random(25)
    text = b"The quick brown fox jumps over the lazy dog. KERNEL32.dll GetProcAddress "
    parts, size = [], 0
    while size < FILE_BYTES:
        kind = rng.random()
        length = rng.randint(16, 4096)
        if kind < 0.6:
            part = rng.randbytes(length)
        elif kind < 0.8:
            part = (text * (length // len(text) + 1))[:length]
        else:
            part = bytes(length)
        parts.append(part)
        size += len(part)
    path.write_bytes(b"".join(parts)[:FILE_BYTES])


def median_seconds(command: list, runs: int) -> float:
    def once():
        with open("/dev/null", "wb") as sink:
            subprocess.run(command, stdout=sink, check=True)
    once()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        once()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def digest(command: list) -> str:
    sha = hashlib.sha256()
    with subprocess.Popen(command, stdout=subprocess.PIPE) as process:
        for block in iter(lambda: process.stdout.read(1 << 20), b""):
            sha.update(block)
    if process.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} exited with {process.returncode}")
    return sha.hexdigest()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/release/src/cli/morvane-cli", help="the morvane-cli to time")
    parser.add_argument("--cache", default="build/bench-cli", help="where the 25 MB file is kept")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each program")
    args = parser.parse_args()

    xxd = shutil.which("xxd")
    cli = Path(args.cli)
    if not cli.is_file() or not xxd:
        print("needs morvane-cli (--cli) and xxd (Debian's package xxd)", file=sys.stderr)
        return 2
    cache = Path(args.cache)
    cache.mkdir(parents=True, exist_ok=True)
    file = cache / "hexdump-25mb.bin"
    make_file(file)

    morvane = [str(cli), "hexdump", str(file)]
    reference = [xxd, "-g", "1", str(file)]
    if digest(morvane) != digest(reference):
        print("morvane-cli hexdump and xxd -g 1 print different bytes", file=sys.stderr)
        return 1
    ours = median_seconds(morvane, args.runs)
    theirs = median_seconds(reference, args.runs)
    json = median_seconds(morvane[:2] + ["--json"] + morvane[2:], args.runs)
    print(f"{FILE_BYTES} bytes, medians of {args.runs} runs after a warm-up, output to /dev/null: "
          f"morvane-cli hexdump {1000 * ours:.0f} ms, xxd -g 1 {1000 * theirs:.0f} ms, "
          f"hexdump --json {1000 * json:.0f} ms; morvane / xxd {ours / theirs:.2f} (goal <= 2)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
