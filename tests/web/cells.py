#!/usr/bin/env python3
"""Compares screens of a page, as headless Chromium shows them, with
ansilove's pictures of the same display files, cell by cell.

    cells.py [--cell-width=W] PAGE.png PICTURE.png [PICTURE.png ...]

PAGE.png is Chromium's screenshot of the page; each PICTURE.png is
ansilove's picture of one display file, in the order the page shows them.
For each of the 80x25 cells the two pictures must agree on the cell's
background colour and on whether it holds ink. With --cell-width the
screenshot's cells must also be W pixels wide (to within 0.02): 1ch of
the font the page should be shown in.

Where the cells are:
- In the screenshot, each screen is framed by a border of its own colour
  (#3c3c3c, no VGA colour): the frames are found as the runs of rows that
  hold a long line of that colour, and the inside of each is cut into
  80 columns and 25 rows of equal size (a cell is 1ch of the browser's
  font wide, which need not be a whole number of pixels).
- In ansilove's picture a cell is 8x16 pixels from the top left corner;
  rows below the picture's end (ansilove stops at the last row drawn) are
  blank cells on black.

What a cell holds: the pixels of its inside (in the screenshot less a
margin of 1 pixel at the sides and 2 at top and bottom, where a glyph of a
neighbour may reach) are read as a glyph of one VGA colour on another: the
two colours the pixels lie between (a smoothed edge is a mix of both), the
background the one that covers more of the cell. The cell holds ink when
at least 3 pixels are nearer the ink's colour than the background's. A
cell whose ink covers 30% or more in either picture (a half block, a middle
shade, a glyph bolder in one font) agrees with a cell of the same two
colours, whichever covers more.
"""
import struct
import sys
import zlib

VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]
NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "grey", "dark grey", "light blue",
         "light green", "light cyan", "light red", "pink", "yellow", "white"]
FRAME = (0x3C, 0x3C, 0x3C)
ROWS, COLS = 25, 80


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB(A) or a paletted PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if interlace or (colour in (2, 6) and depth != 8) or colour not in (2, 3, 6):
        sys.exit(f"{path}: a PNG of a kind this reader does not take")
    channels = {2: 3, 6: 4, 3: 1}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if colour == 3:
            per = 8 // depth
            pixels = [palette[(line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1)]
                      for x in range(width)]
        else:
            pixels = [tuple(line[x * channels:x * channels + 3]) for x in range(width)]
        rows.append(pixels)
    return width, height, rows


NEAREST = {}


def nearest(pixel):
    if pixel not in NEAREST:
        NEAREST[pixel] = min(range(16), key=lambda i: sum((p - q) ** 2 for p, q in zip(pixel, VGA[i])))
    return NEAREST[pixel]


ALONG = {}


def along(pixel, a, b):
    """Where `pixel` lies between VGA colours a (0) and b (1), and how far off that line it is."""
    key = pixel, a, b
    if key not in ALONG:
        d = [q - p for p, q in zip(VGA[a], VGA[b])]
        t = sum((x - p) * e for x, p, e in zip(pixel, VGA[a], d)) / sum(e * e for e in d)
        t = min(1.0, max(0.0, t))
        ALONG[key] = t, sum((x - p - t * e) ** 2 for x, p, e in zip(pixel, VGA[a], d))
    return ALONG[key]


def look(pixels):
    """(background, ink colour or None, coverage): the cell's pixels read as
    a glyph of one VGA colour on another, a smoothed edge being a mix of the
    two; coverage is the share of the cell the ink takes, at most a half."""
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    if len(counts) == 1:
        return nearest(pixels[0]), None, 0.0
    nearby = {}
    for p, n in counts.items():
        nearby[nearest(p)] = nearby.get(nearest(p), 0) + n
    # One end is one of the two commonest colours; the other whichever
    # colour the pixels lie between it and best.
    best = None
    for a in sorted(nearby, key=lambda i: -nearby[i])[:2]:
        for b in range(16):
            if b == a:
                continue
            error = sum(along(p, a, b)[1] * n for p, n in counts.items())
            if best is None or error < best[0]:
                best = (error, a, b)
    _, a, b = best
    coverage = sum(along(p, a, b)[0] * n for p, n in counts.items()) / len(pixels)
    inked = sum(n for p, n in counts.items() if along(p, a, b)[0] > 0.5)
    if coverage > 0.5:
        a, b, coverage, inked = b, a, 1 - coverage, len(pixels) - inked
    if inked < 3:
        return a, None, coverage
    return a, b, coverage


