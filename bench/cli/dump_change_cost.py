#!/usr/bin/env python3
"""What a change costs `dump --json`: times this morvane-cli against an earlier one (built from the
commit before the change) on the same real 32-bit files, the package files and the large DLLs
linked from libstdc++'s objects that dump_speed.py uses (about 3, 20 and 24 MB), and prints each
ratio new / old, their geometric mean and the largest ratio on the files of 20 MB or more.

  git clone . /tmp/old && git -C /tmp/old checkout OLD_COMMIT
  (cd /tmp/old && cmake --preset release && cmake --build --preset release --target morvane-cli)
  bench/cli/dump_change_cost.py --cli build/release/src/cli/morvane-cli --old /tmp/old/build/release/src/cli/morvane-cli

Needs what dump_speed.py needs to fetch and link the files (apt-get download, dpkg-deb,
binutils-mingw-w64-i686), not objdump or readpe.
"""

import argparse
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dump_speed  # noqa: E402  (the files and the timing are shared)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/release/src/cli/morvane-cli", help="the morvane-cli after the change")
    parser.add_argument("--old", required=True, help="the morvane-cli before the change")
    parser.add_argument("--cache", default="build/bench-cli", help="where packages and linked DLLs are kept")
    parser.add_argument("--runs", type=int, default=10, help="timed runs per program and file")
    args = parser.parse_args()

    cache = Path(args.cache)
    cache.mkdir(parents=True, exist_ok=True)
    root = dump_speed.fetch(cache)
    files = dump_speed.collect(root) + dump_speed.link_large_dlls(root, cache)
    print(f"{'file':34} {'bytes':>9} {'new':>8} {'old':>8} {'new/old':>7}   (ms, medians of {args.runs} runs)")
    ratios, big = [], []
    for f in files:
        new = 1000 * dump_speed.median_seconds([args.cli, "dump", "--json", str(f)], args.runs)
        old = 1000 * dump_speed.median_seconds([args.old, "dump", "--json", str(f)], args.runs)
        ratios.append(new / old)
        if f.stat().st_size >= 20_000_000:
            big.append(ratios[-1])
        shown = str(f.relative_to(root) if f.is_relative_to(root) else f.name)[-34:]
        print(f"{shown:34} {f.stat().st_size:9} {new:8.1f} {old:8.1f} {ratios[-1]:7.2f}")
    mean = math.exp(sum(map(math.log, ratios)) / len(ratios))
    print(f"\n{len(files)} files; new/old geometric mean {mean:.2f}"
          + (f"; files of 20 MB or more: at most {max(big):.2f} (target <= 1.2)" if big else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
