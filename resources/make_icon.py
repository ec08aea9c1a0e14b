#!/usr/bin/env python3
"""Draws the program's icon and writes it as mzws.ico (one 32 x 32 16-colour image, 766 bytes)
and mzws.png (the same picture for the desktop). Run from anywhere:
    python3 resources/make_icon.py
The pictures land beside this script."""

import os
import struct
import zlib

SIZE = 32
# The standard 16 colours, in their usual order (R, G, B).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, NAVY, TEAL, SILVER, GREY = 0, 1, 4, 6, 7, 8
RED, YELLOW, BLUE, AQUA, WHITE = 9, 11, 12, 14, 15
CLEAR = None


def draw():
    """The picture: an open book on a navy tile, an ink boat with a red sail on its waves."""
    px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def put(x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            px[y][x] = c

    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                put(x, y, c)

    # The tile, its corners rounded.
    rect(1, 1, 30, 30, NAVY)
    for x, y in [(1, 1), (2, 1), (1, 2), (30, 1), (29, 1), (30, 2),
                 (1, 30), (2, 30), (1, 29), (30, 30), (29, 30), (30, 29)]:
        put(x, y, CLEAR)
    # The open book: two pages that rise towards the outer edges, a grey spine.
    for x in range(4, 28):
        lift = abs(x - 15.5) // 4  # outer page edges sit higher
        top, bottom = int(5 - lift // 1), int(17 - lift // 2)
        for y in range(top, bottom + 1):
            put(x, y, WHITE)
        put(x, top - 1, BLACK)
        put(x, bottom + 1, BLACK)
    for y in range(4, 19):
        put(15, y, GREY)
        put(16, y, GREY)
    for x, y0 in [(3, 4), (28, 4)]:
        for y in range(y0, 17):
            put(x, y, BLACK)
    # Lines of text on both pages.
    for y in (7, 9, 11, 13):
        rect(6, y, 13, y, SILVER)
        rect(18, y, 25, y, SILVER)
    rect(6, 15, 10, 15, SILVER)
    rect(18, 15, 23, 15, SILVER)
    # The boat: a mast, a red sail, an ink-black hull.
    for y in range(18, 25):
        put(16, y, MAROON)
    for i, y in enumerate(range(19, 24)):
        rect(17, y, 17 + i, y, RED)
    rect(9, 24, 23, 24, BLACK)
    rect(10, 25, 22, 25, BLACK)
    rect(12, 26, 20, 26, BLACK)
    # Waves.
    for x in range(3, 29):
        if x % 4 in (0, 1):
            put(x, 27, AQUA)
        if x % 4 in (2, 3):
            put(x, 28, BLUE)
    put(24, 21, YELLOW)  # a star over the water
    return px


def ico(px):
    """A single-image icon file: header, directory entry, bitmap header, colours, bits, mask."""
    header = struct.pack("<HHH", 0, 1, 1)
    bitmap = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, 0, 0, 0, 0, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor, mask = b"", b""
    for y in reversed(range(SIZE)):  # bottom row first
        row = px[y]
        xor += bytes(((row[x] or 0) << 4) | (row[x + 1] or 0) for x in range(0, SIZE, 2))
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is CLEAR else 0)
        mask += bits.to_bytes(4, "big")
    image = bitmap + colours + xor + mask
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    data = header + entry + image
    assert len(data) == 766, len(data)
    return data


def png(px, scale=1):
    """The same picture as an RGBA PNG."""
    side = SIZE * scale
    raw = b""
    for y in range(side):
        raw += b"\0"
        for x in range(side):
            c = px[y // scale][x // scale]
            raw += bytes(PALETTE[c]) + b"\xff" if c is not CLEAR else b"\0\0\0\0"

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    px = draw()
    with open(os.path.join(here, "mzws.ico"), "wb") as f:
        f.write(ico(px))
    with open(os.path.join(here, "mzws.png"), "wb") as f:
        f.write(png(px))
    for row in px:
        print("".join("." if c is CLEAR else "0123456789abcdef"[c] for c in row))


if __name__ == "__main__":
    main()
