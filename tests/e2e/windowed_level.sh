#!/usr/bin/env bash
# Level 1 in a real window on a virtual display, played by the built-in
# player: 20 seconds into the song it saves a screenshot and quits. The
# picture must show the fight (many colours, no single colour covering it).
# The display is larger than 1920 x 1080, so the run draws into a reduced back
# buffer stretched over the whole window, as a run from the menus does.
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
if ! SDL_AUDIODRIVER=dummy timeout 300 xvfb-run -a -s "-screen 0 2560x1440x24" \
    "$bin/beatbrawl" --level 1 --autoplay --screenshot --log --data "$work" >"$work/run.txt" 2>&1; then
  echo "windowed_level: the run failed"; cat "$work/run.txt"; exit 1
fi
shot="$work/mid_fight.png"
[ -f "$shot" ] || { echo "windowed_level: no screenshot"; cat "$work/run.txt"; exit 1; }
cp "$shot" "$bin/e2e-mid-fight.png"
python3 "$(dirname "$0")/screenshot_stats.py" "$shot" windowed_level 100 0.7
grep -q "Starting main timer" "$work/run.txt" || { echo "windowed_level: the run never started"; exit 1; }
grep -q "Rendering at 1921 x 1080" "$work/run.txt" || { echo "windowed_level: the back buffer was not reduced"; exit 1; }
python3 - "$shot" <<'PY' || { echo "windowed_level: the picture is not the window's size"; exit 1; }
import struct, sys
width, height = struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24])
sys.exit(0 if (width, height) == (2560, 1440) else 1)
PY
