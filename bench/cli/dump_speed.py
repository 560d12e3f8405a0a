#!/usr/bin/env python3
"""Times `morvane-cli dump --json` against `objdump -p`, `readpe -A` and `cat` on real 32-bit PE files,
and a whole folder of them in one run against one process per file and against Python's pefile.

The files come from Debian packages fetched at run time (never committed): the i686 DLLs, EXEs and
stubs of nsis-common and libz-mingw-w64, and, when the MinGW-w64 i686 assembler and linker are
installed, two large DLLs linked here from the objects of g++-mingw-w64-i686-win32's libstdc++.a
(every symbol exported): one as linked, and one with 17 MiB of data added, about 20 MB in all.

Each tool runs on each file --runs times after one warm-up run, output to /dev/null; the median wall
time counts. Prints per-file times (also `dump --view dos`, which is little more than the load) and
the ratios morvane / objdump, morvane / readpe and dos / cat, then their geometric means. Then the
folder of every file: `dump --json FOLDER` (one process, every core), one `dump --json` process per
file, and pefile's full parse of each file in one Python process; and checks that every line of the
folder run equals the single-file dump of its file.

Needs: apt-get (download only), dpkg-deb, binutils-mingw-w64-i686 (i686-w64-mingw32-objdump, -ld,
-as), pev (readpe) and python3-pefile. A Release build of morvane-cli, e.g.:
  cmake --preset release && cmake --build --preset release --target morvane-cli
  bench/cli/dump_speed.py --cli build/release/src/cli/morvane-cli
"""

import argparse
import hashlib
import math
import shutil
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

PACKAGES = ["g++-mingw-w64-i686-win32", "libz-mingw-w64", "nsis-common"]
BLOB_BYTES = 17 * 1024 * 1024


def run(args, **kwargs):
    return subprocess.run(args, check=True, **kwargs)


def fetch(cache: Path) -> Path:
    """Downloads the packages (without installing them) and unpacks them under cache/root."""
    root = cache / "root"
    if root.is_dir():
        return root
    debs = cache / "debs"
    debs.mkdir(parents=True, exist_ok=True)
    run(["apt-get", "download", *PACKAGES], cwd=debs, stdout=subprocess.DEVNULL)
    root.mkdir()
    for deb in sorted(debs.glob("*.deb")):
        run(["dpkg-deb", "-x", str(deb), str(root)])
    return root


def is_pe32(path: Path) -> bool:
    """MZ, PE signature and the 32-bit optional-header Magic 0x10B."""
    try:
        with path.open("rb") as f:
            head = f.read(4096)
    except OSError:
        return False
    if len(head) < 64 or head[:2] != b"MZ":
        return False
    lfanew = struct.unpack_from("<I", head, 0x3C)[0]
    if lfanew + 26 > len(head) or head[lfanew:lfanew + 4] != b"PE\0\0":
        return False
    return struct.unpack_from("<H", head, lfanew + 24)[0] == 0x10B


