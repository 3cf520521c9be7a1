#!/usr/bin/env python3
"""Summarises a --clock-report file: tick minus heard, per beat, in ms, over the
whole run and once more without the second after each hitch."""
import json
import sys

FRAME_MS = 1000.0 / 60.0

name, path = sys.argv[1], sys.argv[2]
rows = []
with open(path) as f:
    for line in f:
        line = line.strip()
        if line:
            rows.append(json.loads(line))
heard = [r for r in rows if r.get("heard") is not None]
if not heard:
    print(f"{name}: {len(rows)} ticks, none with a heard time")
    sys.exit(1)


def offset(r):
    return (r["tick"] - r["heard"]) * 1000.0


def summary(label, chosen):
    offsets = sorted(offset(r) for r in chosen)
    worst = max(chosen, key=lambda r: abs(offset(r)))
    within = sum(1 for o in offsets if abs(o) <= FRAME_MS)

    def pct(q):
        return offsets[min(len(offsets) - 1, int(q * len(offsets)))]

    print(f"{name}, {label}: {len(chosen)} ticks with a heard time; tick - heard ms: median {pct(0.5):.1f}, "
          f"1% {pct(0.01):.1f}, 99% {pct(0.99):.1f}, worst {offset(worst):.1f} (beat {worst['beat']}); "
          f"{within} within one 60 fps frame")


print(f"{name}: {len(rows)} ticks, {len(rows) - len(heard)} without a heard time")
summary("whole run", heard)
# A hitch shows as ticks bunched after a gap, or as one tick that comes a
# tenth of a second or more later than the beat's period says (a stall within
# one beat): leave out the second that follows each.
steps = sorted(b["tick"] - a["tick"] for a, b in zip(rows, rows[1:]) if b["beat"] == a["beat"] + 1)
period = steps[len(steps) // 2] if steps else 0.0
hitches = [b["tick"] for a, b in zip(rows, rows[1:]) if b["beat"] == a["beat"] + 1 and
           (b["tick"] - a["tick"] < 0.03 or b["tick"] - a["tick"] > period + 0.1)]
settled = [r for r in heard if not any(-0.05 <= r["tick"] - h < 1.0 for h in hitches)]
if settled:
    summary(f"after each hitch ({len(hitches)} hitches seen, the second after each left out)", settled)
