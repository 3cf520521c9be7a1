#!/usr/bin/env bash
# A replay met the way a player meets it, on a virtual display through the
# window (xdotool): a data folder holding only the stored input delay and
# enough experience for level 2; the level list, level 2 on Normal, won by
# the built-in player (--keep-progress, so its run is named for the board);
# a name typed for the board, S and Return save the replay under the default
# name; Q back to the level list, where the board shows the score; the
# replay panel lists the saved replay, Play watches it in the window, and its
# score, kills and misses must equal the live run's. Then --replay on the
# saved file headless must give the same numbers. About six minutes (the
# song twice). Pictures: OUT_DIR/results.png, board.png, replays.png, watching.png.
# Usage: level_list_replay_check.sh BIN_DIR [OUT_DIR]
set -euo pipefail
bin=$(cd "${1:?usage: level_list_replay_check.sh BIN_DIR [OUT_DIR]}" && pwd)
out=${2:-$(mktemp -d)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null || { echo "level_list_replay_check: $tool is missing (see tools/packages.txt)"; exit 1; }
done
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

if [ "${REPLAY_CHECK_INSIDE:-}" != 1 ]; then
  export REPLAY_CHECK_INSIDE=1
  if ! timeout 900 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$bin" "$out"; then
    echo "level_list_replay_check: failed; the game said:"; tail -40 "$out/run.txt" 2>/dev/null; exit 1
  fi
  exit 0
fi

data=$out/data
rm -rf "$data"; mkdir -p "$data"
fail() { echo "level_list_replay_check: $*"; exit 1; }
wait_for_log() {  # text, seconds, [count]
  local want=${3:-1}
  for _ in $(seq 1 $(( $2 * 10 ))); do
    [ "$(grep -c -- "$1" "$out/run.txt" 2>/dev/null || true)" -ge "$want" ] && return 0
    sleep 0.1
  done
  fail "never saw '$1' ($want times)"
}
click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.4; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
shot() {  # F12 writes data/screenshot-*.png; kept as OUT/NAME.png
  local before after
  before=$(find "$data" -maxdepth 1 -name 'screenshot-*.png' | wc -l)
  key F12; sleep 1
  after=$(find "$data" -maxdepth 1 -name 'screenshot-*.png' | wc -l)
  [ "$after" -gt "$before" ] || fail "no picture for $1"
  cp "$(ls -t "$data"/screenshot-*.png | head -1)" "$out/$1.png"
}

# The store: the input delay (no timing check) and 120 experience (player level 3: level 2 open).
python3 - "$data/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)")
db.execute("INSERT INTO prefs VALUES('InputDelay', 1, 60.0)")
db.execute("INSERT INTO prefs VALUES('PLAYER_EXP', 0, 120)")
db.commit()
PY

SDL_AUDIODRIVER=dummy LANG=en_US.UTF-8 "$bin/beatbrawl" --data "$data" --autoplay --keep-progress --log \
  --results "$out/live.json" >"$out/run.txt" 2>&1 &
game=$!
trap 'kill $game 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --name Beatbrawl | head -n 1)
xdotool windowfocus "$wid" || true
sleep 2
key Return                      # main menu: Play -> the level list
wait_for_log "Level list at player level 3" 15
sleep 1.2
click 440 380                   # level 2
wait_for_log "Level chosen: copper_rain" 5
click 1208 574                  # Normal
click 1090 935                  # Play
wait_for_log "Playing copper_rain on Normal" 5
wait_for_log "Starting main timer" 60
# The built-in player fights to the song's end; then the name for the board.
for _ in $(seq 1 400); do [ -s "$out/live.json" ] && break; sleep 1; done
[ -s "$out/live.json" ] || fail "the run never ended"
sleep 4                         # the end banner, then the name dialog and the results
xdotool type --delay 120 "Robo"
key Return                      # the score goes to the board
sleep 1
key s                           # the replay's dialog, filled with the default name
key Return                      # saved
sleep 1
shot results
ls "$data/replays/"replay_*.xml >/dev/null 2>&1 || fail "no replay saved"
replay=$(ls "$data/replays/"replay_*.xml | head -1)
cp "$out/live.json" "$out/live_kept.json"
key q                           # back to the level list, level 2 chosen again
wait_for_log "Level list at player level" 15 2
sleep 1.5
shot board
click 600 945                   # Replays
wait_for_log "Replays of copper_rain: 1" 5
sleep 0.5
click 1330 318                  # the one entry
sleep 0.5
shot replays
click 1670 810                  # the panel's Play
wait_for_log "Watching the replay" 5
rm -f "$out/live.json"
wait_for_log "Starting main timer" 60 2
sleep 25
shot watching
for _ in $(seq 1 400); do [ -s "$out/live.json" ] && break; sleep 1; done
[ -s "$out/live.json" ] || fail "the replay never ended"
mv "$out/live.json" "$out/watched_window.json"
sleep 4
key q
wait_for_log "Level list at player level" 15 3
kill -TERM $game; wait $game || true
trap - EXIT

"$bin/beatbrawl" --data "$data" --replay "$replay" --headless --results "$out/watched_headless.json" \
  >"$out/watch.txt" 2>&1 || fail "--replay failed: $(tail -3 "$out/watch.txt")"
python3 - "$out/live_kept.json" "$out/watched_window.json" "$out/watched_headless.json" "$data/prefs.db" <<'PY'
import json, sqlite3, sys
live, window, headless = (json.load(open(p)) for p in sys.argv[1:4])
keys = ["victory", "score", "kills", "misses", "beatsPlayed", "damageTaken", "maxCombo"]
for name, r in (("live", live), ("watched in the list", window), ("watched headless", headless)):
    print(f"{name:20}", {k: r.get(k) for k in keys})
table = sqlite3.connect(sys.argv[4]).execute("select value from prefs where key = 'local_copper_rain'").fetchone()
print("board table:", table[0] if table else None)
ok = live.get("victory") is True
ok &= all(live.get(k) == r.get(k) for r in (window, headless) for k in ("score", "kills", "misses"))
ok &= table is not None and "Robo" in table[0] and str(live.get("score")) in table[0]
print("same score, kills and misses, and the score on the board:", ok)
sys.exit(0 if ok else 1)
PY
echo "level_list_replay_check: passed"
