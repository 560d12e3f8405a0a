#!/usr/bin/env python3
"""Writes sample.ico: one 16 x 16 image, 32 bits a pixel, a blue square with a white frame."""
import struct
import sys

SIZE = 16


def pixel(x, y):
    if x in (0, SIZE - 1) or y in (0, SIZE - 1):
        return (0xFF, 0xFF, 0xFF, 0xFF)  # B, G, R, A
    return (0xD6, 0x6F, 0x2F, 0xFF)


def main(path):
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up, as a DIB is stored
        rows.append(b"".join(bytes(pixel(x, y)) for x in range(SIZE)))
    xor_mask = b"".join(rows)
    and_mask = b"\x00" * (4 * SIZE)  # 16 bits a row, padded to 32: all opaque
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, len(xor_mask) + len(and_mask), 0, 0, 0, 0)
    image = header + xor_mask + and_mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "sample.ico")