# A cell whose ink takes less than this has a background of its own; above
# it (a half block, a middle shade, a bold glyph in one font and not the
# other) it is compared by its two colours alone.
CLEAR = 0.3


def reading(cell, clear):
    background, ink, coverage = cell
    if clear or ink is None:
        return frozenset((background,)), ink is not None
    return frozenset((background, ink)), True


def clear(cell):
    return cell[2] < CLEAR


def frames(width, rows):
    """The insides of the framed screens, top to bottom: (left, top, right, bottom), right and bottom past the end."""
    lines = []  # (y, first x, last x) of rows with a long run of the frame's colour
    for y, row in enumerate(rows):
        run, best = 0, None
        for x, p in enumerate(row):
            run = run + 1 if p == FRAME else 0
            if run >= 600 and (best is None or best[1] == x - 1):
                best = (x - run + 1, x)
        if best:
            lines.append((y, best[0], best[1]))
    groups = []
    for y, left, right in lines:
        if groups and groups[-1][-1][0] == y - 1:
            groups[-1].append((y, left, right))
        else:
            groups.append([(y, left, right)])
    if len(groups) % 2:
        sys.exit("the screenshot holds a frame's top without its bottom (is the window tall enough?)")
    found = []
    for top, bottom in zip(groups[0::2], groups[1::2]):
        left, right = top[0][1], top[0][2]
        border = len(top)
        found.append((left + border, top[-1][0] + 1, right + 1 - border, bottom[0][0]))
    return found


def page_cells(rows, frame):
    left, top, right, bottom = frame
    w, h = (right - left) / COLS, (bottom - top) / ROWS
    cells = {}
    for r in range(ROWS):
        for c in range(COLS):
            x0, x1 = int(left + c * w + 1.5), int(left + (c + 1) * w - 1.5)
            y0, y1 = int(top + r * h + 2.5), int(top + (r + 1) * h - 2.5)
            cells[r, c] = look([rows[y][x] for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)])
    return cells


def picture_cells(height, rows):
    cells = {}
    for r in range(ROWS):
        for c in range(COLS):
            if (r + 1) * 16 > height:
                cells[r, c] = (0, None, 0.0)
            else:
                cells[r, c] = look([rows[y][x] for y in range(r * 16, r * 16 + 16) for x in range(c * 8, c * 8 + 8)])
    return cells


def shown(read):
    colours, ink = read
    return " and ".join(NAMES[i] for i in sorted(colours)) + (", ink" if ink else ", no ink")


def main():
    args = sys.argv[1:]
    cell_width = None
    if args and args[0].startswith("--cell-width="):
        cell_width = float(args.pop(0).split("=", 1)[1])
    if len(args) < 2:
        sys.exit(__doc__)
    page = args[0]
    width, height, rows = read_png(page)
    screens = frames(width, rows)
    pictures = args[1:]
    if len(screens) < len(pictures):
        sys.exit(f"{page}: {len(screens)} framed screens, {len(pictures)} pictures to compare them with")
    failed = 0
    for frame, picture in zip(screens, pictures):
        pw, ph, prow = read_png(picture)
        if pw != COLS * 8:
            sys.exit(f"{picture}: {pw} pixels wide, not 80 cells of 8")
        mine, theirs = page_cells(rows, frame), picture_cells(ph, prow)
        bad = []
        for r in range(ROWS):
            for c in range(COLS):
                both = clear(mine[r, c]) and clear(theirs[r, c])
                a, b = reading(mine[r, c], both), reading(theirs[r, c], both)
                if a != b:
                    bad.append((r, c, a, b))
        cell_w = (frame[2] - frame[0]) / COLS
        print(f"{picture}: the screen at {frame[0]},{frame[1]} ({cell_w:.2f}x{(frame[3] - frame[1]) / ROWS:.2f} "
              f"pixels a cell): {ROWS * COLS - len(bad)} of {ROWS * COLS} cells agree")
        for r, c, a, b in bad[:40]:
            print(f"  row {r + 1}, column {c + 1}: the page {shown(a)}; ansilove {shown(b)}")
        failed += len(bad)
        if cell_width is not None and abs(cell_w - cell_width) > 0.02:
            print(f"  the cells are {cell_w:.3f} pixels wide, not {cell_width}: the page is not in its font")
            failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
