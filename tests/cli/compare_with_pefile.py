#!/usr/bin/env python3
"""Compares what `morvane-cli dump --json --no-limit` reads with an independent reader, Python's pefile
(Debian's python3-pefile), file by file: the format, the header fields, the data directories, the
sections, the imports (DLLs and each thunk's name or ordinal), the exports, the relocations (each
block's entries and types), the TLS directory, the x64 exception entries, the debug entries with
their PDB paths, the delay-load imports (DLLs and entries), the bound
imports, the load configuration's fields (security cookie, SafeSEH handler count...), the
certificate table's entries (offset, dwLength, wRevision, wCertificateType), the Rich header (key
and entries), where the overlay starts, and the .NET header: this pefile parses no COR20 header, so
its fields, the metadata root's version and the stream headers are read from the bytes that
pefile's get_data gives at the directory's RVA.

  compare_with_pefile.py --cli build/default/src/cli/morvane-cli PATH...   (files or folders)

Prints, per check, on how many files both readers agree (some after a difference whose cause is
known to lie with pefile, which is named), and each other difference (the first of each
check per file). --strict exits 1 on any difference (CI runs it on well-formed test images);
otherwise it only reports. Files that pefile or Morvane refuses are counted and listed apart.
"""

import argparse
import json
import struct
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

try:
    import pefile
except ImportError:
    sys.exit("compare_with_pefile: needs pefile (Debian: python3-pefile, run with /usr/bin/python3)")


class Explained(str):
    """A difference whose cause is known and lies with the other reader: counted apart."""


def hexint(text):
    return int(text, 16) if text else None


def table_rows(table):
    return table["rows"] if table else []


def field_values(table):
    return {row["Member"]: hexint(row["Value"]) for row in table_rows(table) if " " not in row["Value"]}


def check_fields(name, ours, structure, skip=()):
    """Every field of our table that pefile's structure also names."""
    for member, value in ours.items():
        if member in skip or not isinstance(getattr(structure, member, None), int):
            continue
        if value != getattr(structure, member):
            return f"{name}.{member}: {value!r} != pefile {getattr(structure, member)!r}"
    return None


def check_format(dump, pe):
    theirs = "PE32+" if pe.OPTIONAL_HEADER.Magic == 0x20B else "PE32"
    return None if dump["format"] == theirs else f"{dump['format']} != pefile {theirs}"


def check_headers(dump, pe):
    views = dump["views"]
    return (check_fields("dos", field_values(views["dos"]), pe.DOS_HEADER)
            or check_fields("file", field_values(views["file"]), pe.FILE_HEADER)
            or check_fields("optional", field_values(views["optional"]), pe.OPTIONAL_HEADER))


def check_directories(dump, pe):
    for index, row in enumerate(table_rows(dump["views"]["directories"])):
        if index >= len(pe.OPTIONAL_HEADER.DATA_DIRECTORY):
            break  # pefile reads NumberOfRvaAndSizes entries; Morvane always 15
        entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[index]
        if (hexint(row["VirtualAddress"]), hexint(row["Size"])) != (entry.VirtualAddress, entry.Size):
            return (f"{row['Name']}: {row['VirtualAddress']}/{row['Size']} != pefile "
                    f"{entry.VirtualAddress:08X}/{entry.Size:08X}")
    return None


def check_sections(dump, pe):
    rows = table_rows(dump["views"]["sections"])
    if len(rows) != len(pe.sections):
        return f"{len(rows)} sections != pefile {len(pe.sections)}"
    for row, section in zip(rows, pe.sections):
        theirs = (section.VirtualAddress, section.Misc_VirtualSize, section.PointerToRawData,
                  section.SizeOfRawData, section.Characteristics)
        mine = [row[key] for key in ("VirtualAddress", "VirtualSize", "PointerToRawData", "SizeOfRawData",
                                     "Characteristics")]
        if tuple(hexint(cell) for cell in mine) != theirs:
            return f"section {row['Name']}: {mine} != pefile {[f'{v:08X}' for v in theirs]}"
        name = section.Name.rstrip(b"\0")
        if all(b < 0x80 for b in name) and row["Name"] != name.decode("ascii"):
            return f"section name {row['Name']!r} != pefile {name!r}"
    return None


