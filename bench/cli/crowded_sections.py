#!/usr/bin/env python3
"""What a long section table costs `dump`: times morvane-cli on two crowded images that differ in
their section table alone (96 sections or 65,535; the same import descriptors, import address
table, relocation blocks, SafeSEH handlers and debug entries, at the same file offsets) and prints
the ratio many / few for `dump --json --view imports,relocations,iat` and for a whole
`dump --json`. The section table is the only extra work, so the first ratio should stay under 2.

  cmake --preset release && cmake --build --preset release --target morvane-cli write_crowded_images
  bench/cli/crowded_sections.py

--old times another morvane-cli (an earlier build) on the same files as well.
"""

import argparse
import statistics
import subprocess
import sys
import time
from pathlib import Path

COMMANDS = [["dump", "--json", "--view", "imports,relocations,iat"], ["dump", "--json"]]


def seconds(command: list, runs: int, limit: float) -> float:
    """The median wall time of `runs` runs after a warm-up; a run past `limit` seconds counts as the limit."""
    times = []
    for _ in range(runs + 1):
        start = time.perf_counter()
        try:
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=limit, check=False)
        except subprocess.TimeoutExpired:
            return limit
        times.append(time.perf_counter() - start)
    return statistics.median(times[1:])


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/release/src/cli/morvane-cli", help="the morvane-cli to time")
    parser.add_argument("--old", help="an earlier morvane-cli to time as well")
    parser.add_argument("--writer", default="build/release/bench/write_crowded_images", help="writes the images")
    parser.add_argument("--folder", default="build/bench-crowded", help="where the images are written")
    parser.add_argument("--entries", type=int, default=20000, help="descriptors, blocks and handlers")
    parser.add_argument("--debug-entries", type=int, default=2000, help="CodeView debug entries")
    parser.add_argument("--runs", type=int, default=5, help="timed runs per program, file and command")
    parser.add_argument("--limit", type=float, default=60, help="seconds after which a run is stopped")
    args = parser.parse_args()

    folder = Path(args.folder)
    subprocess.run([args.writer, str(folder), str(args.entries), str(args.debug_entries)], check=True)
    few, many = folder / "few.exe", folder / "many.exe"
    print(f"few.exe {few.stat().st_size} bytes (96 sections), many.exe {many.stat().st_size} bytes (65,535 sections); "
          f"{args.entries} descriptors, blocks and handlers, {args.debug_entries} debug entries")
    programs = [("new", args.cli)] + ([("old", args.old)] if args.old else [])
    worst = 0.0
    for label, cli in programs:
        for command in COMMANDS:
            a = seconds([cli, *command, str(few)], args.runs, args.limit)
            b = seconds([cli, *command, str(many)], args.runs, args.limit)
            stopped = " (stopped at the limit)" if b >= args.limit else ""
            print(f"{label}: {' '.join(command):45} few {1000 * a:9.1f} ms  many {1000 * b:9.1f} ms{stopped}  "
                  f"many/few {b / a:6.2f}")
            if label == "new" and command == COMMANDS[0]:
                worst = b / a
    print(f"many/few for {' '.join(COMMANDS[0])}: {worst:.2f} (goal: under 2)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