def link_large_dlls(root: Path, cache: Path) -> list:
    """Links libstdc++'s objects into DLLs that export every symbol; skipped without the tools."""
    ld, as_ = shutil.which("i686-w64-mingw32-ld"), shutil.which("i686-w64-mingw32-as")
    archives = list(root.glob("usr/lib/gcc/i686-w64-mingw32/*/libstdc++.a"))
    if not ld or not as_ or not archives:
        print("note: no i686-w64-mingw32-ld/-as or libstdc++.a: the large DLLs are left out", file=sys.stderr)
        return []
    objects = cache / "objs"
    if not objects.is_dir():
        objects.mkdir()
        run(["ar", "x", str(archives[0].resolve())], cwd=objects)
    blob_source = cache / "blob.s"
    blob_source.write_text(f'.section .blob,"dr"\n.globl _blob_data\n_blob_data:\n.fill {BLOB_BYTES},1,0x5A\n')
    run([as_, "--32", str(blob_source), "-o", str(cache / "blob.o")])
    dlls = []
    blob24 = cache / "blob24.s"
    blob24.write_text(f'.section .blob,"dr"\n.globl _blob_data\n_blob_data:\n.fill {BLOB_BYTES + 4 * 1024 * 1024},1,0x5A\n')
    run([as_, "--32", str(blob24), "-o", str(cache / "blob24.o")])
    for name, extra in (("libstdcxx-all.dll", []), ("libstdcxx-20mb.dll", [str(cache / "blob.o")]),
                        ("libstdcxx-24mb.dll", [str(cache / "blob24.o")])):
        out = cache / name
        if not out.exists():
            # Symbols from other libraries stay unresolved: the image is complete for reading.
            subprocess.run([ld, "-shared", "--export-all-symbols", *sorted(map(str, objects.glob("*.o"))), *extra,
                            "--noinhibit-exec", "-o", str(out)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if out.exists() and is_pe32(out):
            dlls.append(out)
    return dlls


def collect(root: Path) -> list:
    """Every distinct 32-bit PE file of the packages, by content."""
    seen, files = set(), []
    for path in sorted(p for p in root.rglob("*") if p.is_file() and not p.is_symlink()):
        if not is_pe32(path):
            continue
        digest = hashlib.sha256(path.read_bytes()).hexdigest()
        if digest not in seen:
            seen.add(digest)
            files.append(path)
    return files


def median_seconds(command: list, runs: int) -> float:
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)  # warm-up
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} exited with {done.returncode}")
    return statistics.median(times)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/release/src/cli/morvane-cli", help="the morvane-cli to time")
    parser.add_argument("--cache", default="build/bench-cli", help="where packages and linked DLLs are kept")
    parser.add_argument("--runs", type=int, default=10, help="timed runs per tool and file")
    args = parser.parse_args()

    objdump = shutil.which("i686-w64-mingw32-objdump")
    readpe = shutil.which("readpe")
    cli = Path(args.cli)
    if not cli.is_file() or not objdump or not readpe:
        print("needs morvane-cli (--cli), i686-w64-mingw32-objdump (binutils-mingw-w64-i686) and readpe (pev)",
              file=sys.stderr)
        return 2

    cache = Path(args.cache)
    cache.mkdir(parents=True, exist_ok=True)
    root = fetch(cache)
    files = collect(root) + link_large_dlls(root, cache)
    tools = {
        "morvane": lambda f: [str(cli), "dump", "--json", str(f)],
        "objdump": lambda f: [objdump, "-p", str(f)],
        "readpe": lambda f: [readpe, "-A", str(f)],
        "dos": lambda f: [str(cli), "dump", "--view", "dos", str(f)],
        "cat": lambda f: ["cat", str(f)],
    }

    def geomean(values):
        return math.exp(sum(map(math.log, values)) / len(values))

    print(f"{'file':34} {'bytes':>9} {'morvane':>8} {'objdump':>8} {'readpe':>7} {'dos':>6} {'cat':>6} "
          f"{'/objdump':>8} {'/readpe':>7} {'dos/cat':>7}   (ms)")
    ratios = {"objdump": [], "readpe": [], "cat": []}
    big = {"objdump": [], "cat": []}
    for f in files:
        ms = {name: 1000 * median_seconds(command(f), args.runs) for name, command in tools.items()}
        ratios["objdump"].append(ms["morvane"] / ms["objdump"])
        ratios["readpe"].append(ms["morvane"] / ms["readpe"])
        ratios["cat"].append(ms["dos"] / ms["cat"])
        if f.stat().st_size >= 20_000_000:
            big["objdump"].append(ratios["objdump"][-1])
            big["cat"].append(ratios["cat"][-1])
        shown = str(f.relative_to(root) if f.is_relative_to(root) else f.name)[-34:]
        print(f"{shown:34} {f.stat().st_size:9} {ms['morvane']:8.1f} {ms['objdump']:8.1f} {ms['readpe']:7.1f} "
              f"{ms['dos']:6.1f} {ms['cat']:6.1f} {ratios['objdump'][-1]:8.2f} {ratios['readpe'][-1]:7.2f} "
              f"{ratios['cat'][-1]:7.2f}")

    print(f"\n{len(files)} files; geometric means: morvane/objdump {geomean(ratios['objdump']):.2f} (target <= 0.8), "
          f"morvane/readpe {geomean(ratios['readpe']):.2f}, dos/cat {geomean(ratios['cat']):.2f}")
    if big["objdump"]:
        print(f"files of 20 MB or more: morvane/objdump at most {max(big['objdump']):.2f} (target <= 1), "
              f"dos/cat at most {max(big['cat']):.2f} (target <= 2)")
    return folder_run(cli, files, cache)


PEFILE_SCRIPT = """
import sys, pefile
for path in sys.argv[1:]:
    pe = pefile.PE(path, fast_load=False)   # every directory parsed
    pe.dump_dict()
"""


def folder_run(cli: Path, files: list, cache: Path) -> int:
    """The files linked into one folder: one run over it, one process per file, pefile."""
    folder = cache / "folder"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    for k, f in enumerate(files):
        if f.stat().st_size < 20_000_000:  # the folder is many ordinary DLLs
            (folder / f"{k:04d}-{f.name}").symlink_to(f.resolve())
    paths = sorted(folder.iterdir())

    start = time.perf_counter()
    whole = subprocess.run([str(cli), "dump", "--json", str(folder)], capture_output=True, check=False)
    one_run = time.perf_counter() - start
    start = time.perf_counter()
    singles = [subprocess.run([str(cli), "dump", "--json", str(p)], capture_output=True).stdout for p in paths]
    per_process = time.perf_counter() - start
    start = time.perf_counter()
    subprocess.run([sys.executable, "-c", PEFILE_SCRIPT, *map(str, paths)], stdout=subprocess.DEVNULL, check=True)
    pefile_time = time.perf_counter() - start

    lines = whole.stdout.splitlines(keepends=True)
    equal = len(lines) == len(singles) and all(a == b for a, b in zip(lines, singles))
    print(f"\nfolder of {len(paths)} files: one run {1000 * one_run:.0f} ms, one process per file "
          f"{1000 * per_process:.0f} ms, pefile {1000 * pefile_time:.0f} ms; pefile / one run "
          f"{pefile_time / one_run:.1f}x (target >= 20), per process / one run {per_process / one_run:.1f}x; "
          f"every line equal to its single-file dump: {equal}")
    return 0 if equal else 1


if __name__ == "__main__":
    sys.exit(main())