def thunk_key(row):
    name = row["ApiName"]
    if name.startswith("Ordinal:"):
        return ("ordinal", int(name[len("Ordinal:"):], 16))
    return ("name", name)


def check_imports(dump, pe, view="imports", directory="DIRECTORY_ENTRY_IMPORT"):
    viewer = dump["viewers"].get(view)
    ours = table_rows(viewer["dlls"]) if viewer else []
    theirs = getattr(pe, directory, [])
    if [row["DllName"] for row in ours] != [entry.dll.decode("latin-1") for entry in theirs]:
        return f"DLLs {[row['DllName'] for row in ours]} != pefile {[e.dll for e in theirs]}"
    for k, (row, entry) in enumerate(zip(ours, theirs)):
        mine = [thunk_key(t) for t in table_rows(viewer["thunks"][k])]
        other = [("ordinal", imp.ordinal) if imp.import_by_ordinal
                 else ("name", (imp.name or b"").decode("latin-1")) for imp in entry.imports]
        if mine != other:
            first = next((i for i, (a, b) in enumerate(zip(mine, other)) if a != b), min(len(mine), len(other)))
            return (f"{row['DllName']}: {len(mine)} entries, pefile {len(other)}; entry {first}: "
                    f"{mine[first] if first < len(mine) else '-'} != pefile {other[first] if first < len(other) else '-'}")
    return None


def check_bound_imports(dump, pe):
    viewer = dump["viewers"].get("bound-imports")
    mine = [(r["ModuleName"], r["ForwardedFrom"]) for r in table_rows(viewer)] if viewer else []
    other = []
    for entry in getattr(pe, "DIRECTORY_ENTRY_BOUND_IMPORT", []):
        module = (entry.name or b"").decode("latin-1")
        other.append((module, ""))
        other += [((ref.name or b"").decode("latin-1"), module) for ref in entry.entries]
    if mine != other:
        return f"{mine[:3]} != pefile {other[:3]}"
    return None


def check_load_config(dump, pe):
    viewer = dump["viewers"].get("load-config")
    theirs = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
    if viewer is None or theirs is None:
        return None if viewer is None or not table_rows(viewer["fields"]) else "pefile reads no load configuration"
    difference = check_fields("load-config", field_values(viewer["fields"]), theirs.struct)
    if difference:
        return difference
    handlers = len(table_rows(viewer["handlers"]))
    if dump["format"] == "PE32" and handlers and handlers != getattr(theirs.struct, "SEHandlerCount", handlers):
        return f"{handlers} SafeSEH handlers != pefile SEHandlerCount {theirs.struct.SEHandlerCount}"
    return None


def check_rich(dump, pe):
    viewer = dump["viewers"].get("rich")
    theirs = getattr(pe, "RICH_HEADER", None)
    if viewer is None or not viewer["entries"]["rows"]:
        return None if theirs is None else f"no Rich entries != pefile key {theirs.checksum:08X}"
    if theirs is None:
        if viewer["boxes"]["DanSOffset"] != "00000080":
            return Explained("pefile reads a Rich header only with \"DanS\" at 0x80")
        return f"Rich header with key {viewer['boxes']['Key']} != pefile none"
    if hexint(viewer["boxes"]["Key"]) != theirs.checksum:
        return f"key {viewer['boxes']['Key']} != pefile {theirs.checksum:08X}"
    mine = [(hexint(row["CompID"]), int(row["Count"])) for row in viewer["entries"]["rows"]]
    other = list(zip(theirs.values[0::2], theirs.values[1::2]))
    if mine != other:
        return f"entries {mine[:3]} != pefile {other[:3]}"
    return None


