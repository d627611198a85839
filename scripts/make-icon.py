#!/usr/bin/env python3
"""Draws Wayloom's program icon, a route line on the page's dark green, and
writes it as a multi-size .ico (Python's standard library only).

    python3 scripts/make-icon.py [output, default launcher/wayloom.ico]

The result is committed beside the Windows resource script that embeds it;
run this again only to change the drawing. The output is the same on every
run, so a rerun without changes leaves the file as it is.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

# The page's colours: its header, its buttons and its header's light text.
DARK = (0x16, 0x3E, 0x30)
GREEN = (0x27, 0x69, 0x4E)
LIGHT = (0xD9, 0xEE, 0xE3)

# Small sizes as bitmaps, which every Windows shows; 256 as PNG, as Windows
# Vista and later expect for the large views.
SIZES = (16, 24, 32, 48, 256)
PNG_FROM = 256

# The route, in units of the icon's width: from a start dot at the lower left
# to an end marker at the upper right, with two bends.
ROUTE = [(0.24, 0.76), (0.42, 0.56), (0.58, 0.68), (0.76, 0.26)]


def segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def rounded_square_distance(px, py, size, radius):
    # Signed: negative inside. The square fills the icon less half a pixel.
    half = size / 2
    qx = abs(px - half) - (half - 0.5 - radius)
    qy = abs(py - half) - (half - 0.5 - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def coverage(distance):
    # A signed distance in pixels to an antialiased share of the pixel.
    return max(0.0, min(1.0, 0.5 - distance))


def over(below, colour, alpha):
    return tuple(b + (c - b) * alpha for b, c in zip(below, colour))


def draw(size):
    """Rows of (r, g, b, a) bytes, top row first."""
    stroke = max(1.6, size * 0.085)
    dot = max(1.6, size * 0.085)
    marker = max(2.6, size * 0.13)
    ring = max(1.0, size * 0.045)
    route = [(x * size, y * size) for x, y in ROUTE]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            shape = coverage(rounded_square_distance(px, py, size, size * 0.2))
            colour = DARK
            line = min(segment_distance(px, py, a, b) for a, b in zip(route, route[1:]))
            colour = over(colour, LIGHT, coverage(line - stroke / 2))
            start = math.hypot(px - route[0][0], py - route[0][1])
            colour = over(colour, LIGHT, coverage(start - dot))
            end = math.hypot(px - route[-1][0], py - route[-1][1])
            colour = over(colour, LIGHT, coverage(end - marker))
            colour = over(colour, GREEN, coverage(end - (marker - ring)))
            row.append(tuple(round(c) for c in colour) + (round(255 * shape),))
        rows.append(row)
    return rows


def bitmap_entry(rows):
    # A DIB as icons hold it: the header counts the colour rows and the AND
    # mask's rows together, rows run bottom up, BGRA, then a 1-bit mask.
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def png_entry(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    raw = b''.join(b'\x00' + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))


def icon(sizes):
    images = [png_entry(draw(s)) if s >= PNG_FROM else bitmap_entry(draw(s)) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        # 0 stands for 256 in the one-byte width and height.
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b''.join(images)


def main():
    root = Path(__file__).resolve().parent.parent
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else root / 'launcher' / 'wayloom.ico'
    target.write_bytes(icon(SIZES))
    print(f'{target}: {target.stat().st_size} bytes, sizes {", ".join(map(str, SIZES))}')


if __name__ == '__main__':
    main()
