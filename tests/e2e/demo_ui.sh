#!/usr/bin/env bash
# The presentation demo on a virtual display: it takes its own screenshot (as
# F12 does) and quits; the picture must have the window's size and show real
# content. Without a display the game must say so and fail.
# Usage: demo_ui.sh BIN_DIR   (the picture is kept as BIN_DIR/e2e-demo-ui.png)
set -euo pipefail
bin=${1:?usage: demo_ui.sh BIN_DIR}
for tool in xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "demo_ui: $tool is missing (see tools/packages.txt)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# No display: a clear message pointing to --headless, and a failure status.
if env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
    "$bin/beatbrawl" --demo-ui --data "$work" >"$work/nodisplay.txt" 2>&1; then
  echo "demo_ui: started without a display"; cat "$work/nodisplay.txt"; exit 1
fi
grep -q -- "--headless" "$work/nodisplay.txt" || { echo "demo_ui: no hint about --headless"; cat "$work/nodisplay.txt"; exit 1; }

# In a sanitizer build the system's X11, D-Bus and OpenGL libraries keep a few
# allocations to the end of the process; leaks of our own code are the unit
# tests' business (they run the SDL backend too), so leak checking is off here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
if ! SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$bin/beatbrawl" --demo-ui --screenshot --data "$work" >"$work/run.txt" 2>&1; then
  echo "demo_ui: the demo failed"; cat "$work/run.txt"; exit 1
fi
shot=$(find "$work" -maxdepth 1 -name 'screenshot-*.png' | head -n 1)
[ -n "$shot" ] || { echo "demo_ui: no screenshot in the data folder"; cat "$work/run.txt"; exit 1; }
cp "$shot" "$bin/e2e-demo-ui.png"

python3 - "$shot" 1280 720 <<'PY'
import struct, sys, zlib

path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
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
if (w, h) != (want_w, want_h):
    sys.exit(f"demo_ui: screenshot is {w}x{h}, the window is {want_w}x{want_h}")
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
bright = 0
for y in range(0, h, 2):
    r = rows[y]
    for x in range(0, w, 2):
        px = r[x * bpp:x * bpp + 3]
        counts[px] = counts.get(px, 0) + 1
        bright += sum(px) > 600
total = sum(counts.values())
top = max(counts.values()) / total
print(f"demo_ui: {w}x{h}, {len(counts)} colours, the commonest covers {top:.0%}, {bright} bright samples")
if len(counts) < 200 or top > 0.8 or bright < 500:
    sys.exit("demo_ui: the screenshot looks blank")
PY
echo "demo_ui: ok"
