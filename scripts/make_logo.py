#!/usr/bin/env python3
"""Draws the adapter logo, resources/logo.bmp: 114 x 78 pixels, 8 bits per pixel, 256-colour palette.

A white "K" sends three orange signal arcs to the right over a blue gradient, with "KESTIN ISDN" in a
small pixel font underneath. Shapes are sampled 4 x 4 times per pixel, and the colours are reduced to
256 by median cut, so the same script always writes the same file:
    python3 scripts/make_logo.py [output.bmp]
"""
import math
import struct
import sys

WIDTH, HEIGHT, SUBSAMPLES = 114, 78, 4
TOP, BOTTOM = (11, 38, 84), (30, 94, 166)
WHITE, ORANGE = (255, 255, 255), (255, 153, 28)

FONT = {  # 5 x 7 glyphs, one string per row
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "S": [".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "I": [".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "D": ["XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."],
    " ": ["....."] * 7,
}
CAPTION, CAPTION_Y = "KESTIN ISDN", 63


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def caption_pixel(x, y):
    left = (WIDTH - (len(CAPTION) * 6 - 1)) // 2
    column, row = int(x) - left, int(y) - CAPTION_Y
    if column < 0 or not 0 <= row < 7 or column >= len(CAPTION) * 6:
        return False
    glyph, offset = CAPTION[column // 6], column % 6
    return offset < 5 and FONT[glyph][row][offset] == "X"


def colour_at(x, y):
    """The colour of the picture at the sub-pixel point (x, y)."""
    t = y / HEIGHT
    colour = tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))
    # The letter K: a stem and two strokes; the emblem sits a little right of the left edge.
    x -= 4
    if 16 <= x <= 24 and 8 <= y <= 52:
        colour = WHITE
    if segment_distance(x, y, 24, 31, 44, 9) <= 4.2 or segment_distance(x, y, 27, 28, 45, 51) <= 4.2:
        colour = WHITE
    # The signal: a dot and three arcs opening to the right.
    cx, cy = 54, 30
    r, angle = math.hypot(x - cx, y - cy), math.atan2(y - cy, x - cx)
    if r <= 3.6:
        colour = ORANGE
    if abs(angle) <= math.radians(50) and any(abs(r - radius) <= 2.2 for radius in (13, 24, 35)):
        colour = ORANGE
    x += 4
    if 58 <= y <= 59.5 and 10 <= x <= WIDTH - 10:
        colour = ORANGE
    if caption_pixel(x, y):
        colour = WHITE
    return colour


def render():
    pixels = []
    for py in range(HEIGHT):
        for px in range(WIDTH):
            total = [0, 0, 0]
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    sample = colour_at(px + (sx + 0.5) / SUBSAMPLES, py + (sy + 0.5) / SUBSAMPLES)
                    for i in range(3):
                        total[i] += sample[i]
            pixels.append(tuple(round(c / SUBSAMPLES ** 2) for c in total))
    return pixels


def median_cut(colours, count):
    """Splits the colour set along its widest channel until there are `count` boxes; returns their means."""
    boxes = [sorted(set(colours))]
    while len(boxes) < count:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: max(max(c[i] for c in b) - min(c[i] for c in b) for i in range(3)))
        channel = max(range(3), key=lambda i: max(c[i] for c in box) - min(c[i] for c in box))
        box.sort(key=lambda c: (c[channel], c))
        boxes.remove(box)
        boxes += [box[: len(box) // 2], box[len(box) // 2:]]
    palette = sorted(tuple(round(sum(c[i] for c in b) / len(b)) for i in range(3)) for b in boxes)
    return palette + [(0, 0, 0)] * (count - len(palette))


def write_bmp(path, pixels, palette):
    index = {}
    for colour in set(pixels):
        index[colour] = min(range(len(palette)),
                            key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))
    stride = (WIDTH + 3) & ~3
    rows = b""
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = bytes(index[pixels[y * WIDTH + x]] for x in range(WIDTH))
        rows += row + b"\0" * (stride - WIDTH)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    with open(path, "wb") as out:
        out.write(header + info + table + rows)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "resources/logo.bmp"
    pixels = render()
    write_bmp(path, pixels, median_cut(pixels, 256))


if __name__ == "__main__":
    main()
