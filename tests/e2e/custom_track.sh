#!/usr/bin/env bash
# A player's own song through the custom-track screen on a virtual display,
# driven with clicks (xdotool): the main menu's own-song entry opens the screen
# (the default track is analysed first), the song browser goes from the drive
# list to the music folder and picks the song, the waveform shows, the tempo
# button doubles and then halves the tempo, Play starts a run that the
# built-in player wins, Q comes back to the screen, and the saved-track panel
# lists the track; loading it again reads its analysis from the cache.
# Usage: custom_track.sh BIN_DIR [SONG ...]
#   Without songs it makes a 24 s song at 120 bpm with sox, as MP3 (lame), FLAC
#   and Ogg Vorbis (flac, oggenc), and plays all three. Each song is
#   played in a fresh data folder; pictures are kept as BIN_DIR/e2e-custom-N-*.png.
#   Given several songs (one song in several formats), each must also have the
#   first one's tempo and beats, every beat within a frame (beatbrawl-analyze).
#   In the sanitizer build (BB_SANITIZED=1) only the first song is played through
#   the screen; the formats are compared all the same.
set -euo pipefail
bin=${1:?usage: custom_track.sh BIN_DIR [SONG ...]}
shift
for tool in xvfb-run xdotool python3 sox lame flac oggenc; do
  command -v "$tool" >/dev/null || { echo "custom_track: $tool is missing (see tools/packages.txt)"; exit 1; }
done
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

