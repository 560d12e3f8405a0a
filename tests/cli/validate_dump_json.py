#!/usr/bin/env python3
"""Checks `morvane-cli dump --json` against docs/dump.schema.json.

Dumps samples/sample.dll and the images of write_dump_images (every viewer, the refusals, every
"truncated" mark), one file at a time, with --view, and as one folder run (JSON Lines); validates
every line, and beyond what a schema can say, that every TABLE has a key for each column and rows
that name their cells by those keys in that order; and checks that the schema refuses the shapes it
exists to catch. The outputs are kept under --work for a look after a failure.

Needs Debian's python3-jsonschema (scripts/install-deps.sh installs it): without it the test fails.
"""

import argparse
import copy
import json
import shutil
import subprocess
import sys
from pathlib import Path

try:
    import jsonschema
except ImportError:
    sys.exit(f"validate_dump_json: {sys.executable} has no jsonschema module; "
             "install Debian's python3-jsonschema (scripts/install-deps.sh)")


class Checker:
    def __init__(self, schema_path):
        schema = json.loads(Path(schema_path).read_text(encoding="utf-8"))
        jsonschema.Draft202012Validator.check_schema(schema)
        self.validator = jsonschema.Draft202012Validator(schema)
        self.failures = []
        self.seen = set()  # the shapes met, so that a change of the images cannot leave one unchecked

    def fail(self, text):
        self.failures.append(text)
        print("FAIL:", text, file=sys.stderr)

    def check_line(self, where, line):
        try:
            document = json.loads(line)
        except json.JSONDecodeError as error:
            self.fail(f"{where}: not JSON ({error})")
            return None
        error = jsonschema.exceptions.best_match(self.validator.iter_errors(document))
        if error is not None and error.validator == "oneOf":
            # Rather than "matches neither a dump nor an error line": what is wrong with the one it meant.
            branch = 1 if isinstance(document, dict) and "error" in document else 0
            meant = [e for e in error.context if e.relative_schema_path[0] == branch]
            if meant:
                error = jsonschema.exceptions.best_match(meant)
        if error is not None:
            path = "/".join(str(p) for p in error.absolute_path)
            self.fail(f"{where}: at /{path}: {error.message[:300]}")
        self.check_tables(where, document, "")
        self.note_shapes(document)
        return document

    def check_tables(self, where, value, path):
        """Every TABLE: as many keys as columns, and each row an object of those keys in their order."""
        if isinstance(value, dict):
            if "columns" in value and "rows" in value:
                keys = value.get("keys")
                if not isinstance(keys, list) or len(keys) != len(value["columns"]):
                    self.fail(f"{where}: at {path}: keys {keys!r} for the columns {value['columns']!r}")
                    return
                for number, row in enumerate(value["rows"]):
                    if not isinstance(row, dict) or list(row) != keys:
                        self.fail(f"{where}: at {path}/rows/{number}: {row!r} is not keyed by {keys!r} in order")
                        return
            for key, item in value.items():
                self.check_tables(where, item, f"{path}/{key}")
        elif isinstance(value, list):
            for number, item in enumerate(value):
                self.check_tables(where, item, f"{path}/{number}")

    def note_shapes(self, document):
        if "error" in document:
            self.seen.add("error line")
            return
        viewers = document.get("viewers", {})
        for name, viewer in viewers.items():
            if viewer is None:
                self.seen.add("null viewer")
        exports = viewers.get("exports") or {}
        if "truncated" in exports:
            self.seen.add("truncated boxes")
        tables = list(document.get("views", {}).values())
        if exports:
            tables.append(exports["functions"])
        imports = viewers.get("imports") or {}
        if imports:
            tables += [imports["dlls"], *imports["thunks"]]
        for table in tables:
            cut = table.get("truncated", {})
            if "rows" in cut:
                self.seen.add("truncated rows")
            if "cells" in cut:
                self.seen.add("truncated cells")
        for node in (viewers.get("resources") or {}).get("tree", []):
            if node["children"]:
                self.seen.add("resource leaf")

    def refuses(self, what, document):
        if self.validator.is_valid(document):
            self.fail(f"the schema accepts {what}")


def run_dump(cli, args, out_file):
    """The lines morvane-cli dump --json prints, also written to out_file."""
    run = subprocess.run([cli, "dump", "--json", *args], capture_output=True, check=False)
    if run.returncode not in (0, 1):
        raise SystemExit(f"validate_dump_json: {cli} dump --json {' '.join(args)} exited with "
                         f"{run.returncode}: {run.stderr.decode(errors='replace')}")
    out_file.write_bytes(run.stdout)
    return run.stdout.decode("utf-8").splitlines()


