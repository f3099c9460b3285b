#!/usr/bin/env python3
"""Draws the program's icon (a chip with a lightning bolt) and writes it as a .ico file with
13 images: 48, 32, 24 and 16 pixels in 16 and in 256 colours, and 256, 48, 32, 24 and 16
pixels in 32-bit colour, the 256-pixel one stored as PNG.

Standard library only. The output is the same for every run, so that builds are repeatable.

The bench window's icon (--bench) is the same chip in green, so that the two programs are told
apart on the taskbar.

Usage: make_app_icon.py [--bench] OUTPUT.ico
"""

import struct
import sys
import zlib

# (size, bits per pixel) in the order of the icon's directory.
IMAGES = [(48, 4), (32, 4), (24, 4), (16, 4),
          (48, 8), (32, 8), (24, 8), (16, 8),
          (256, 32), (48, 32), (32, 32), (24, 32), (16, 32)]

BODY = (43, 58, 85)
BODY_EDGE = (88, 110, 150)
PIN = (196, 198, 206)
BOLT = (255, 210, 31)
BOLT_EDGE = (200, 120, 0)
MARK = (150, 165, 190)

BODY_MIN, BODY_MAX, BODY_RADIUS, EDGE_WIDTH = 0.20, 0.80, 0.07, 0.035
PIN_CENTRES = (0.32, 0.50, 0.68)
PIN_HALF_WIDTH, PIN_REACH = 0.04, 0.08
BOLT_POLYGON = [(0.58, 0.25), (0.35, 0.54), (0.48, 0.54), (0.41, 0.77),
                (0.66, 0.45), (0.53, 0.45), (0.62, 0.25)]
BOLT_EDGE_WIDTH = 0.022
MARK_CENTRE, MARK_RADIUS = (0.30, 0.30), 0.035


def inside_rounded_square(x, y, low, high, radius):
    if x < low or x > high or y < low or y > high:
        return False
    cx = min(max(x, low + radius), high - radius)
    cy = min(max(y, low + radius), high - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def distance_to_polygon_edge(x, y, points):
    best = float("inf")
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        best = min(best, ((x - px) ** 2 + (y - py) ** 2) ** 0.5)
    return best


def on_pin(x, y):
    for along, across in ((x, y), (y, x)):
        if BODY_MIN - PIN_REACH <= along <= BODY_MAX + PIN_REACH:
            if along < BODY_MIN or along > BODY_MAX:
                if any(abs(across - c) <= PIN_HALF_WIDTH for c in PIN_CENTRES):
                    return True
    return False


def colour_at(x, y):
    """The picture at a point of the unit square (y downwards): RGB or None (transparent)."""
    if inside_rounded_square(x, y, BODY_MIN, BODY_MAX, BODY_RADIUS):
        if inside_polygon(x, y, BOLT_POLYGON):
            if distance_to_polygon_edge(x, y, BOLT_POLYGON) < BOLT_EDGE_WIDTH:
                return BOLT_EDGE
            return BOLT
        if (x - MARK_CENTRE[0]) ** 2 + (y - MARK_CENTRE[1]) ** 2 <= MARK_RADIUS ** 2:
            return MARK
        inner = inside_rounded_square(x, y, BODY_MIN + EDGE_WIDTH, BODY_MAX - EDGE_WIDTH,
                                      BODY_RADIUS - EDGE_WIDTH)
        return BODY if inner else BODY_EDGE
    if on_pin(x, y):
        return PIN
    return None


def render(size):
    """Rows of (r, g, b, a) pixels, top row first, with edges smoothed by supersampling."""
    samples = 2 if size > 64 else 4
    step = 1.0 / (size * samples)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(samples):
                y = (py * samples + sy + 0.5) * step
                for sx in range(samples):
                    colour = colour_at((px * samples + sx + 0.5) * step, y)
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        covered += 1
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / (samples * samples))
                row.append((round(r / covered), round(g / covered), round(b / covered), alpha))
        rows.append(row)
    return rows


VGA_PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
               (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
               (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def palette_256():
    cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    greys = [(v, v, v) for v in range(8, 248, 10)]
    palette = VGA_PALETTE + cube + greys
    assert len(palette) == 256
    return palette


def nearest(palette, colour, cache):
    if colour not in cache:
        cache[colour] = min(range(len(palette)), key=lambda i: sum(
            (palette[i][k] - colour[k]) ** 2 for k in range(3)))
    return cache[colour]


def opaque(pixel):
    return pixel[3] >= 128


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def and_mask(rows):
    data = b""
    for row in reversed(rows):
        bits = bytearray((len(row) + 7) // 8)
        for x, pixel in enumerate(row):
            if not opaque(pixel):
                bits[x // 8] |= 0x80 >> (x % 8)
        data += padded(bytes(bits))
    return data


def bitmap_header(size, bits, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, image_bytes, 0, 0, 0, 0)


def indexed_image(rows, bits):
    palette = VGA_PALETTE if bits == 4 else palette_256()
    cache = {}
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    pixels = b""
    for row in reversed(rows):
        indices = [nearest(palette, p[:3], cache) if opaque(p) else 0 for p in row]
        if bits == 4:
            packed = bytes((indices[i] << 4) | (indices[i + 1] if i + 1 < len(indices) else 0)
                           for i in range(0, len(indices), 2))
        else:
            packed = bytes(indices)
        pixels += padded(packed)
    mask = and_mask(rows)
    return bitmap_header(len(rows), bits, len(pixels) + len(mask)) + colours + pixels + mask


def true_colour_image(rows):
    pixels = b"".join(struct.pack("<BBBB", b, g, r, a)
                      for row in reversed(rows) for r, g, b, a in row)
    mask = and_mask(rows)
    return bitmap_header(len(rows), 32, len(pixels) + len(mask)) + pixels + mask


def png_image(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def icon_file():
    pictures = {}
    images = []
    for size, bits in IMAGES:
        rows = pictures.setdefault(size, render(size))
        if bits == 32:
            images.append(png_image(rows) if size == 256 else true_colour_image(rows))
        else:
            images.append(indexed_image(rows, bits))
    offset = 6 + 16 * len(IMAGES)
    directory = struct.pack("<HHH", 0, 1, len(IMAGES))
    for (size, bits), data in zip(IMAGES, images):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bits == 4 else 0, 0,
                                 1, bits, len(data), offset)
        offset += len(data)
    return directory + b"".join(images)


BENCH_BODY = (28, 88, 58)
BENCH_BODY_EDGE = (72, 150, 104)


def main():
    global BODY, BODY_EDGE
    arguments = sys.argv[1:]
    if arguments[:1] == ["--bench"]:
        BODY, BODY_EDGE = BENCH_BODY, BENCH_BODY_EDGE
        arguments = arguments[1:]
    if len(arguments) != 1:
        sys.exit("usage: make_app_icon.py [--bench] OUTPUT.ico")
    with open(arguments[0], "wb") as output:
        output.write(icon_file())


if __name__ == "__main__":
    main()
