#!/usr/bin/env bash
# A tournament on a plain web server: --make-tournament writes the folder for a
# 40 s song made here with lame, nginx serves it on 127.0.0.1 with a
# configuration of this test's own, and the game (in a virtual display, driven
# with xdotool) shows the menu card with its countdown, opens the event
# screen, takes the song typed into its field, checks its length, analyses it,
# lets the built-in player play the run and comes back to the event screen.
# Then the same start with the server stopped, with a truncated document and
# with a 50 MiB one: the menu comes up as usual and each error is logged.
# Usage: tournament.sh BIN_DIR   (pictures are kept in BIN_DIR/e2e-tournament-*.png)
set -euo pipefail
bin=${1:?usage: tournament.sh BIN_DIR}
for tool in xvfb-run xdotool python3 lame nginx; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] ||
    { echo "tournament: $tool is missing (see tools/packages.txt)"; exit 1; }
done
export PATH="$PATH:/usr/sbin"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

if [ "${TOURNAMENT_INSIDE:-}" != 1 ]; then
  work=$(mktemp -d)
  trap '[ -f "$work/nginx/nginx.pid" ] && kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null; rm -rf "$work"' EXIT
  export TOURNAMENT_INSIDE=1 TOURNAMENT_WORK="$work"
  if ! timeout 600 xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$bin"; then
    echo "tournament: failed; the game said:"; tail -40 "$work"/run*.txt 2>/dev/null
    [ -n "${TOURNAMENT_KEEP:-}" ] && cp -r "$work" "$TOURNAMENT_KEEP"
    exit 1
  fi
  exit 0
fi

work=$TOURNAMENT_WORK
fail() { echo "tournament: $*"; exit 1; }
wait_for_log() {  # file, text, seconds
  for _ in $(seq 1 $(( $3 * 10 ))); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "never saw '$2' in $(basename "$1")"
}
click() { xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.3; }
store() {  # data folder, key, kind (1 float, 2 text), value
  python3 - "$1/prefs.db" "$2" "$3" "$4" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)")
kind = int(sys.argv[3])
value = float(sys.argv[4]) if kind == 1 else sys.argv[4]
db.execute("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?, ?, ?)", (sys.argv[2], kind, value))
db.commit()
PY
}
prefs() { python3 - "$1/prefs.db" "$2" <<'PY'
import sqlite3, sys
row = sqlite3.connect(sys.argv[1]).execute("select value from prefs where key = ?", (sys.argv[2],)).fetchone()
print("" if row is None else row[0])
PY
}

# Forty seconds of a kick on every beat at 128 bpm and a hat between.
python3 "$(dirname "$0")/beat_track.py" "$work/beat.wav" 40 128 5
lame --quiet -b 128 "$work/beat.wav" "$work/Winter Song.mp3"

# Two days from now, on the UTC clock the host serves.
end=$(date -u -d '+2 days' '+%d/%m/%Y %-H:%M')
"$bin/beatbrawl" --data "$work/tool" --make-tournament "$work/Winter Song.mp3" --title "Winter Cup" --end "$end" \
  --out "$work/site" 2>"$work/make.txt" || { cat "$work/make.txt"; fail "--make-tournament failed"; }
for f in tournaments.xml winter_cup_info.xml winter_cup_enemy_set.xml winter_cup_chunk_set.xml; do
  [ -s "$work/site/$f" ] || fail "--make-tournament wrote no $f"
done
grep -q "<bpm>128</bpm>" "$work/site/winter_cup_info.xml" || { cat "$work/site/winter_cup_info.xml"; fail "tempo"; }