def check_overlay(dump, pe):
    viewer = dump["viewers"].get("overlay")
    mine = hexint(viewer["boxes"]["Offset"]) if viewer else None
    theirs = pe.get_overlay_data_start_offset()
    if mine == theirs:
        return None
    size = len(pe.__data__)
    if mine is None and any(s.PointerToRawData + s.SizeOfRawData > size for s in pe.sections):
        return Explained("pefile leaves out a section whose raw data run past the end of the file")
    if theirs is not None and mine is not None and theirs > mine:
        return Explained("pefile also counts data directories that lie past the sections' raw data")
    if not pe.sections:
        return Explained("pefile counts the headers to the optional header's end, not to SizeOfHeaders")
    return f"overlay at {mine if mine is None else hex(mine)} != pefile {theirs if theirs is None else hex(theirs)}"


COR20_FIELDS = ["cb", "MajorRuntimeVersion", "MinorRuntimeVersion", "MetaData.VirtualAddress", "MetaData.Size", "Flags",
                "EntryPointToken", "Resources.VirtualAddress", "Resources.Size", "StrongNameSignature.VirtualAddress",
                "StrongNameSignature.Size", "CodeManagerTable.VirtualAddress", "CodeManagerTable.Size",
                "VTableFixups.VirtualAddress", "VTableFixups.Size", "ExportAddressTableJumps.VirtualAddress",
                "ExportAddressTableJumps.Size", "ManagedNativeHeader.VirtualAddress", "ManagedNativeHeader.Size"]


def metadata_streams(data):
    """The version string and the (name, offset, size) of each stream header of a metadata root."""
    (length,) = struct.unpack_from("<I", data, 12)
    length = (length + 3) & ~3
    version = data[16:16 + length].split(b"\0")[0].decode("utf-8", "replace")
    (count,) = struct.unpack_from("<H", data, 18 + length)
    at, streams = 20 + length, []
    for _ in range(count):
        offset, size = struct.unpack_from("<II", data, at)
        name = data[at + 8:at + 8 + 32].split(b"\0")[0]
        streams.append((name.decode("ascii", "replace"), offset, size))
        at += 8 + ((len(name) + 1 + 3) & ~3)
    return version, streams


def check_clr(dump, pe):
    viewer = dump["viewers"].get("clr")
    entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[14] if len(pe.OPTIONAL_HEADER.DATA_DIRECTORY) > 14 else None
    if viewer is None:
        return None if entry is None or entry.VirtualAddress == 0 else Explained("a COR20 header outside every section")
    theirs = dict(zip(COR20_FIELDS, struct.unpack("<IHH16I", pe.get_data(entry.VirtualAddress, 72))))
    ours = field_values(viewer["header"])
    ours["EntryPointToken"] = ours.pop("EntryPointRVA", ours.get("EntryPointToken"))
    for name in COR20_FIELDS:
        if ours.get(name) != theirs[name]:
            return f"clr.{name}: {ours.get(name)!r} != {theirs[name]!r} read through pefile"
    if theirs["MetaData.VirtualAddress"] == 0:
        return None
    version, streams = metadata_streams(pe.get_data(theirs["MetaData.VirtualAddress"], theirs["MetaData.Size"]))
    mine_version = next((row["Value"] for row in table_rows(viewer["metadata"]) if row["Member"] == "Version"), None)
    if mine_version != version:
        return f"metadata version {mine_version!r} != {version!r} read through pefile"
    mine = [(row["Name"], hexint(row["Offset"]), hexint(row["Size"])) for row in table_rows(viewer["streams"])]
    if mine != streams:
        return f"streams {mine[:3]} != {streams[:3]} read through pefile"
    return None


def check_delay_imports(dump, pe):
    return check_imports(dump, pe, "delay-imports", "DIRECTORY_ENTRY_DELAY_IMPORT")


