#!/usr/bin/env bash
# A player with only a gamepad, on a virtual display: the game's own virtual
# pad (--virtual-gamepad, fed button names through a named pipe) goes through
# SDL's game-controller events like a plugged-in pad. From an empty data
# folder: the timing check (taps on A, Start, the flash moved with the d-pad,
# Start), the main menu's Play, the level list's Play, the run paused with
# Start, B back to the level list with the level chosen again, the d-pad over
# to its Back and A: the main menu. No key or click is sent.
# Usage: gamepad_menus.sh BIN_DIR   (pictures are kept in BIN_DIR/e2e-gamepad-*.png)
set -euo pipefail
bin=${1:?usage: gamepad_menus.sh BIN_DIR}
for tool in xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "gamepad_menus: $tool is missing (see tools/packages.txt)"; exit 1; }
done
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

if [ "${GAMEPAD_INSIDE:-}" != 1 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export GAMEPAD_INSIDE=1 GAMEPAD_WORK="$work"
  if ! timeout 300 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$bin"; then
    echo "gamepad_menus: failed; the game said:"; tail -40 "$work/run.txt" 2>/dev/null; exit 1
  fi
  exit 0
fi

work=$GAMEPAD_WORK
fail() { echo "gamepad_menus: $*"; exit 1; }
wait_for_log() {  # text, seconds[, how many times]
  for _ in $(seq 1 $(( $2 * 10 ))); do
    [ "$(grep -c -- "$1" "$work/run.txt" 2>/dev/null)" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  fail "never saw '$1'${3:+ $3 times}"
}
prefs() { python3 - "$work/prefs.db" "$1" <<'PY'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("select value from prefs where key = ?", (sys.argv[2],)).fetchone()
print("" if row is None else row[0])
PY
}

mkfifo "$work/pad"
SDL_AUDIODRIVER=dummy LANG=en_US.UTF-8 \
  "$bin/beatbrawl" --data "$work" --autoplay --log --virtual-gamepad "$work/pad" >"$work/run.txt" 2>&1 &
game=$!
trap 'kill $game 2>/dev/null || true' EXIT
exec 3>"$work/pad"   # opens once the game reads the pipe
press() { echo "$1" >&3; sleep "${2:-0.4}"; }
wait_for_log "Gamepad connected" 10
wait_for_log "Firs calibration!" 10
sleep 1
for _ in $(seq 1 9); do press A 0.48; done
sleep 1.2
press Start           # the taps are counted: on to the flash
press DPadRight       # the picture 5 ms later
press Start           # the main menu
[ -n "$(prefs InputDelay)" ] || fail "InputDelay was not stored"
[ "$(prefs VisualOffset)" = 5.0 ] || [ "$(prefs VisualOffset)" = 5 ] || fail "VisualOffset is '$(prefs VisualOffset)'"
sleep 0.8
press A               # Play: the level list
wait_for_log "Level list at player level 1" 10
sleep 1.2             # a second click within a second of the list's start is not taken
press A               # Play the chosen level
wait_for_log "Playing lantern_steps on Normal" 5
wait_for_log "Starting main timer" 60
sleep 3
press Start           # pause
press B               # back to the menus
wait_for_log "Level list at player level" 10 2
chosen=$(grep -c "Level chosen: lantern_steps" "$work/run.txt")
[ "$chosen" -ge 2 ] || fail "the level list did not choose lantern_steps again after the run"
sleep 1.2
press DPadLeft        # the focus from Play over Replays
press DPadLeft        # to Back
press A               # the main menu
wait_for_log "Scene LevelSelection loaded" 5 2
kill -TERM $game; wait $game || true
trap - EXIT
grep -q "Virtual gamepad: no button" "$work/run.txt" && fail "a button name was not known"
echo "gamepad_menus: passed"
