#!/usr/bin/env python3
"""Summarises a --clock-report file: tick minus heard, per beat, in ms."""
import json
import sys

name, path = sys.argv[1], sys.argv[2]
rows = []
with open(path) as f:
    for line in f:
        line = line.strip()
        if line:
            rows.append(json.loads(line))
pairs = [(r["beat"], (r["tick"] - r["heard"]) * 1000.0) for r in rows if r.get("heard") is not None]
if not pairs:
    print(f"{name}: {len(rows)} ticks, none with a heard time")
    sys.exit(1)
offsets = sorted(o for _, o in pairs)
within = sum(1 for o in offsets if abs(o) <= 1000.0 / 60.0)
worst = max(pairs, key=lambda p: abs(p[1]))


def pct(q):
    return offsets[min(len(offsets) - 1, int(q * len(offsets)))]


print(f"{name}: {len(rows)} ticks, {len(pairs)} with a heard time; tick - heard ms: "
      f"median {pct(0.5):.1f}, 1% {pct(0.01):.1f}, 99% {pct(0.99):.1f}, worst {worst[1]:.1f} (beat {worst[0]}); "
      f"{within} within one 60 fps frame")
