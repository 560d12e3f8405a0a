#!/usr/bin/env python3
"""Times `morvane-cli dump --json` against `objdump -p`, `readpe -A` and `cat` on real 32-bit PE files,
and a folder of a few hundred real DLLs in one run against one process per file and against Python's pefile.

The files come from Debian packages fetched at run time (never committed): the i686 DLLs, EXEs and
stubs of nsis-common and libz-mingw-w64, and, when the MinGW-w64 i686 assembler and linker are
installed, three large DLLs linked here from the objects of g++-mingw-w64-i686-win32's libstdc++.a
(every symbol exported): one as linked (about 3 MB), and two with 17 MiB and 21 MiB of data added,
about 20 MB and 24 MB in all.
For the folder, Wine's 32-bit PE modules too: libwine:i386's i386-windows/*.dll (about 540 DLLs,
about 500 MB), downloaded with apt-get from a private apt state under the cache folder with the
architecture set to i386 (the system's apt configuration and architectures are left alone).

Each tool runs on each file --runs times after one warm-up run, output to /dev/null; the median wall
time counts. Prints per-file times (also `dump --view dos`, which is little more than the load) and
the ratios morvane / objdump, morvane / readpe and dos / cat, then their geometric means. Wine's DLLs
are left out of this table. Then the folder: every distinct package file below 20 MB and every
distinct Wine DLL (by content): `dump --json FOLDER` (one process, every core), one `dump --json`
process per file, and pefile's full parse (`PE(path, fast_load=False)` and `dump_dict()`) of each
file in one Python process, each the median of --folder-runs runs after a warm-up; and checks that
every line of the folder run equals the single-file dump of its file. --folder-only skips the table.

Needs: apt-get (download only; the i386 package lists are fetched into the cache folder), dpkg-deb,
binutils-mingw-w64-i686 (i686-w64-mingw32-objdump, -ld, -as), pev (readpe) and a Python that can
import pefile (this one, else /usr/bin/python3 with python3-pefile). A Release build of morvane-cli:
  cmake --preset release && cmake --build --preset release --target morvane-cli
  bench/cli/dump_speed.py --cli build/release/src/cli/morvane-cli
"""

import argparse
import hashlib
import json
import math
import shutil
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

PACKAGES = ["g++-mingw-w64-i686-win32", "libz-mingw-w64", "nsis-common"]
WINE_PACKAGE = "libwine:i386"
WINE_DLLS = "usr/lib/i386-linux-gnu/wine/i386-windows/*.dll"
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


def fetch_wine(cache: Path):
    """Downloads libwine:i386 through a private i386 apt state under cache/apt and unpacks it under
    cache/wine-root; None, with a note, when apt cannot get it."""
    root = cache / "wine-root"
    if root.is_dir():
        return root
    apt = cache.resolve() / "apt"  # apt reads relative directories from /
    (apt / "state" / "lists" / "partial").mkdir(parents=True, exist_ok=True)
    (apt / "cache" / "archives" / "partial").mkdir(parents=True, exist_ok=True)
    (apt / "status").write_text("")  # nothing installed: the system's dpkg status is not read
    options = []
    for option in (f"Dir::State={apt / 'state'}", f"Dir::State::status={apt / 'status'}",
                   f"Dir::Cache={apt / 'cache'}", "APT::Architectures::=i386", "APT::Architecture=i386"):
        options += ["-o", option]
    debs = cache / "wine-debs"
    debs.mkdir(exist_ok=True)
    try:
        run(["apt-get", *options, "update"], stdout=subprocess.DEVNULL)
        run(["apt-get", *options, "download", WINE_PACKAGE], cwd=debs, stdout=subprocess.DEVNULL)
    except subprocess.CalledProcessError:
        print(f"note: apt-get could not fetch {WINE_PACKAGE}: the folder has only the package files",
              file=sys.stderr)
        return None
    unpacking = cache / "wine-root.part"
    shutil.rmtree(unpacking, ignore_errors=True)
    for deb in sorted(debs.glob("*.deb")):
        run(["dpkg-deb", "-x", str(deb), str(unpacking)])
    unpacking.rename(root)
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


def distinct_pe32(paths, seen: set) -> list:
    """The 32-bit PE files among paths whose content is not in seen (which gains theirs)."""
    files = []
    for path in paths:
        if not path.is_file() or path.is_symlink() or not is_pe32(path):
            continue
        digest = hashlib.sha256(path.read_bytes()).hexdigest()
        if digest not in seen:
            seen.add(digest)
            files.append(path)
    return files


def collect(root: Path) -> list:
    """Every distinct 32-bit PE file of the packages, by content."""
    return distinct_pe32(sorted(root.rglob("*")), set())


def median_of(action, runs: int) -> float:
    """The median wall time of action() over runs runs after one warm-up run."""
    action()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def quiet(command: list):
    """Runs command with its output thrown away; an error if it fails."""
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} exited with {done.returncode}")


