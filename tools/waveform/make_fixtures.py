#!/usr/bin/env python3
"""Writes the waveform pictures the waveform tests compare with, pixel for pixel.

The bars are drawn here from the drawing rule itself, in single precision as the
game computes them, so a fault in the game's drawing shows as a difference:
bars of ceil(W / N) - 5 coloured and 4 free columns, every (count // N)-th
magnitude (every one when there are fewer than N), height fraction 0.1 below
the range and f * 0.9 + 0.1 (f at most 1) otherwise, rows counted from the
bottom with the top row left free, half = ceil(h * H) // 2 rows either side of
row H // 2, and nothing drawn past the right edge.

Run from anywhere: python3 tools/waveform/make_fixtures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "tests", "fixtures", "waveform")
COLOR = (242, 191, 64, 255)


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def magnitudes(count):
    # The same values the tests give the game: -3 .. 13 over a range of 0 .. 10.
    return [float((i % 17) - 3) for i in range(count)]


def draw(values, top, bottom, width, height, bars):
    rows = [[(0, 0, 0, 0)] * width for _ in range(height)]  # rows[r]: r counted from the bottom
    bar_width = math.ceil(f32(float(width) / float(bars))) - 5
    step = max(len(values) // bars, 1)
    x0 = 0
    for index in range(0, len(values), step):
        if x0 >= width:
            break
        span = f32(top - bottom)
        diff = f32(values[index] - bottom)
        if span == 0:
            f = math.nan if diff == 0 else math.copysign(math.inf, diff)
        else:
            f = f32(diff / span)
        if math.isnan(f):
            f = 0.0
        h = 0.1 if f < 0 else f32(f32(f32(min(f, 1.0)) * f32(0.9)) + f32(0.1))
        if f < 0:
            h = f32(0.1)
        half = math.ceil(f32(h * float(height))) // 2
        for j in range(x0, min(x0 + bar_width + 3, width - 1) + 1):
            for r in range(0, height - 1):
                on = j < x0 + bar_width and height // 2 - half <= r <= height // 2 + half
                rows[r][j] = COLOR if on else (0, 0, 0, 0)
        x0 += bar_width + 4
    return rows


def write_png(path, rows, width, height):
    raw = bytearray()
    for r in reversed(range(height)):  # the file's first row is the top one
        raw.append(0)
        for pixel in rows[r]:
            raw.extend(pixel)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


CASES = {
    # name: (frames, width, height, bars, top, bottom)
    "bars_1000_frames": (1000, 1000, 101, 100, 10.0, 0.0),
    "bars_1050_frames": (1050, 1000, 101, 100, 10.0, 0.0),
    "fewer_frames_than_bars": (7, 200, 41, 20, 10.0, 0.0),
    "bars_past_the_width": (39, 200, 41, 20, 10.0, 0.0),
    "flat_song": (30, 100, 21, 10, -3.0, -3.0),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, (frames, width, height, bars, top, bottom) in CASES.items():
        rows = draw(magnitudes(frames), top, bottom, width, height, bars)
        write_png(os.path.join(OUT, name + ".png"), rows, width, height)
        print("wrote", name)