# nginx on a free port of 127.0.0.1, one process, everything under $work/nginx.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/nginx/logs"
cat >"$work/nginx/nginx.conf" <<CONF
daemon on;
master_process off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 64; }
http {
  access_log $work/nginx/logs/access.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  types { application/xml xml; }
  server {
    listen 127.0.0.1:$port;
    root $work/site;
  }
}
CONF
start_server() { nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" || fail "nginx did not start"; sleep 0.3; }
stop_server() { kill "$(cat "$work/nginx/nginx.pid")" 2>/dev/null || true; sleep 0.3; }
start_server
python3 -c "import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=5).read()" "http://127.0.0.1:$port/tournaments.xml" || fail "nginx does not serve the list"

# A player who has checked their timing and set the list's address.
data=$work/player
mkdir -p "$data"
store "$data" InputDelay 1 0
store "$data" VisualOffset 1 0
store "$data" tournamentListAddress 2 "http://127.0.0.1:$port/tournaments.xml"

LANG=en_US.UTF-8 SDL_AUDIODRIVER=dummy \
  "$bin/beatbrawl" --data "$data" --autoplay --log --results "$work/run.json" >"$work/run.txt" 2>&1 &
game=$!
trap 'kill $game 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --name Beatbrawl | head -n 1)
xdotool windowfocus "$wid" || true
log=$work/run.txt
wait_for_log "$log" "Tournaments ready: 1 events" 20
wait_for_log "$log" "Tournament card: Winter Cup, " 5
left=$(grep -o "Tournament card: Winter Cup, [0-9]* s left" "$log" | grep -o "[0-9]* s" | grep -o "[0-9]*")
[ "$left" -gt 165000 ] && [ "$left" -le 172800 ] || fail "the card counts $left s, not about two days"
sleep 2.2
xdotool key F12; sleep 0.6                                # the card with its countdown
click 1600 355                                            # the card
wait_for_log "$log" "Tournament screen: 1 events at player level" 10
wait_for_log "$log" "leaderboard.DownloadScores(tournament.info.leaderboardName)" 5
sleep 1
click 1250 712                                            # the song field
xdotool type --delay 5 "$work/Winter Song.mp3"; sleep 0.3
xdotool key Return
wait_for_log "$log" "checkLength =40  clip.length = 40" 20
wait_for_log "$log" "Tournament song analysed: " 60
sleep 0.5
xdotool key F12; sleep 0.6                                # the event screen, ready
click 1110 732                                            # Play
wait_for_log "$log" "Tournament run: Winter Cup" 30
wait_for_log "$log" "Starting main timer" 60
for _ in $(seq 1 120); do [ -s "$work/run.json" ] && break; sleep 1; done
[ -s "$work/run.json" ] || fail "the run never ended"
grep -q '"kills": [1-9]' "$work/run.json" || { cat "$work/run.json"; fail "the event's run killed nothing"; }
echo "tournament: the run ended, $(grep -o '"victory": [a-z]*' "$work/run.json")"
sleep 3
xdotool key Escape; sleep 0.3                             # leaves the name field, when it is up
xdotool key q                                             # back to the menus
for _ in $(seq 1 200); do [ "$(grep -c "Tournament screen: 1 events" "$log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c "Tournament screen: 1 events" "$log")" -ge 2 ] || fail "the run did not come back to the event screen"
wait_for_log "$log" "Re-loading track at $work/Winter Song.mp3" 10
wait_for_log "$log" "checkLength =40  clip.length = 40" 10
sleep 1
xdotool key F12; sleep 0.6
kill -TERM $game; wait $game || true
trap - EXIT
shots=("$data"/screenshot-*.png)
[ ${#shots[@]} -ge 3 ] || fail "no screenshots"
cp "${shots[0]}" "$bin/e2e-tournament-card.png"
cp "${shots[1]}" "$bin/e2e-tournament-screen.png"
cp "${shots[-1]}" "$bin/e2e-tournament-back.png"

# A menu start that must come up as usual, with `error` in the log.
bad_start() {  # name, error text
  local folder=$work/bad_$1
  mkdir -p "$folder"
  store "$folder" InputDelay 1 0
  store "$folder" tournamentListAddress 2 "http://127.0.0.1:$port/tournaments.xml"
  "$bin/beatbrawl" --data "$folder" --log >"$work/run_$1.txt" 2>&1 &
  local pid=$!
  xdotool search --sync --name Beatbrawl >/dev/null
  wait_for_log "$work/run_$1.txt" "Tournaments ready: 0 events" 40
  grep -q -- "$2" "$work/run_$1.txt" || { grep -i error "$work/run_$1.txt"; fail "$1: no '$2' in the log"; }
  kill -0 $pid || fail "$1: the game did not survive"
  kill -TERM $pid; wait $pid || true
}
stop_server
bad_start stopped "Error .. .*Could not connect\|Error .. .*Couldn't connect\|Error .. .*refused"
start_server
cp "$work/site/winter_cup_chunk_set.xml" "$work/chunk.keep"
head -c 120 "$work/chunk.keep" >"$work/site/winter_cup_chunk_set.xml"
bad_start truncated "left out: its chunk set does not read"
cp "$work/chunk.keep" "$work/site/winter_cup_chunk_set.xml"
python3 -c "
import sys
with open(sys.argv[1], 'w') as f:
    f.write('<?xml version=\"1.0\"?><TournamentInfo><title>')
    f.write('x' * (50 * 1024 * 1024))
    f.write('</title></TournamentInfo>')
" "$work/site/winter_cup_info.xml"
bad_start huge "is larger than"
stop_server
echo "tournament: passed"
