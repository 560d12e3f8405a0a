#!/usr/bin/env python3
"""Compares what `morvane-cli dump --json --view certificates` says of Authenticode signatures with
osslsigncode (Debian's package), on the real signed files and on their changed and forged copies
that signed_corpus.py makes:

  compare_with_osslsigncode.py --cli build/default/src/cli/morvane-cli CORPUS

For each file osslsigncode verifies (with the Debian Secure Boot CA of the corpus as its trust
anchor, so that its verdict turns on the signature alone), the signed digest and the image digest
that both print must be equal, and Morvane's verdict must be the good one exactly when osslsigncode
prints "Signature verification: ok". osslsigncode refuses files with two certificate entries (the
shim files); there Morvane's verdicts are checked alone: good on the real file, bad on both copies.
Beside that, every forged copy must get a verdict other than its original's. Exits 1 on any
difference and prints each.
"""

import argparse
import json
import re
import subprocess
import sys
from pathlib import Path

GOOD = "consistent, chain not checked"  # the verdict's JSON value when digest and signature hold


def osslsigncode(path, ca):
    """(current digest, calculated digest, verified) of the primary signature, or None when
    osslsigncode cannot read the file's signature."""
    out = subprocess.run(["osslsigncode", "verify", "-CAfile", str(ca), "-in", str(path)],
                         capture_output=True, text=True, check=False)
    text = out.stdout + out.stderr
    current = re.search(r"^Current message digest\s*:\s*([0-9A-F]+)", text, re.M)
    calculated = re.search(r"^Calculated message digest\s*:\s*([0-9A-F]+)", text, re.M)
    if not current or not calculated:
        return None
    verified = re.search(r"^Signature verification: ok", text, re.M) is not None
    return current.group(1), calculated.group(1), verified


def morvane(cli, path):
    """The signature rows, each an object keyed by its columns' keys."""
    out = subprocess.run([cli, "dump", "--json", "--no-limit", "--view", "certificates", str(path)],
                         capture_output=True, text=True, check=True)
    return json.loads(out.stdout)["viewers"]["certificates"]["signatures"]["rows"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("corpus", type=Path)
    args = parser.parse_args()
    ca = args.corpus / "debian-ca.pem"
    failures, checked = [], 0
    verdicts = {}
    for kind in ("real", "changed", "forged"):
        for path in sorted((args.corpus / kind).iterdir()):
            rows = [r for r in morvane(args.cli, path) if r.get("SignedDigest")]
            if not rows:
                failures.append(f"{kind}/{path.name}: Morvane shows no signature")
                continue
            primary = rows[0]
            verdicts[(kind, path.name)] = [r["Verdict"] for r in rows]
            reference = osslsigncode(path, ca)
            if reference is None:
                # Two certificate entries: osslsigncode refuses the file; Morvane alone.
                expected = kind == "real"
                if all(r["Verdict"] == GOOD for r in rows) != expected:
                    failures.append(f"{kind}/{path.name}: verdicts {verdicts[(kind, path.name)]}")
                checked += 1
                continue
            current, calculated, verified = reference
            if primary["SignedDigest"].upper() != current:
                failures.append(f"{kind}/{path.name}: signed digest {primary['SignedDigest']} against {current}")
            if primary["ImageDigest"].upper() != calculated:
                failures.append(f"{kind}/{path.name}: image digest {primary['ImageDigest']} against {calculated}")
            if (primary["Verdict"] == GOOD) != verified:
                failures.append(f"{kind}/{path.name}: verdict {primary['Verdict']}, osslsigncode "
                                f"{'ok' if verified else 'failed'}")
            checked += 1
    for (kind, name), verdict in verdicts.items():
        if kind == "forged" and verdict == verdicts.get(("real", name)):
            failures.append(f"forged/{name}: the same verdicts as the original, {verdict}")
    for failure in failures:
        print("DIFFERS:", failure)
    print(f"compare_with_osslsigncode: {checked} files checked, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