if [ "${CUSTOM_TRACK_INSIDE:-}" != 1 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export CUSTOM_TRACK_INSIDE=1 CUSTOM_TRACK_WORK="$work"
  if ! timeout 800 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$bin" "$@"; then
    echo "custom_track: failed; the game said:"; tail -40 "$work"/run-*.txt 2>/dev/null; exit 1
  fi
  exit 0
fi

work=$CUSTOM_TRACK_WORK
songs=("$@")
if [ ${#songs[@]} -eq 0 ]; then
  # A kick on every beat at 120 bpm and a hat between, 24 seconds.
  sox -n -r 44100 -c 1 "$work/kick.wav" synth 0.12 sine 60 fade h 0 0.12 0.11 pad 0 0.38
  sox -n -r 44100 -c 1 "$work/hat.wav" synth 0.03 whitenoise vol 0.3 fade 0 0.03 0.028 pad 0.25 0.22
  sox -m "$work/kick.wav" "$work/hat.wav" -c 2 "$work/beat.wav"
  sox "$work/beat.wav" "$work/song.wav" repeat 47
  lame --quiet -b 128 "$work/song.wav" "$work/Beat Song.mp3"
  sox "$work/song.wav" -b 16 "$work/song16.wav"
  flac --silent -o "$work/Beat Song.flac" "$work/song16.wav"
  oggenc --quiet -o "$work/Beat Song.ogg" "$work/song16.wav"
  songs=("$work/Beat Song.mp3" "$work/Beat Song.flac" "$work/Beat Song.ogg")
fi

fail() { echo "custom_track: $*"; exit 1; }
log=""
wait_for_log() {  # text, seconds
  for _ in $(seq 1 $(( $2 * 10 ))); do grep -qF -- "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
  fail "never saw '$1'"
}
click() { xdotool mousemove "$1" "$2"; sleep 0.15; xdotool click 1; sleep 0.4; }
shot() {  # name: F12, then the screenshot it saved kept under that name (they are named by the second)
  touch "$work/marker"; sleep 1.1
  xdotool key F12
  local file=""
  for _ in $(seq 1 50); do
    file=$(find "$data" -maxdepth 1 -name 'screenshot-*.png' -newer "$work/marker" | head -n 1)
    [ -n "$file" ] && break; sleep 0.1
  done
  [ -n "$file" ] || fail "no screenshot for $1"
  sleep 0.3
  cp "$file" "$bin/e2e-custom-$n-$1.png"
}

# The sanitizer build plays the first song through the screen; every format's
# beats are still compared below. The optimised build plays them all.
played=("${songs[@]}")
[ "${BB_SANITIZED:-}" = 1 ] && played=("${songs[0]}")
n=0
for song in "${played[@]}"; do
  n=$((n + 1))
  name=$(basename "$song"); stem=${name%.*}
  data="$work/data-$n"; home="$work/home-$n"
  mkdir -p "$data" "$home/Music"
  cp "$song" "$home/Music/$name"
  # The timing check is done (the menu is open) and the music is quiet.
  python3 - "$data/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)")
for key in ("InputDelay", "VisualOffset", "MusicVolume"):
    db.execute("INSERT INTO prefs VALUES(?, 1, 0.0)", (key,))
db.commit()
PY
  log="$work/run-$n.txt"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_MUSIC_DIR="$home/Music" SDL_AUDIODRIVER=dummy LANG=en_US.UTF-8 \
    "$bin/beatbrawl" --data "$data" --autoplay --log --results "$work/result-$n.json" >"$log" 2>&1 &
  game=$!
  trap 'kill $game 2>/dev/null || true' EXIT
  wid=$(xdotool search --sync --name Beatbrawl | head -n 1)
  xdotool windowfocus "$wid" || true
  sleep 2
  click 960 364                 # the main menu's "Your own song"
  wait_for_log "Loading scene: MetaGameCustom" 5
  wait_for_log "Custom track ready: Default Custom Track 130bpm" 60
  click 630 945                 # Open a song: the browser at the drive list
  wait_for_log "Browsing the drives" 5
  sleep 0.5
  shot browser
  click 400 473                 # the third drive: the music folder
  wait_for_log "Browsing $home/Music: 0 folders, 1 song files" 5
  sleep 0.5
  shot folder
  click 1300 353                # the song
  wait_for_log "Song file chosen: $home/Music/$name" 5
  wait_for_log "Analysed $stem" 60
  wait_for_log "Custom track ready: $stem" 10
  analysed=$(grep -F "Custom track ready: $stem at" "$log" | tail -n 1 | sed 's/.* at \([0-9.]*\) bpm/\1/')
  sleep 0.5
  shot waveform
  [ -f "$data/custom_tracks/${stem// /_}.xml" ] || fail "no description was stored for $stem"
  [ -f "$data/custom_tracks/${stem// /_}.png" ] || fail "no waveform picture was stored for $stem"
  click 760 264                 # make x2
  wait_for_log "Tempo now" 5
  click 760 264                 # make :2, back to the analysed tempo
  halved=$(grep -F "Tempo now" "$log" | tail -n 1 | sed 's/.*Tempo now \([0-9.]*\) bpm.*/\1/')
  python3 -c "import sys; a, h = float(sys.argv[1]), float(sys.argv[2]); sys.exit(0 if abs(a - h) < 1e-3 and 100 < a < 140 else 1)" \
    "$analysed" "$halved" || fail "the tempo is $halved after x2 and :2; the analysis gave $analysed (120 wanted)"
  sleep 0.3
  shot tempo
  click 232 698                 # Relax: the built-in player fights in real time beside other tests
  click 1570 935                # Play
  wait_for_log "Playing the custom track $stem at $analysed bpm on Relax" 5
  wait_for_log "Starting main timer" 60
  sleep 2
  shot run
  for _ in $(seq 1 120); do [ -s "$work/result-$n.json" ] && break; sleep 1; done
  [ -s "$work/result-$n.json" ] || fail "the run of $stem never ended"
  python3 - "$work/result-$n.json" <<'PY' || { cat "$work/result-$n.json"; fail "the built-in player did not win $stem, or the report misses what happened in the run"; }
import json, sys
run = json.load(open(sys.argv[1]))
print("custom_track: run of %s: victory %s, score %s, kills %s, misses %s, damage taken %s" % (
    sys.argv[1].rsplit("/", 1)[-1], run["victory"], run["score"], run["kills"], run["misses"], run["damageTaken"]))
# A run in a window reports what happened in it as a headless one does.
sounds = run["counts"]["soundsStarted"]
print("custom_track: frames %s, strike sounds %s, presses on the beat %s" % (
    run["frames"], sounds.get("strike", 0), run["timing"]["onBeat"]))
sys.exit(0 if run["victory"] and run["frames"] > 0 and sounds.get("strike", 0) > 0 and run["timing"]["onBeat"] > 0 else 1)
PY
  sleep 4
  xdotool key Escape; sleep 0.3   # leaves the end screen's name field, when it is up
  xdotool key q                 # back to the menus: the custom-track screen
  wait_for_log "Custom track shown: $stem at $analysed bpm" 10
  sleep 1
  click 1030 945                # Saved tracks
  sleep 0.5
  shot saved
  click 1450 278                # the track
  click 1670 810                # Load
  wait_for_log "The analysis of $stem was read from the cache" 30
  [ "$(grep -c "Analysed $stem" "$log")" -eq 1 ] || fail "$stem was analysed again"
  sleep 0.5
  shot again
  kill -TERM $game; wait $game || true
  trap - EXIT
  echo "custom_track: $name analysed at $analysed bpm, won, found again from the cache"
done
if [ ${#songs[@]} -gt 1 ]; then
  for song in "${songs[@]}"; do "$bin/beatbrawl-analyze" "$song" --json >"$work/beats-$(basename "$song").json"; done
  python3 - "$work" "${songs[@]}" <<'PY' || fail "the formats of the song do not give the same beats"
import json, os, sys
work, songs = sys.argv[1], sys.argv[2:]
runs = [json.load(open(os.path.join(work, "beats-" + os.path.basename(s) + ".json"))) for s in songs]
first = runs[0]
for song, run in zip(songs[1:], runs[1:]):
    a = [b["index"] for b in first["beats"]]
    b = [x["index"] for x in run["beats"]]
    if abs(run["bpm"] - first["bpm"]) > 1e-3 or len(a) != len(b) or any(abs(x - y) > 1 for x, y in zip(a, b)):
        print("custom_track: %s: %s bpm, %d beats; %s: %s bpm, %d beats" % (
            songs[0], first["bpm"], len(a), song, run["bpm"], len(b)))
        sys.exit(1)
print("custom_track: every format gives %s bpm and the same %d beats within a frame" % (first["bpm"], len(first["beats"])))
PY
fi
echo "custom_track: passed"
