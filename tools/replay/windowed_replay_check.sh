#!/usr/bin/env bash
# Level 2 in a real window on a virtual display, won by the built-in player;
# at the results the keys go in through X (xdotool): S opens the replay's
# dialog, Return saves it under the default name, F12 takes a picture, Q
# quits. The saved replay is then watched headless, and its numbers are set
# beside the windowed run's. Takes the song's length (about 2.5 minutes).
# Usage: windowed_replay_check.sh BIN_DIR [OUT_DIR]
set -euo pipefail
bin=${1:?usage: windowed_replay_check.sh BIN_DIR [OUT_DIR]}
out=${2:-$(mktemp -d)}
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "windowed_replay_check: $tool is missing"; exit 1; }
done
mkdir -p "$out/data"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$game" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
SDL_AUDIODRIVER=dummy "$bin/beatbrawl" --level 2 --autoplay --data "$out/data" --results "$out/live.json" \
  >"$out/run.txt" 2>&1 &
game=$!
for _ in $(seq 1 400); do
  grep -q "Showing the leaderboard" "$out/run.txt" 2>/dev/null && break
  sleep 1
done
grep -q "Showing the leaderboard" "$out/run.txt" || { cat "$out/run.txt"; echo "no results screen"; exit 1; }
window=$(xdotool search --sync --onlyvisible --name "" | tail -1)
press() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key --clearmodifiers "$1"; sleep 1.5; }
sleep 2
press s
press F12
press Return
press F12
press q
wait "$game" || true
ls "$out/data/replays/" || { echo "no replay saved"; exit 1; }
replay=$(ls "$out/data/replays/"*.xml | head -1)
"$bin/beatbrawl" --data "$out/data" --replay "$replay" --headless --results "$out/watched.json" >"$out/watch.txt" 2>&1
python3 - "$out/live.json" "$out/watched.json" <<'PY'
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
keys = ["victory", "score", "kills", "misses", "beatsPlayed", "damageTaken", "maxCombo"]
print("windowed", {k: a.get(k) for k in keys})
print("watched ", {k: b.get(k) for k in keys})
same = all(a.get(k) == b.get(k) for k in ["score", "kills", "misses"])
print("same score, kills and misses:", same)
sys.exit(0 if same else 1)
PY
