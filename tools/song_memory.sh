#!/usr/bin/env bash
# Peak memory of a one-hour song through beatbrawl-analyze and a headless
# --song run, under an address-space limit of 2.5 GB (the decoded hour is
# 1.27 GB of floats). Prints each run's time, peak resident size and its ratio
# to the decoded song (goal: at most 1.2).
# Usage: tools/song_memory.sh BIN_DIR [SONG.mp3]   (without a song, one is made: about a minute)
set -euo pipefail
bin=${1:?usage: song_memory.sh BIN_DIR [SONG.mp3]}
for tool in sox lame /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "song_memory: $tool is missing (see tools/packages.txt)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
song=${2:-}
if [ -z "$song" ]; then
  song="$work/hour.mp3"
  sox -n -r 44100 -c 1 "$work/kick.wav" synth 0.12 sine 60 fade h 0 0.12 0.11 pad 0 0.38
  sox -n -r 44100 -c 1 "$work/hat.wav" synth 0.03 whitenoise vol 0.3 fade 0 0.03 0.028 pad 0.25 0.22
  sox -m "$work/kick.wav" "$work/hat.wav" -c 2 "$work/beat.wav"
  sox "$work/beat.wav" "$work/minute.wav" repeat 119
  sox "$work/minute.wav" -t wav - repeat 59 2>/dev/null | lame --quiet -b 128 - "$song"
fi
limit_kb=$((2560 * 1024))

"$bin/beatbrawl-analyze" "$song" > "$work/probe.txt" 2>/dev/null || true
frames=$(sed -n 's/^totalFrames: //p' "$work/probe.txt")
channels=$(sed -n 's/^channels: //p' "$work/probe.txt")
[ -n "$frames" ] || { echo "song_memory: $song cannot be analysed"; exit 1; }
decoded_kb=$((frames * 1470 * channels * 4 / 1024))
printf 'song: %s, %d s, decoded %d MiB as floats; limit %d MiB\n' "$song" $((frames / 30)) $((decoded_kb / 1024)) \
  $((limit_kb / 1024))
printf '%-18s %5s %9s %12s %6s\n' run exit seconds "peak MiB" ratio
measure() {
  local name=$1
  shift
  set +e
  (ulimit -v "$limit_kb"; /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out" 2> "$work/err")
  local code=$?
  set -e
  read -r seconds peak < <(tail -1 "$work/time")
  printf '%-18s %5d %9s %12d %6.3f\n' "$name" "$code" "$seconds" $((peak / 1024)) \
    "$(awk -v p="$peak" -v d="$decoded_kb" 'BEGIN { print p / d }')"
  [ "$code" -eq 0 ] || sed 's/^/  /' "$work/err" | tail -3
}
measure beatbrawl-analyze "$bin/beatbrawl-analyze" "$song"
measure "--song --headless" "$bin/beatbrawl" --data "$work/data" --song "$song" --headless --autoplay \
  --results "$work/run.json"
