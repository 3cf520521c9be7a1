#!/usr/bin/env bash
# A replay watched at another frame rate than the run it records ends with the
# run's numbers. The store holds an input delay of 60 ms, which loosens the
# judge for a beat's second action by the time since the last one, a time the
# frames of another rate never repeat. Each line: recorded at R fps, watched at
# W fps; score, kills, misses, victory, damage and max combo must be equal. The
# beats played may differ by the one the last frame of a coarse rate crosses as
# the song ends (two live runs at those rates differ so too).
# Usage: replay_frame_rates.sh BIN_DIR [PAIRS]  (PAIRS: "R:W R:W ...")
set -euo pipefail
bin=${1:?usage: replay_frame_rates.sh BIN_DIR [PAIRS]}
pairs=${2:-"60:60 37:60 24:60 75:60 60:37 45:120"}
command -v python3 >/dev/null || { echo "replay_frame_rates: python3 is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

store() {
  mkdir -p "$1"
  python3 - "$1/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)")
db.execute("INSERT INTO prefs VALUES('InputDelay', 1, 60.0)")
db.commit()
PY
}

failed=0
for pair in $pairs; do
  recorded=${pair%%:*}
  watched=${pair##*:}
  dir="$work/$recorded-$watched"
  store "$dir"
  "$bin/beatbrawl" --data "$dir" --level 2 --headless --autoplay --frame-rate "$recorded" \
    --results "$dir/live.json" --save-replay "$dir/replay_run.xml" >"$dir/out.txt" 2>&1 ||
    { tail -5 "$dir/out.txt"; echo "replay_frame_rates: the run at $recorded fps failed"; exit 1; }
  "$bin/beatbrawl" --data "$dir" --replay "$dir/replay_run.xml" --headless --frame-rate "$watched" \
    --results "$dir/watched.json" >"$dir/watch.txt" 2>&1 ||
    { tail -5 "$dir/watch.txt"; echo "replay_frame_rates: watching at $watched fps failed"; exit 1; }
  python3 - "$dir/live.json" "$dir/watched.json" "$recorded" "$watched" <<'PY' || failed=1
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
keys = ["victory", "score", "kills", "misses", "beatsPlayed", "damageTaken", "maxCombo"]
show = lambda r: " ".join(f"{k}={r.get(k)}" for k in keys)
same = all(a.get(k) == b.get(k) for k in keys if k != "beatsPlayed")
same &= abs(a.get("beatsPlayed", 0) - b.get("beatsPlayed", 0)) <= 1
print(f"{sys.argv[3]:>3} fps -> {sys.argv[4]:>3} fps  {'same' if same else 'DIFFERENT'}")
print("   live    ", show(a))
print("   watched ", show(b))
sys.exit(0 if same else 1)
PY
done
[ "$failed" = 0 ] || { echo "replay_frame_rates: a replay watched at another frame rate ended differently"; exit 1; }
echo "replay_frame_rates: ok"
