#!/usr/bin/env bash
# A player's own song from the command line: a 128 bpm MP3 made here with
# lame, decoded and analysed in full with progress shown, its tempo found,
# and the custom run on it won by the built-in player without a window.
# Usage: custom_song.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: custom_song.sh BIN_DIR}
for tool in lame python3; do
  command -v "$tool" >/dev/null || { echo "custom_song: $tool is missing (see tools/packages.txt)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "custom_song: $*"; exit 1; }

# One minute of a kick on every beat and a hat between, over faint noise.
python3 "$(dirname "$0")/beat_track.py" "$work/beat.wav" 60 128 3
lame --quiet -b 128 "$work/beat.wav" "$work/beat.mp3"

"$bin/beatbrawl" --data "$work/data" --song "$work/beat.mp3" --difficulty normal --headless --autoplay \
  --results "$work/run.json" --seed 4 >"$work/out.txt" 2>"$work/log.txt" || { cat "$work/log.txt"; fail "the run failed"; }
grep -q "Analysing the song: 100%" "$work/log.txt" || fail "no progress shown"
grep -Eq "Avg BPM: 12[789]" "$work/log.txt" || { grep "Avg BPM" "$work/log.txt"; fail "the tempo was not found"; }
grep -q '"victory": true' "$work/run.json" || { cat "$work/run.json"; fail "autoplay lost the custom run"; }
grep -q '"kills": 0,' "$work/run.json" && fail "no kills"

# A file that is not an MP3: a reason and a failure status.
echo "not a song" >"$work/bad.mp3"
if "$bin/beatbrawl" --data "$work/data2" --song "$work/bad.mp3" --headless --autoplay >"$work/bad.txt" 2>&1; then
  fail "a broken song was accepted"
fi
grep -q "Cannot read" "$work/bad.txt" || { cat "$work/bad.txt"; fail "a broken song gave no reason"; }
echo "custom_song: ok"
