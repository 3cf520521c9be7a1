#!/usr/bin/env bash
# A new player's first start on a virtual display, driven through the window
# with keys and clicks (xdotool): an empty data folder starts at the timing
# check; taps on Space store InputDelay, Return goes to the flash and on to the
# main menu; the settings take the music volume to 0 and Apply stores it; the
# level list shows level 2 locked; level 1 starts on Hard with the built-in
# player; the run is paused and M comes back to the level list with level 1
# chosen again. A second start at the main menu, with the music stored at 0,
# must be silent (SDL's disk audio driver writes what the sound card would play).
# With --win the run is played to its end (about three minutes) and must be a victory.
# Usage: front_end.sh BIN_DIR [--win]   (pictures are kept in BIN_DIR/e2e-front-end-*.png)
set -euo pipefail
bin=${1:?usage: front_end.sh BIN_DIR [--win]}
mode=${2:-}
for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null || { echo "front_end: $tool is missing (see tools/packages.txt)"; exit 1; }
done
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

if [ "${FRONT_END_INSIDE:-}" != 1 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export FRONT_END_INSIDE=1 FRONT_END_WORK="$work"
  if ! timeout 600 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$bin" "$mode"; then
    echo "front_end: failed; the game said:"; cat "$work/run.txt" 2>/dev/null | tail -40; exit 1
  fi
  exit 0
fi

work=$FRONT_END_WORK
fail() { echo "front_end: $*"; exit 1; }
wait_for_log() {  # text, seconds
  for _ in $(seq 1 $(( $2 * 10 ))); do grep -q -- "$1" "$work/run.txt" 2>/dev/null && return 0; sleep 0.1; done
  fail "never saw '$1'"
}
click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.3; }
key() { xdotool key "$@"; sleep 0.2; }
prefs() { python3 - "$work/prefs.db" "$1" <<'PY'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("select value from prefs where key = ?", (sys.argv[2],)).fetchone()
print("" if row is None else row[0])
PY
}

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/first.raw" LANG=en_US.UTF-8 \
  "$bin/beatbrawl" --data "$work" --autoplay --log >"$work/run.txt" 2>&1 &
game=$!
trap 'kill $game 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --name Beatbrawl | head -n 1)
xdotool windowfocus "$wid" || true
wait_for_log "Firs calibration!" 10
sleep 1
for _ in $(seq 1 9); do xdotool key space; sleep 0.48; done
sleep 1.2
key Return            # the taps are counted: on to the flash
key Right             # the picture 5 ms later
key Return            # the main menu
[ -n "$(prefs InputDelay)" ] || fail "InputDelay was not stored"
[ "$(prefs VisualOffset)" = 5.0 ] || [ "$(prefs VisualOffset)" = 5 ] || fail "VisualOffset is '$(prefs VisualOffset)'"
sleep 0.8
click 960 692         # Settings
sleep 0.8
click 482 220         # the music slider's left end, then Left to its end
for _ in $(seq 1 12); do key Left; done
click 680 945         # Apply
[ "$(prefs MusicVolume)" = 0.0 ] || [ "$(prefs MusicVolume)" = 0 ] || fail "MusicVolume is '$(prefs MusicVolume)'"
click 270 945         # Back
sleep 0.8
key Return            # Play: the level list
wait_for_log "Level list at player level 1: open lantern_steps; locked copper_rain (level 3)" 10
sleep 0.5
xdotool key F12; sleep 0.5
click 1444 574        # Hard
click 1090 935        # Play
wait_for_log "Playing lantern_steps on Hard" 5
wait_for_log "Starting main timer" 60
if [ "$mode" = --win ]; then
  # The built-in player fights to the end of the song; the next level's key is written on a victory.
  for _ in $(seq 1 300); do [ "$(prefs copper_rain)" = true ] && break; sleep 1; done
  [ "$(prefs copper_rain)" = true ] || fail "no victory: copper_rain was not unlocked"
  sleep 4
  key Escape          # leaves the name field of the score table, when it is up
else
  sleep 3
  key Escape          # pause
fi
key q           # back to the menus
wait_for_log "Level list at player level" 10
sleep 1
chosen=$(grep -c "Level chosen: lantern_steps" "$work/run.txt")
[ "$chosen" -ge 2 ] || fail "the level list did not choose lantern_steps again after the run"
xdotool key F12; sleep 0.5
kill -TERM $game; wait $game || true
trap - EXIT
shots=("$work"/screenshot-*.png)
[ ${#shots[@]} -ge 2 ] || fail "no screenshots"
cp "${shots[0]}" "$bin/e2e-front-end-list.png"; cp "${shots[-1]}" "$bin/e2e-front-end-back.png"
python3 - "$work/first.raw" <<'PY' || fail "the first start played no sound at all"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if any(data) else 1)
PY

# A second start with the music stored at 0: the menu is silent.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/second.raw" "$bin/beatbrawl" --data "$work" >"$work/run2.txt" 2>&1 &
game=$!
xdotool search --sync --name Beatbrawl >/dev/null
sleep 3
kill -TERM $game; wait $game || true
python3 - "$work/second.raw" <<'PY' || fail "the menu music plays although it is stored at 0"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if len(data) > 10000 and not any(data) else 1)
PY
echo "front_end: passed"
