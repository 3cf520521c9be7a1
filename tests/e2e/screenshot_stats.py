#!/usr/bin/env python3
"""Decodes an 8-bit RGB(A) PNG screenshot without extra packages and checks that
it shows something. Usage:
  screenshot_stats.py FILE LABEL MIN_COLOURS MAX_TOP_SHARE [MIN_BRIGHT [WIDTH HEIGHT]]
Samples every other pixel of every other row; fails (exit 1) when the picture
has other dimensions than asked, too few colours, one colour covering more than
MAX_TOP_SHARE, or fewer than MIN_BRIGHT bright samples."""
import struct
import sys
import zlib


def decode(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, ctype = head[0], head[1], head[2], head[3]
    assert depth == 8 and ctype in (2, 6), f"unexpected PNG format {depth}/{ctype}"
    bpp = 3 if ctype == 2 else 4
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line)); prev = line
    return w, h, bpp, rows


def main():
    path, label = sys.argv[1], sys.argv[2]
    min_colours, max_top = int(sys.argv[3]), float(sys.argv[4])
    min_bright = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    want = (int(sys.argv[6]), int(sys.argv[7])) if len(sys.argv) > 7 else None
    w, h, bpp, rows = decode(path)
    if want and (w, h) != want:
        sys.exit(f"{label}: screenshot is {w}x{h}, the window is {want[0]}x{want[1]}")
    counts, bright = {}, 0
    for y in range(0, h, 2):
        r = rows[y]
        for x in range(0, w, 2):
            px = r[x * bpp:x * bpp + 3]
            counts[px] = counts.get(px, 0) + 1
            bright += sum(px) > 600
    top = max(counts.values()) / sum(counts.values())
    print(f"{label}: {w}x{h}, {len(counts)} colours, the commonest covers {top:.0%}, {bright} bright samples")
    if len(counts) < min_colours or top > max_top or bright < min_bright:
        sys.exit(f"{label}: the screenshot looks blank")


main()
