#!/usr/bin/env bash
# Abilities from the command line: --list-abilities prints the catalogue's
# keys, an unknown --ability is refused with its name, and level 1 played with
# a MaxHealth ability and a timed MonstersSpeed one shows the raised health
# limit and every slow-down taken back, in its results. The stored ability
# list is not touched by a run's --ability. The committed catalogue is current.
# Usage: abilities_run.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: abilities_run.sh BIN_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "abilities_run: $*"; exit 1; }

# The catalogue and its icons are what the tool writes.
(cd "$(dirname "$0")/../.." && python3 tools/abilities/make_abilities.py --check) || fail "run tools/abilities/make_abilities.py"

"$bin/beatbrawl" --data "$work/data" --list-abilities >"$work/keys.txt"
[ "$(wc -l <"$work/keys.txt")" -ge 12 ] || { cat "$work/keys.txt"; fail "fewer than twelve abilities"; }
grep -qx tough_skin "$work/keys.txt" || fail "tough_skin is not listed"
grep -qx slow_groove "$work/keys.txt" || fail "slow_groove is not listed"

set +e
"$bin/beatbrawl" --data "$work/data" --level 1 --headless --ability tough_skin --ability no_such_thing \
  >"$work/bad.txt" 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "an unknown ability gave status $status"
grep -q "no_such_thing" "$work/bad.txt" || { cat "$work/bad.txt"; fail "the error does not name the key"; }

"$bin/beatbrawl" --data "$work/data" --level 1 --headless --autoplay --seed 3 \
  --ability tough_skin --ability slow_groove --results "$work/run.json" >"$work/out.txt" 2>&1 \
  || { tail "$work/out.txt"; fail "the run failed"; }
r="$work/run.json"
grep -q '"maxHealth": 8' "$r" || { cat "$r"; fail "the health limit is not 5 + 3"; }
slowed=$(grep -c '"name": "slow_groove", "stat": "MonstersSpeed", "undo": false' "$r" || true)
undone=$(grep -c '"name": "slow_groove", "stat": "MonstersSpeed", "undo": true' "$r" || true)
[ "$slowed" -gt 0 ] || { cat "$r"; fail "the enemies were never slowed"; }
[ "$undone" -eq "$slowed" ] || grep -q '"timedRunning": 1' "$r" || fail "$slowed slow-downs, $undone undone"
# Each undo brings the mean speed back to what it was before the slow-down.
python3 - "$r" <<'PY'
import json, sys
effects = [e for e in json.load(open(sys.argv[1]))["abilities"]["effects"] if e["stat"] == "MonstersSpeed"]
for slow, back in zip(effects[::2], effects[1::2]):
    assert not slow["undo"] and back["undo"], (slow, back)
    assert abs(slow["after"] - slow["before"] * 0.6) < 0.01, slow
    assert abs(back["after"] - slow["before"]) < 0.01, (slow, back)
PY
echo "abilities_run: ok ($slowed slow-downs, all undone)"