def median_seconds(command: list, runs: int) -> float:
    return median_of(lambda: quiet(command), runs)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/release/src/cli/morvane-cli", help="the morvane-cli to time")
    parser.add_argument("--cache", default="build/bench-cli", help="where packages and linked DLLs are kept")
    parser.add_argument("--runs", type=int, default=10, help="timed runs per tool and file")
    parser.add_argument("--folder-runs", type=int, default=3, help="timed runs of each folder measurement")
    parser.add_argument("--folder-only", action="store_true", help="only the folder, not the per-file table")
    args = parser.parse_args()

    objdump = shutil.which("i686-w64-mingw32-objdump")
    readpe = shutil.which("readpe")
    cli = Path(args.cli)
    if not cli.is_file() or (not args.folder_only and (not objdump or not readpe)):
        print("needs morvane-cli (--cli), i686-w64-mingw32-objdump (binutils-mingw-w64-i686) and readpe (pev)",
              file=sys.stderr)
        return 2

    cache = Path(args.cache)
    cache.mkdir(parents=True, exist_ok=True)
    root = fetch(cache)
    package_files = collect(root)
    if not args.folder_only:
        per_file_table(cli, package_files + link_large_dlls(root, cache), root, args.runs, objdump, readpe)

    # The folder is many real DLLs: the package files (not the DLLs linked here) and Wine's.
    folder_files = [f for f in package_files if f.stat().st_size < 20_000_000]
    wine_root = fetch_wine(cache)
    if wine_root:
        seen = {hashlib.sha256(f.read_bytes()).hexdigest() for f in folder_files}
        folder_files += distinct_pe32(sorted(wine_root.glob(WINE_DLLS)), seen)
    return folder_run(cli, folder_files, cache, args.folder_runs)


def per_file_table(cli: Path, files: list, root: Path, runs: int, objdump: str, readpe: str):
    """Each tool on each file: the median times, the ratios and their geometric means."""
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
        ms = {name: 1000 * median_seconds(command(f), runs) for name, command in tools.items()}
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


PEFILE_SCRIPT = """
import sys, pefile
for path in sys.argv[1:]:
    pe = pefile.PE(path, fast_load=False)   # every directory parsed
    pe.dump_dict()
"""




def pefile_python():
    """A Python that can import pefile: this one, else Debian's (python3-pefile); None if neither can."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and Path(python).is_file() and \
                subprocess.run([python, "-c", "import pefile"], capture_output=True).returncode == 0:
            return python
    return None


def discard(command: list):
    """Runs command with its output thrown away; a file morvane refuses is reported by the check."""
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def first_difference(a: bytes, b: bytes) -> str:
    at = next((k for k, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return f"at byte {at}: folder run {a[max(0, at - 60):at + 60]!r}, single file {b[max(0, at - 60):at + 60]!r}"


def check_lines(cli: Path, folder: Path, paths: list) -> bool:
    """Every line of the folder run equals the single-file dump of its file; prints what does not."""
    lines = subprocess.run([str(cli), "dump", "--json", str(folder)], capture_output=True).stdout.splitlines(
        keepends=True)
    singles = [subprocess.run([str(cli), "dump", "--json", str(p)], capture_output=True).stdout for p in paths]
    refused = [p.name for p, single in zip(paths, singles) if "error" in json.loads(single or b"{}")]
    if refused:
        print(f"morvane did not open {len(refused)} files: {', '.join(refused)}")
    if len(lines) != len(singles):
        print(f"the folder run printed {len(lines)} lines for {len(singles)} files")
    differing = [(p, a, b) for p, a, b in zip(paths, lines, singles) if a != b]
    for p, a, b in differing[:10]:
        print(f"{p.name} differs {first_difference(a, b)}")
    if len(differing) > 10:
        print(f"... and {len(differing) - 10} more files differ")
    return len(lines) == len(singles) and not differing


def folder_run(cli: Path, files: list, cache: Path, runs: int) -> int:
    """The files linked into one folder: one run over it, one process per file, pefile."""
    folder = cache / "folder"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    for k, f in enumerate(files):
        (folder / f"{k:04d}-{f.name}").symlink_to(f.resolve())
    paths = sorted(folder.iterdir())
    total = sum(f.stat().st_size for f in files)

    one_run = median_of(lambda: discard([str(cli), "dump", "--json", str(folder)]), runs)
    per_process = median_of(lambda: [discard([str(cli), "dump", "--json", str(p)]) for p in paths], runs)
    python = pefile_python()
    if python:
        pefile_time = median_of(lambda: run([python, "-c", PEFILE_SCRIPT, *map(str, paths)],
                                            stdout=subprocess.DEVNULL), runs)
        pefile_text = (f"pefile ({python}) {1000 * pefile_time:.0f} ms; pefile / one run "
                       f"{pefile_time / one_run:.1f}x (target >= 20)")
    else:
        pefile_text = "pefile: LEFT OUT, neither this Python nor /usr/bin/python3 can import pefile (python3-pefile)"
    equal = check_lines(cli, folder, paths)
    print(f"\nfolder of {len(paths)} files, {total} bytes ({total / 1e6:.0f} MB), medians of {runs} runs after a "
          f"warm-up: one run {1000 * one_run:.0f} ms, one process per file {1000 * per_process:.0f} ms "
          f"({per_process / one_run:.1f}x the one run), {pefile_text}; "
          f"every line equal to its single-file dump: {equal}")
    return 0 if equal else 1


if __name__ == "__main__":
    sys.exit(main())