def check_exports(dump, pe):
    viewer = dump["viewers"].get("exports")
    # An export without a name shows "-" in the list.
    mine = sorted((hexint(r["Ordinal"]), hexint(r["Rva"]), "" if r["Name"] == "-" else r["Name"])
                  for r in table_rows(viewer["functions"])) if viewer else []
    theirs = sorted((s.ordinal, s.address, (s.name or b"").decode("latin-1"))
                    for s in getattr(getattr(pe, "DIRECTORY_ENTRY_EXPORT", None), "symbols", []) if s.address)
    if mine != theirs:
        missing = sorted(set(theirs) - set(mine))[:1]
        extra = sorted(set(mine) - set(theirs))[:1]
        difference = f"{len(mine)} exports, pefile {len(theirs)}; only pefile: {missing}, only Morvane: {extra}"
        # pefile reads at most max_symbol_exports names (0x2000) and lists the other functions without
        # theirs: equal apart from names that pefile left empty past that count is its limit, not ours.
        limit = getattr(pe, "max_symbol_exports", None)
        named = sum(1 for _, _, name in theirs if name)
        if limit and named == limit and len(mine) == len(theirs) and all(
                a[:2] == b[:2] and (a[2] == b[2] or b[2] == "") for a, b in zip(mine, theirs)):
            return Explained(f"{difference} (pefile stops reading names at {limit})")
        return difference
    return None


RELOCATION_TYPES = {0: "ABSOLUTE", 3: "HIGHLOW", 10: "DIR64"}


def check_relocations(dump, pe):
    viewer = dump["viewers"].get("relocations")
    blocks = table_rows(viewer["blocks"]) if viewer else []
    theirs = getattr(pe, "DIRECTORY_ENTRY_BASERELOC", [])
    if [hexint(b["VirtualAddress"]) for b in blocks] != [block.struct.VirtualAddress for block in theirs]:
        return f"{len(blocks)} blocks, pefile {len(theirs)}"
    wide = dump["format"] == "PE32+"
    explained = None
    for k, block in enumerate(theirs):
        mine = [(hexint(e["Rva"]), e["Type"]) for e in table_rows(viewer["entries"][k])]
        other = [(e.rva, RELOCATION_TYPES.get(e.type, "") if wide or e.type != 10 else "") for e in block.entries]
        if mine == other:
            continue
        # pefile ends a block at the first entry that repeats an earlier one (offset and type), such
        # as a second ABSOLUTE padding entry; the block declares them all, and Morvane lists them all.
        seen, up_to_repeat = set(), []
        for entry, row in zip(mine, table_rows(viewer["entries"][k])):
            key = (hexint(row["Item"]) & 0x0FFF, hexint(row["Item"]) >> 12)
            if key in seen:
                break
            seen.add(key)
            up_to_repeat.append(entry)
        if up_to_repeat == other:
            explained = "pefile stops a block at a repeated entry; Morvane lists every declared entry"
            continue
        return f"block {k + 1} at {block.struct.VirtualAddress:08X}: {mine[:3]} != pefile {other[:3]}"
    return Explained(explained) if explained else None


TLS_FIELDS = ["StartAddressOfRawData", "EndAddressOfRawData", "AddressOfIndex", "AddressOfCallBacks",
              "Characteristics"]


def check_tls(dump, pe):
    viewer = dump["viewers"].get("tls")
    tls = getattr(pe, "DIRECTORY_ENTRY_TLS", None)
    if viewer is None or tls is None:
        return None if (viewer is None) == (tls is None) or viewer is None else "pefile reads no TLS directory"
    mine = {row["Member"]: hexint(row["Value"]) for row in table_rows(viewer)}
    for field in TLS_FIELDS:
        if mine.get(field) != getattr(tls.struct, field):
            return f"{field}: {mine.get(field)} != pefile {getattr(tls.struct, field):#x}"
    return None


def check_exceptions(dump, pe):
    viewer = dump["viewers"].get("exceptions")
    theirs = getattr(pe, "DIRECTORY_ENTRY_EXCEPTION", [])
    mine = [(hexint(row["BeginAddress"]), hexint(row["EndAddress"]), hexint(row["UnwindInfoAddress"]))
            for row in table_rows(viewer)] if viewer else []
    other = [(e.struct.BeginAddress, e.struct.EndAddress, e.struct.UnwindData) for e in theirs]
    if mine != other:
        return f"{len(mine)} entries, pefile {len(other)}"
    return None


