#!/usr/bin/env python3
"""Times `morvane-cli dump --json` against `objdump -p` (the x86_64 MinGW-w64 objdump) on 64-bit
(PE32+) files: the x86_64 MinGW-w64 runtime DLLs installed on this machine, and three large DLLs
linked here from the objects of the installed x86_64 libstdc++.a (every symbol exported): one as
linked, and two with 17 MiB and 21 MiB of data added (about 20 MB and 24 MB in all).

Each tool runs on each file --runs times after one warm-up run, output to /dev/null; the median wall
time counts. Prints the per-file times and the ratio morvane / objdump, then their geometric mean,
and says whether every file of 20 MB and more dumps no slower than objdump reads it.

Needs g++-mingw-w64-x86-64 (its libstdc++.a and runtime DLLs) and binutils-mingw-w64-x86-64
(x86_64-w64-mingw32-objdump, -ld, -as). A Release build of morvane-cli:
  cmake --preset release && cmake --build --preset release --target morvane-cli
  bench/cli/dump_speed_64.py --cli build/release/src/cli/morvane-cli
"""

import argparse
import glob
import math
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from dump_speed import BLOB_BYTES, median_seconds, run  # noqa: E402

RUNTIME_DLLS = ["/usr/lib/gcc/x86_64-w64-mingw32/*-posix/*.dll", "/usr/lib/gcc/x86_64-w64-mingw32/*-win32/*.dll",
                "/usr/x86_64-w64-mingw32/lib/*.dll"]
LIBSTDCXX = "/usr/lib/gcc/x86_64-w64-mingw32/*/libstdc++.a"
LARGE = 20 * 1000 * 1000


def link_large_dlls(cache: Path) -> list:
    """libstdc++'s objects linked into DLLs that export every symbol, with and without a blob."""
    ld, as_ = shutil.which("x86_64-w64-mingw32-ld"), shutil.which("x86_64-w64-mingw32-as")
    archives = sorted(glob.glob(LIBSTDCXX))
    if not ld or not as_ or not archives:
        print("note: no x86_64-w64-mingw32-ld/-as or libstdc++.a: the large DLLs are left out", file=sys.stderr)
        return []
    objects = cache / "objs64"
    if not objects.is_dir():
        objects.mkdir()
        run(["ar", "x", archives[0]], cwd=objects)
    dlls = []
    for name, blob in (("libstdcxx64-all.dll", 0), ("libstdcxx64-20mb.dll", BLOB_BYTES),
                       ("libstdcxx64-24mb.dll", BLOB_BYTES + 4 * 1024 * 1024)):
        out = cache / name
        extra = []
        if blob:
            source = cache / f"blob64-{blob}.s"
            source.write_text(f'.section .blob,"dr"\n.globl blob_data\nblob_data:\n.fill {blob},1,0x5A\n')
            run([as_, str(source), "-o", str(source.with_suffix(".o"))])
            extra = [str(source.with_suffix(".o"))]
        if not out.exists():
            # Symbols from other libraries stay unresolved: the image is complete for reading.
            subprocess.run([ld, "-shared", "--export-all-symbols", *sorted(map(str, objects.glob("*.o"))), *extra,
                            "--noinhibit-exec", "-o", str(out)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if out.exists():
            dlls.append(out)
    return dlls


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/release/src/cli/morvane-cli", help="the morvane-cli to time")
    parser.add_argument("--cache", default="build/bench-cli", help="where the linked DLLs are kept")
    parser.add_argument("--runs", type=int, default=10, help="timed runs per tool and file")
    args = parser.parse_args()

    objdump = shutil.which("x86_64-w64-mingw32-objdump")
    cli = Path(args.cli)
    if not cli.is_file() or not objdump:
        print("needs morvane-cli (--cli) and x86_64-w64-mingw32-objdump (binutils-mingw-w64-x86-64)",
              file=sys.stderr)
        return 2
    cache = Path(args.cache)
    cache.mkdir(parents=True, exist_ok=True)
    files = sorted({Path(p).resolve() for pattern in RUNTIME_DLLS for p in glob.glob(pattern)})
    files += link_large_dlls(cache)

    print(f"{'file':28} {'MB':>6} {'morvane ms':>11} {'objdump ms':>11} {'ratio':>6}")
    ratios, large_ok = [], True
    for path in files:
        check = subprocess.run([str(cli), "dump", "--json", str(path)], capture_output=True)
        if check.returncode != 0 or b'"format":"PE32+"' not in check.stdout:
            print(f"{path.name}: morvane-cli did not dump it as PE32+ (exit {check.returncode})", file=sys.stderr)
            return 1
        ours = median_seconds([str(cli), "dump", "--json", str(path)], args.runs)
        theirs = median_seconds([objdump, "-p", str(path)], args.runs)
        ratio = ours / theirs
        ratios.append(ratio)
        size = path.stat().st_size
        if size >= LARGE and ratio > 1:
            large_ok = False
        print(f"{path.name:28} {size / 1e6:6.1f} {ours * 1000:11.1f} {theirs * 1000:11.1f} {ratio:6.2f}")
    mean = math.exp(sum(map(math.log, ratios)) / len(ratios))
    print(f"geometric mean of morvane / objdump over {len(ratios)} files: {mean:.2f}")
    print("every file of 20 MB and more: morvane-cli dump --json " +
          ("no slower than objdump -p" if large_ok else "SLOWER than objdump -p on some"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
