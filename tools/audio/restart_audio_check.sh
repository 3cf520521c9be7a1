#!/usr/bin/env bash
# Pause and restart heard as the sound card hears them: level 1 in a real
# window on a virtual display, SDL's disk audio driver writing what the game
# sends to the sound card. The run is paused S seconds into the song (40 by
# default), restarted with the restart key a second later, and quits three
# seconds after. The audio written after the restart must start with the
# song's first second as beatbrawl-render renders it.
# Usage: tools/audio/restart_audio_check.sh BIN_DIR [SECONDS]
# Takes about S + 10 seconds. Prints the figures; exit 1 when they fail.
set -euo pipefail
bin=${1:?usage: restart_audio_check.sh BIN_DIR [SECONDS]}
at=${2:-40}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
for tool in xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "restart_audio_check: $tool is missing (see tools/packages.txt)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
"$bin/beatbrawl-render" "$root/data/songs/lantern_steps.song" -o "$work/song.wav" >"$work/render.txt" 2>&1 \
  || { cat "$work/render.txt"; echo "restart_audio_check: the render failed"; exit 1; }
if ! SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sent.raw" timeout $((at + 120)) \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$bin/beatbrawl" --level 1 --restart-at "$at" --data "$work/data" >"$work/run.txt" 2>&1; then
  echo "restart_audio_check: the run failed"; tail -20 "$work/run.txt"; exit 1
fi
grep -q "Restarting the run" "$work/run.txt" || { echo "restart_audio_check: the run never restarted"; tail -20 "$work/run.txt"; exit 1; }
grep "Pausing at" "$work/run.txt" | sed 's/^/restart_audio_check: /'
python3 "$here/restart_audio_compare.py" "$work/sent.raw" "$work/song.wav" "$at"
