#!/usr/bin/env bash
# A run saved with --save-replay and watched with --replay ends with the same
# numbers (score, kills, misses, victory, beats, damage, combo). With a second
# build folder, the replay saved by the first build is watched by the second
# too. An edited replay (an unknown enemy kind, ids that name no enemy) plays
# what it can; a custom run's replay is refused with a clear message.
# Usage: replay_roundtrip.sh BIN_DIR [OTHER_BIN_DIR]
set -euo pipefail
bin=${1:?usage: replay_roundtrip.sh BIN_DIR [OTHER_BIN_DIR]}
other=${2:-}
command -v python3 >/dev/null || { echo "replay_roundtrip: python3 is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "replay_roundtrip: $*"; exit 1; }

same() {
  python3 - "$1" "$2" <<'PY' || fail "the replay's numbers differ from the live run's"
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
keys = ["victory", "score", "kills", "misses", "beatsPlayed", "damageTaken", "maxCombo"]
diff = [k for k in keys if a.get(k) != b.get(k)]
print("live   ", {k: a.get(k) for k in keys})
print("watched", {k: b.get(k) for k in keys})
sys.exit(1 if diff else 0)
PY
}

for run in "2 normal" "1 hard"; do
  set -- $run
  dir="$work/level$1"
  mkdir -p "$dir"
  "$bin/beatbrawl" --data "$dir" --level "$1" --difficulty "$2" --headless --autoplay --seed 5 \
    --results "$dir/live.json" --save-replay "$dir/replay_run.xml" >"$dir/out.txt" 2>&1 ||
    { cat "$dir/out.txt"; fail "the live run of level $1 failed"; }
  grep -q "<levelName>" "$dir/replay_run.xml" || fail "the saved replay names no level"
  "$bin/beatbrawl" --data "$dir" --replay "$dir/replay_run.xml" --headless --results "$dir/watched.json" \
    >"$dir/out.txt" 2>&1 || { cat "$dir/out.txt"; fail "watching the replay of level $1 failed"; }
  same "$dir/live.json" "$dir/watched.json"
  # Watched into the player's own profile: a replay adds nothing to their statistics.
  "$bin/beatbrawl" --data "$dir" --replay "$dir/replay_run.xml" --headless --keep-progress \
    --results "$dir/kept.json" >"$dir/out.txt" 2>&1 || { cat "$dir/out.txt"; fail "watching into the profile failed"; }
  python3 - "$dir/prefs.db" <<'PY' || fail "a watched replay changed the player's statistics"
import os, sqlite3, sys
rows = [] if not os.path.exists(sys.argv[1]) else sqlite3.connect(sys.argv[1]).execute(
    "select key, value from prefs where key like 'STAT_%' or key = 'PLAYER_EXP'").fetchall()
print("stored after watching:", rows)
sys.exit(1 if [r for r in rows if r[0] != "PLAYER_EXP" or r[1] != 0] else 0)
PY
  if [ -n "$other" ]; then
    "$other/beatbrawl" --data "$dir" --replay "$dir/replay_run.xml" --headless --results "$dir/other.json" \
      >"$dir/out.txt" 2>&1 || { cat "$dir/out.txt"; fail "the other build could not watch the replay"; }
    same "$dir/live.json" "$dir/other.json"
  fi
done

# Edited by hand: a kind the level does not have, a position for an enemy that never came.
dir="$work/level2"
python3 - "$dir/replay_run.xml" "$dir/replay_edited.xml" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
text = text.replace("<prefabPath>Enemies/Kappa</prefabPath>", "<prefabPath>Enemies/NoSuchThing</prefabPath>", 3)
text = re.sub(r"<id>[^<]*</id>", "<id>nobody</id>", text)
open(sys.argv[2], "w").write(text)
PY
"$bin/beatbrawl" --data "$dir" --replay "$dir/replay_edited.xml" --headless --results "$dir/edited.json" \
  >"$dir/out.txt" 2>&1 || { cat "$dir/out.txt"; fail "an edited replay did not play"; }
grep -q '"score"' "$dir/edited.json" || fail "an edited replay wrote no numbers"
grep -q "APPLY POS STAMP ERROR: no enemy found nobody" "$dir/out.txt" || fail "the missing enemy was not reported"

# Edited kept judgement: combos past any run's, every verdict on the beat, blows
# of negative or huge damage, after more actions than there are; the replay
# plays, the huge blow ends the run, and no combo passes the actions played.
grep -q "<hits>" "$dir/replay_run.xml" || grep -q "<hits />" "$dir/replay_run.xml" || fail "the saved replay keeps no blows"
grep -q "<onBeat>" "$dir/replay_run.xml" || fail "the saved replay keeps no verdicts"
python3 - "$dir/replay_run.xml" "$dir/replay_judged.xml" <<'PY'
import sys
text = open(sys.argv[1]).read()
text = text.replace("<combo>", "<combo>2147483", 40)
text = text.replace("<onBeat>false</onBeat>", "<onBeat>true</onBeat>")
hits = "".join(
    "    <RecordedHit>\n      <time>%s</time>\n      <isLeft>true</isLeft>\n      <damage>%s</damage>\n"
    "      <actionsBefore>%s</actionsBefore>\n    </RecordedHit>\n" % case
    for case in (("20", "-2147483648", "0"), ("25", "2147483647", "5"), ("30", "1", "2147483647")))
start, end = text.find("  <hits"), text.find("</Replay>")
text = text[:start] + "  <hits>\n" + hits + "  </hits>\n" + text[end:]
open(sys.argv[2], "w").write(text)
PY
"$bin/beatbrawl" --data "$dir" --replay "$dir/replay_judged.xml" --headless --results "$dir/judged.json" \
  >"$dir/out.txt" 2>&1 || { tail -5 "$dir/out.txt"; fail "a replay with edited judgement did not play"; }
python3 - "$dir/judged.json" <<'PY' || fail "the edited blow of huge damage did not end the run"
import json, sys
r = json.load(open(sys.argv[1]))
print("edited judgement", {k: r.get(k) for k in ("victory", "score", "damageTaken", "maxCombo")})
sys.exit(0 if r.get("victory") is False and r.get("maxCombo", 0) < 1000 else 1)
PY

cat >"$work/replay_custom.xml" <<'XML'
<?xml version="1.0" encoding="utf-16"?>
<Replay xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <name>custom run</name>
  <isCustom>true</isCustom>
  <extraNumber>0</extraNumber>
  <difficulty>Terror</difficulty>
</Replay>
XML
if "$bin/beatbrawl" --data "$work" --replay "$work/replay_custom.xml" --headless >"$work/out.txt" 2>&1; then
  fail "a custom run's replay was played"
fi
grep -q "custom run holds no run to watch" "$work/out.txt" || { cat "$work/out.txt"; fail "no reason given"; }
echo "replay_roundtrip: ok"
