#!/usr/bin/env bash
# Level 1 in a real window on a virtual display, played by the built-in
# player: 20 seconds into the song it saves a screenshot and quits. The
# picture must show the fight (many colours, no single colour covering it).
# Usage: windowed_level.sh BIN_DIR   (the picture is kept as BIN_DIR/e2e-mid-fight.png)
set -euo pipefail
bin=${1:?usage: windowed_level.sh BIN_DIR}
for tool in xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "windowed_level: $tool is missing (see tools/packages.txt)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# System libraries of X11 and OpenGL keep a few allocations to the end in sanitizer builds.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
if ! SDL_AUDIODRIVER=dummy timeout 300 xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$bin/beatbrawl" --level 1 --autoplay --screenshot --data "$work" >"$work/run.txt" 2>&1; then
  echo "windowed_level: the run failed"; cat "$work/run.txt"; exit 1
fi
shot="$work/mid_fight.png"
[ -f "$shot" ] || { echo "windowed_level: no screenshot"; cat "$work/run.txt"; exit 1; }
cp "$shot" "$bin/e2e-mid-fight.png"
python3 - "$shot" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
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
counts = {}
for y in range(0, h, 2):
    r = rows[y]
    for x in range(0, w, 2):
        px = r[x * bpp:x * bpp + 3]
        counts[px] = counts.get(px, 0) + 1
top = max(counts.values()) / sum(counts.values())
print(f"windowed_level: {w}x{h}, {len(counts)} colours, the commonest covers {top:.0%}")
if len(counts) < 100 or top > 0.7:
    sys.exit("windowed_level: the screenshot does not look like a fight")
PY
grep -q "Starting main timer" "$work/run.txt" || { echo "windowed_level: the run never started"; exit 1; }