def mutations(rich):
    """Documents the schema must refuse, each made from the dump of rich.dll."""
    def changed(edit):
        document = copy.deepcopy(rich)
        edit(document)
        return document

    def rename(mapping, old, new):
        mapping[new] = mapping.pop(old)

    exports = ["viewers", "exports"]

    def at(document, path):
        for key in path:
            document = document[key]
        return document

    return [
        ("an export box keyed by its control id",
         changed(lambda d: rename(at(d, exports + ["boxes"]), "DirectoryOffset", "1014"))),
        ("a resource box keyed by its control id",
         changed(lambda d: rename(d["viewers"]["resources"]["tree"][0]["boxes"], "Foa", "1033"))),
        ("a cut box named by its control id",
         changed(lambda d: at(d, exports).update({"truncated": {"boxes": ["1018"]}}))),
        ("an export object without its NameText box",
         changed(lambda d: at(d, exports + ["boxes"]).pop("NameText"))),
        ("a dump without \"schema\"", changed(lambda d: d.pop("schema"))),
        ("schema 1", changed(lambda d: d.update({"schema": 1}))),
        ("schema 3, whose rows were arrays", changed(lambda d: d.update({"schema": 3}))),
        ("a member the shape does not have", changed(lambda d: d.update({"extra": 0}))),
        ("a TABLE with a key besides columns, rows and truncated",
         changed(lambda d: d["views"]["dos"].update({"title": "DOS"}))),
        ("a row without one of its table's keys",
         changed(lambda d: d["views"]["sections"]["rows"][0].pop("Characteristics"))),
        ("a row with a key its table does not have",
         changed(lambda d: rename(d["views"]["sections"]["rows"][0], "VirtualAddress", "Virtual Address"))),
        ("a row as an array of cells by position",
         changed(lambda d: d["views"]["sections"]["rows"].__setitem__(
             0, list(d["views"]["sections"]["rows"][0].values())))),
        ("a TABLE without keys", changed(lambda d: d["views"]["dos"].pop("keys"))),
        ("a TABLE whose keys are its titles",
         changed(lambda d: d["viewers"]["imports"]["dlls"].update(
             {"keys": d["viewers"]["imports"]["dlls"]["columns"]}))),
        ("a cut cell named by its column's place",
         changed(lambda d: d["viewers"]["exports"]["functions"].update({"truncated": {"cells": [[0, 3]]}}))),
        ("an empty truncated mark",
         changed(lambda d: d["views"]["dos"].update({"truncated": {}}))),
        ("a resource name item with children",
         changed(lambda d: d["viewers"]["resources"]["tree"][0]["children"][0]["children"].append(
             copy.deepcopy(d["viewers"]["resources"]["tree"][0]["children"][0])))),
        ("an error line without \"schema\"", {"path": "x.dll", "error": "打开PE文件失败"}),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="morvane-cli")
    parser.add_argument("--writer", required=True, help="write_dump_images")
    parser.add_argument("--schema", required=True, help="docs/dump.schema.json")
    parser.add_argument("--sample", required=True, help="samples/sample.dll")
    parser.add_argument("--work", required=True, help="a folder of the build tree for images and outputs")
    options = parser.parse_args()

    checker = Checker(options.schema)
    work = Path(options.work)
    shutil.rmtree(work, ignore_errors=True)
    images = work / "images"
    outputs = work / "json"
    outputs.mkdir(parents=True)
    subprocess.run([options.writer, str(images)], check=True)
    shutil.copy(options.sample, images / "sample.dll")
    files = sorted(p for p in images.rglob("*") if p.is_file())

    documents = {}
    for file in files:
        name = file.relative_to(images).as_posix()
        lines = run_dump(options.cli, [str(file)], outputs / (name.replace("/", "_") + ".jsonl"))
        if len(lines) != 1:
            checker.fail(f"{name}: {len(lines)} lines, not one")
            continue
        documents[name] = checker.check_line(name, lines[0])

    for views in ("exports", "dos,resources", "sections,tls,imports,relocations"):
        for name in ("sample.dll", "rich.dll"):
            lines = run_dump(options.cli, [str(images / name), "--view", views],
                             outputs / f"{name}.{views.replace(',', '-')}.jsonl")
            for line in lines:
                checker.check_line(f"{name} --view {views}", line)

    lines = run_dump(options.cli, [str(images)], outputs / "folder.jsonl")
    if len(lines) != len(files):
        checker.fail(f"the folder run printed {len(lines)} lines for {len(files)} files")
    for number, line in enumerate(lines, 1):
        checker.check_line(f"folder run, line {number}", line)

    wanted = {"error line", "null viewer", "truncated boxes", "truncated rows", "truncated cells",
              "resource leaf"}
    for shape in sorted(wanted - checker.seen):
        checker.fail(f"no output showed a {shape}: the images no longer cover it")

    rich = documents.get("rich.dll")
    if rich is None or "error" in rich:
        checker.fail("rich.dll did not dump")
    else:
        for what, document in mutations(rich):
            checker.refuses(what, document)

    if checker.failures:
        print(f"validate_dump_json: {len(checker.failures)} failures", file=sys.stderr)
        return 1
    print(f"validate_dump_json: {len(files)} files, {len(lines)} folder lines and the --view runs "
          f"match {options.schema}; the schema refuses the shapes it should")
    return 0


if __name__ == "__main__":
    sys.exit(main())
