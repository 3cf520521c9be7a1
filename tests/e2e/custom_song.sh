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
python3 - "$work/beat.wav" <<'PY'
import math, random, struct, sys, wave
rate, bpm, seconds = 44100, 128, 60
random.seed(3)
period = 60.0 / bpm * rate
out = bytearray()
for i in range(int(seconds * rate)):
    t = i % period
    kick = math.sin(2 * math.pi * 60 * t / rate) * math.exp(-t / 2500) * 0.8 if t < 8000 else 0
    hat = (random.random() * 2 - 1) * 0.15 * math.exp(-((i + period / 2) % period) / 600)
    s = int(max(-1, min(1, kick + hat + (random.random() * 2 - 1) * 0.01)) * 32000)
    out += struct.pack('<hh', s, s)
w = wave.open(sys.argv[1], 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate); w.writeframes(bytes(out)); w.close()
PY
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
