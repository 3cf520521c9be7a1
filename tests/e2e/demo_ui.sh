#!/usr/bin/env bash
# The presentation demo on a virtual display: it takes its own screenshot (as
# F12 does) and quits; the picture must have the window's size and show real
# content (the window fills the 1280 x 720 screen). Without a display the game
# must say so and fail.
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
if ! SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$bin/beatbrawl" --demo-ui --screenshot --data "$work" >"$work/run.txt" 2>&1; then
  echo "demo_ui: the demo failed"; cat "$work/run.txt"; exit 1
fi
shot=$(find "$work" -maxdepth 1 -name 'screenshot-*.png' | head -n 1)
[ -n "$shot" ] || { echo "demo_ui: no screenshot in the data folder"; cat "$work/run.txt"; exit 1; }
cp "$shot" "$bin/e2e-demo-ui.png"

python3 "$(dirname "$0")/screenshot_stats.py" "$shot" demo_ui 200 0.8 500 1280 720
echo "demo_ui: ok"
