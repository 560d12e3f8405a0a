#!/usr/bin/env python3
"""Makes a corpus of real Authenticode-signed PE files and of copies whose signatures no longer hold.

  signed_corpus.py DIR

The files are Debian's signed boot images (PE32 and PE32+ EFI applications signed by Debian or
Microsoft): DIR/debs caches the packages (apt-get download; the i386 ones need the i386
architecture known to dpkg, which is added when missing), and DIR/real holds the signed files.
For each, two copies:
  DIR/changed/NAME  one byte of its first section's raw data changed: the image digest differs
                    from the signed one;
  DIR/forged/NAME   the same change, and the signed digest in the SpcIndirectDataContent replaced
                    by the changed image's digest (same length): the digests agree, but the
                    signature over them no longer verifies.
DIR/debian-ca.pem is the Debian Secure Boot CA certificate, which shim carries in its .vendor_cert
section, so that osslsigncode can check the chain of Debian's own signatures.

The Authenticode digest is computed here, independently of Morvane, in the PE/COFF documentation's
form (headers without CheckSum and the certificate table's entry, sections in file order, the rest of
the file without the certificate table). Exits 77 when the packages cannot be fetched.
"""

import hashlib
import shutil
import struct
import subprocess
import sys
from pathlib import Path

PACKAGES = ["shim-signed", "grub-efi-amd64-signed", "fwupd-amd64-signed"]
PACKAGES_I386 = ["shim-signed:i386", "grub-efi-ia32-signed:i386", "fwupd-i386-signed:i386"]
SKIP = 77
DIGESTS = {16: "md5", 20: "sha1", 32: "sha256", 48: "sha384", 64: "sha512"}


def run(*args):
    return subprocess.run(args, check=False, capture_output=True, text=True)


def fetch(debs):
    debs.mkdir(parents=True, exist_ok=True)
    if not any(debs.glob("*.deb")):
        if "i386" not in run("dpkg", "--print-foreign-architectures").stdout.split():
            run("dpkg", "--add-architecture", "i386")
            run("apt-get", "update", "-qq")
        got = subprocess.run(["apt-get", "download", *PACKAGES, *PACKAGES_I386], cwd=debs, check=False,
                             capture_output=True, text=True)
        if got.returncode != 0:
            run("apt-get", "update", "-qq")
            got = subprocess.run(["apt-get", "download", *PACKAGES, *PACKAGES_I386], cwd=debs,
                                 check=False, capture_output=True, text=True)
        if got.returncode != 0:
            print(f"signed_corpus: cannot fetch the signed packages: {got.stderr.strip()}", file=sys.stderr)
            sys.exit(SKIP)
    tree = debs / "tree"
    shutil.rmtree(tree, ignore_errors=True)
    for deb in sorted(debs.glob("*.deb")):
        subprocess.run(["dpkg-deb", "-x", str(deb), str(tree)], check=True)
    return sorted(tree.rglob("*.efi.signed"))


class Image:
    def __init__(self, data):
        self.data = bytearray(data)
        lfanew = struct.unpack_from("<I", data, 0x3C)[0]
        self.sections_count = struct.unpack_from("<H", data, lfanew + 6)[0]
        optional_size = struct.unpack_from("<H", data, lfanew + 20)[0]
        self.optional = lfanew + 24
        magic = struct.unpack_from("<H", data, self.optional)[0]
        directories = self.optional + (96 if magic == 0x10B else 112)
        self.checksum = self.optional + 64
        self.security_entry = directories + 4 * 8
        self.table_offset, self.table_size = struct.unpack_from("<II", data, self.security_entry)
        self.size_of_headers = struct.unpack_from("<I", data, self.optional + 60)[0]
        section_table = self.optional + optional_size
        self.sections = []
        for k in range(self.sections_count):
            header = section_table + 40 * k
            raw_size, raw_pointer = struct.unpack_from("<II", data, header + 16)
            if raw_size:
                self.sections.append((raw_pointer, raw_size))
        self.sections.sort()

    def digest(self, algorithm):
        d, h = self.data, hashlib.new(algorithm)
        h.update(d[:self.checksum])
        h.update(d[self.checksum + 4:self.security_entry])
        h.update(d[self.security_entry + 8:self.size_of_headers])
        end = self.size_of_headers
        for pointer, size in self.sections:
            h.update(d[pointer:pointer + size])
            end = max(end, pointer + size)
        table_end = self.table_offset + self.table_size if self.table_size else len(d)
        h.update(d[end:self.table_offset if self.table_size else len(d)])
        h.update(d[table_end:])
        return h.digest()

    def change_a_section_byte(self):
        pointer, size = self.sections[0]
        self.data[pointer + size // 2] ^= 0x01

    def signed_digests(self):
        """The DigestInfo digests in the certificate table: OCTET STRINGs of a digest's length that
        follow an algorithm identifier's NULL parameters (05 00 04 LEN)."""
        table = bytes(self.data[self.table_offset:self.table_offset + self.table_size])
        found, at = [], table.find(b"\x05\x00\x04")
        while at >= 0:
            length = table[at + 3]
            if length in DIGESTS:
                found.append((self.table_offset + at + 4, length))
            at = table.find(b"\x05\x00\x04", at + 1)
        return found


def forge(image):
    """Puts the changed image's digest in place of each signed digest that equals the original's."""
    original = Image(bytes(image.data))
    forged = 0
    for offset, length in image.signed_digests():
        algorithm = DIGESTS[length]
        if bytes(image.data[offset:offset + length]) != original.digest(algorithm):
            continue
        changed = Image(bytes(image.data))
        changed.change_a_section_byte()
        image.data[offset:offset + length] = changed.digest(algorithm)
        forged += 1
    image.change_a_section_byte()
    return forged


def debian_ca(files, out):
    shim = next((f for f in files if f.name == "shimx64.efi.signed"), None)
    if shim is None:
        return
    section = out.with_suffix(".vendor_cert")
    subprocess.run(["objcopy", "-O", "binary", "--only-section=.vendor_cert", str(shim), str(section)],
                   check=True)
    blob = section.read_bytes()
    size, _, offset, _ = struct.unpack_from("<4I", blob, 0)
    der = out.with_suffix(".der")
    der.write_bytes(blob[offset:offset + size])
    subprocess.run(["openssl", "x509", "-inform", "DER", "-in", str(der), "-out", str(out)], check=True)
    section.unlink()
    der.unlink()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = Path(sys.argv[1])
    files = fetch(root / "debs")
    if not files:
        print("signed_corpus: the packages hold no signed files", file=sys.stderr)
        sys.exit(SKIP)
    for kind in ("real", "changed", "forged"):
        shutil.rmtree(root / kind, ignore_errors=True)
        (root / kind).mkdir(parents=True)
    debian_ca(files, root / "debian-ca.pem")
    for f in files:
        data = f.read_bytes()
        (root / "real" / f.name).write_bytes(data)
        changed = Image(data)
        changed.change_a_section_byte()
        (root / "changed" / f.name).write_bytes(changed.data)
        forged = Image(data)
        if forge(forged) == 0:
            sys.exit(f"signed_corpus: {f.name}: no signed digest equals the image's digest")
        (root / "forged" / f.name).write_bytes(forged.data)
    print(f"signed_corpus: {len(files)} signed files in {root}/real, changed and forged copies beside them")


if __name__ == "__main__":
    main()
