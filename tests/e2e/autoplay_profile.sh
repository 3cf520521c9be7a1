#!/usr/bin/env bash
# A run of the built-in player keeps what it earns out of the player's profile:
# after a won headless level 1 the stored settings hold the same keys as
# before (the player's own bindings still read), and only with
# --keep-progress do the experience and the next level's unlock arrive.
# Usage: autoplay_profile.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: autoplay_profile.sh BIN_DIR}
command -v python3 >/dev/null || { echo "autoplay_profile: python3 is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "autoplay_profile: $*"; exit 1; }

# The keys of the store and their values, one per line.
dump() {
  python3 - "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for key, value in db.execute("SELECT key, value FROM prefs ORDER BY key"):
    print(f"{key}={value}")
PY
}
seed() {
  python3 - "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)")
db.execute("INSERT OR REPLACE INTO prefs VALUES('PLAYER_EXP', 0, 40)")
db.commit()
PY
}
run() {
  "$bin/beatbrawl" --data "$1" --level 1 --difficulty normal --headless --autoplay --seed 7 \
    --results "$1/run.json" "${@:2}" >"$1/out.txt" 2>&1 || { cat "$1/out.txt"; fail "the run failed"; }
  grep -q '"victory": true' "$1/run.json" || fail "the built-in player lost level 1"
}

mkdir -p "$work/own" "$work/kept"
seed "$work/own/prefs.db"
before=$(dump "$work/own/prefs.db")
run "$work/own"
after=$(dump "$work/own/prefs.db")
[ "$before" = "$after" ] || fail "the run changed the profile: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"

seed "$work/kept/prefs.db"
run "$work/kept" --keep-progress
kept=$(dump "$work/kept/prefs.db")
grep -q '^PLAYER_EXP=40$' <<<"$kept" && fail "--keep-progress kept no experience"
grep -q '^copper_rain=true$' <<<"$kept" || fail "--keep-progress kept no unlock: $kept"
echo "autoplay_profile: profile unchanged ($(wc -l <<<"$before") keys); with --keep-progress: $(tr '\n' ' ' <<<"$kept")"
