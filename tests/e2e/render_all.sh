#!/usr/bin/env bash
# beatbrawl-render --all writes every built-in song and sound as a WAV file,
# and a broken script fails with its file and line.
set -euo pipefail
bin="$1/beatbrawl-render"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$bin" --all "$out" --resources "$BEATBRAWL_RESOURCES" > "$out/log.txt"
songs=$(ls "$BEATBRAWL_RESOURCES"/songs/*.song | wc -l)
[ "$(ls "$out"/songs/*.wav | wc -l)" -eq "$songs" ] || { echo "expected $songs songs"; ls "$out/songs"; exit 1; }
for name in default_custom_track menu_theme; do
  [ -s "$out/songs/$name.wav" ] || { echo "missing $name.wav"; exit 1; }
done
for set in miss hurt equip disc_impact attack_strike attack_sword attack_disc attack_scythe; do
  for i in 1 2 3 4 5; do
    [ -s "$out/sounds/${set}_$i.wav" ] || { echo "missing ${set}_$i.wav"; exit 1; }
  done
done
for name in menu_click metronome; do [ -s "$out/sounds/$name.wav" ] || { echo "missing $name.wav"; exit 1; }; done
head -c 4 "$out/songs/neon_alley.wav" | grep -q RIFF

# One song to a chosen file, with its sections.
"$bin" "$BEATBRAWL_RESOURCES/songs/menu_theme.song" -o "$out/menu.wav" --sections | grep -q "beats    0..  32"
[ -s "$out/menu.wav" ]

# A broken script: non-zero exit and the file:line of the fault.
printf 'bpm 120\nlength 4 beats\nsection s beat 2 bars 1\n' > "$out/bad.song"
if "$bin" "$out/bad.song" -o "$out/bad.wav" 2> "$out/err.txt"; then echo "bad script rendered"; exit 1; fi
grep -q "bad.song:3: section 's' starts at beat 2" "$out/err.txt" || { cat "$out/err.txt"; exit 1; }
echo ok