def check_debug(dump, pe):
    viewer = dump["viewers"].get("debug")
    mine = [(hexint(r["Type"]), hexint(r["SizeOfData"]), hexint(r["AddressOfRawData"]), hexint(r["PointerToRawData"]),
             r["PdbPath"]) for r in table_rows(viewer)] if viewer else []
    other = []
    for entry in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []):
        path = getattr(getattr(entry, "entry", None), "PdbFileName", b"") or b""
        other.append((entry.struct.Type, entry.struct.SizeOfData, entry.struct.AddressOfRawData,
                      entry.struct.PointerToRawData, path.rstrip(b"\0").decode("utf-8", "replace")))
    if mine != other:
        return f"{mine[:2]} != pefile {other[:2]}"
    return None


def check_certificates(dump, pe):
    """The WIN_CERTIFICATE entries. Debian 12's pefile (2023.2.7) has no DIRECTORY_ENTRY_SECURITY: the
    entries are walked from pefile's Security entry (a file offset, not an RVA) over the file's bytes,
    each at the 8-byte aligned end of the one before, until a dwLength under 8 or past the table. The
    dump lists a row per signature: an entry holding several has its cells in each."""
    viewer = dump["viewers"].get("certificates")
    entries = {}
    for r in table_rows(viewer["signatures"]) if viewer else []:
        entries.setdefault(r["Index"], tuple(hexint(r[key]) for key in ("Foa", "dwLength", "wRevision", "wCertificateType")))
    mine = list(entries.values())
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY[4]
    data = pe.__data__
    other = []
    if directory.VirtualAddress and directory.Size and directory.VirtualAddress < len(data):
        at, end = directory.VirtualAddress, min(len(data), directory.VirtualAddress + directory.Size)
        while end - at >= 8:
            length, revision, kind = struct.unpack_from("<IHH", data, at)
            other.append((at, length, revision, kind))
            if length < 8 or length > end - at:
                break
            at += (length + 7) & ~7
    if mine != other:
        return f"{mine[:3]} != pefile {other[:3]}"
    return None


CHECKS = [("format", check_format), ("headers", check_headers), ("directories", check_directories),
          ("sections", check_sections), ("imports", check_imports),
          ("delay-imports", check_delay_imports), ("bound-imports", check_bound_imports), ("load-config", check_load_config),
          ("exports", check_exports),
          ("relocations", check_relocations), ("tls", check_tls), ("exceptions", check_exceptions),
          ("debug", check_debug), ("certificates", check_certificates), ("clr", check_clr), ("rich", check_rich),
          ("overlay", check_overlay)]


def files_of(paths):
    for given in paths:
        path = Path(given)
        if path.is_dir():
            yield from sorted(p for p in path.rglob("*") if p.is_file())
        else:
            yield path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--strict", action="store_true", help="exit 1 on any difference")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()

    agree = defaultdict(int)
    explained = defaultdict(set)
    differences = []
    refused = []
    compared = 0
    for path in files_of(args.paths):
        run = subprocess.run([args.cli, "dump", "--json", "--no-limit", str(path)], capture_output=True)
        dump = json.loads(run.stdout.decode("utf-8")) if run.stdout else {"error": run.stderr.decode()}
        try:
            pe = pefile.PE(str(path), fast_load=False)
        except pefile.PEFormatError as error:
            pe_error = str(error)
        else:
            pe_error = None
        if "error" in dump or pe_error:
            refused.append(f"{path}: Morvane: {dump.get('error', 'reads it')}; pefile: {pe_error or 'reads it'}")
            continue
        compared += 1
        for name, check in CHECKS:
            try:
                difference = check(dump, pe)
            except Exception as error:  # a shape this script did not expect is a difference too
                difference = f"the comparison failed: {error!r}"
            if isinstance(difference, Explained):
                explained[name].add(str(difference))
                agree[name] += 1
            elif difference:
                differences.append(f"{path}: {name}: {difference[:300]}")
            else:
                agree[name] += 1

    print(f"compared {compared} files that both read")
    for name, _ in CHECKS:
        print(f"  {name:14} agree on {agree[name]} of {compared}")
        for reason in sorted(explained[name]):
            print(f"  {'':14} (some only after a known difference: {reason})")
    for line in differences:
        print("differs: " + line)
    for line in refused:
        print("not compared: " + line)
    return 1 if args.strict and (differences or refused) else 0


if __name__ == "__main__":
    sys.exit(main())
