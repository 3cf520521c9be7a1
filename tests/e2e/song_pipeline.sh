#!/usr/bin/env bash
# A player's songs of every kind through beatbrawl-analyze and a headless
# --song run: a 10 s song (no beat: refused with the reason), 8 kHz and
# 22.05 kHz songs (the tempo of the 44.1 kHz one), a file cut 2,000 bytes
# short (played, with a warning of what is missing), a file the player may not
# read, and an analysis cache that is a pipe. Each one answers within seconds.
# Usage: song_pipeline.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: song_pipeline.sh BIN_DIR}
for tool in sox lame; do
  command -v "$tool" >/dev/null || { echo "song_pipeline: $tool is missing (see tools/packages.txt)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "song_pipeline: $*"; exit 1; }
export BEATBRAWL_DATA="$work/data"

# 120 bpm: a kick on every beat and a hat between, 20 s.
sox -n -r 44100 -c 1 "$work/kick.wav" synth 0.12 sine 60 fade h 0 0.12 0.11 pad 0 0.38
sox -n -r 44100 -c 1 "$work/hat.wav" synth 0.03 whitenoise vol 0.3 fade 0 0.03 0.028 pad 0.25 0.22
sox -m "$work/kick.wav" "$work/hat.wav" -c 2 "$work/beat.wav"
sox "$work/beat.wav" "$work/song.wav" repeat 39
sox "$work/song.wav" "$work/ten.wav" trim 0 10
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
lame --quiet -b 128 "$work/ten.wav" "$work/ten.mp3"
lame --quiet --resample 8 -b 32 "$work/song.wav" "$work/song8k.mp3"
lame --quiet --resample 22.05 -b 64 "$work/song.wav" "$work/song22k.mp3"
head -c $(( $(stat -c %s "$work/song.mp3") - 2000 )) "$work/song.mp3" > "$work/cut.mp3"

# analyze FILE: runs the tool (10 s at most), leaves its output in $work/out and $work/err.
analyze() {
  set +e
  timeout 10 "$bin/beatbrawl-analyze" "$@" > "$work/out" 2> "$work/err"
  code=$?
  set -e
  [ "$code" -ne 124 ] || fail "beatbrawl-analyze $*: still running after 10 s"
}
# play FILE: a headless autoplay run on the song (30 s at most), log in $work/log.
play() {
  set +e
  timeout 30 "$bin/beatbrawl" --data "$work/data" --song "$1" --headless --autoplay --results "$work/run.json" \
    > /dev/null 2> "$work/log"
  code=$?
  set -e
  [ "$code" -ne 124 ] || fail "--song $1: still running after 30 s"
}

for song in song song8k song22k cut; do
  analyze "$work/$song.mp3"
  [ "$code" -eq 0 ] || fail "$song: analyze exit $code: $(cat "$work/err")"
  grep -Eq "^bpm: (119|12[01])" "$work/out" || fail "$song: $(grep '^bpm' "$work/out")"
  grep -q "^sampleRate: 44100" "$work/out" || fail "$song: not analysed at 44.1 kHz"
  rm -f "$work/run.json"
  play "$work/$song.mp3"
  [ "$code" -eq 0 ] || { cat "$work/log"; fail "$song: --song exit $code"; }
  grep -Eq "Avg BPM: (119|12[01])" "$work/log" || fail "$song: the run's tempo: $(grep 'Avg BPM' "$work/log")"
  grep -q '"songTime"' "$work/run.json" || fail "$song: no results"
done
analyze "$work/cut.mp3"
grep -Eq "warning: .*cut.mp3 ends 0\.[0-9]+ s short of the length its tag declares" "$work/err" ||
  fail "cut: no warning of the missing end: $(cat "$work/err")"

# No beat in 10 s: the tool says the game will not play it; the game refuses it with the reason.
analyze "$work/ten.mp3"
grep -q "no beat found in .*ten.mp3" "$work/err" || fail "ten: $(cat "$work/err")"
play "$work/ten.mp3"
[ "$code" -ne 0 ] || fail "ten: a song without beats was played"
grep -q "No beat found in .*ten.mp3 (10.0 s long)" "$work/log" || { cat "$work/log"; fail "ten: no reason"; }

# A file the player may not read (as another user when run as root, who reads anything).
cp "$work/song.mp3" "$work/locked.mp3"
chmod 000 "$work/locked.mp3"
as_player=()
[ "$(id -u)" -ne 0 ] || as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
set +e
BEATBRAWL_DATA="$work" "${as_player[@]}" "$bin/beatbrawl-analyze" "$work/locked.mp3" > /dev/null 2> "$work/err"
code=$?
set -e
[ "$code" -eq 2 ] || fail "locked: exit $code"
grep -q "Cannot open $work/locked.mp3: Permission denied" "$work/err" || fail "locked: $(cat "$work/err")"

# A cache that is a pipe: passed over, the song analysed afresh.
mkdir -p "$BEATBRAWL_DATA"
mkfifo "$BEATBRAWL_DATA/song.kvad"
analyze "$work/song.mp3" --cache
[ "$code" -eq 0 ] || fail "pipe cache: exit $code: $(cat "$work/err")"
grep -Eq "^bpm: (119|12[01])" "$work/out" || fail "pipe cache: $(grep '^bpm' "$work/out")"
echo "song_pipeline: ok"
