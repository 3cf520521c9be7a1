#!/usr/bin/env bash
# Level 1 on Normal played to its end by the built-in player without a window:
# a victory with kills, every results field written, and the same numbers
# (apart from the frame timings) from a second run with the same seed. Then
# every other level on Normal: each one won too.
# Usage: headless_level.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: headless_level.sh BIN_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "headless_level: $*"; exit 1; }

run() {
  "$bin/beatbrawl" --data "$work/data$1" --level 1 --difficulty normal --headless --autoplay \
    --results "$work/run$1.json" --seed 42 >"$work/out$1.txt" 2>&1 || { cat "$work/out$1.txt"; fail "run $1 failed"; }
}
run 1
run 2
r="$work/run1.json"
for key in victory score kills misses beatsPlayed damageTaken maxCombo songTime frames frameMicros median p99 \
    timing meanMs spreadMs early late onBeat; do
  grep -q "\"$key\":" "$r" || fail "the results lack $key"
done
grep -q '"victory": true' "$r" || { cat "$r"; fail "autoplay lost level 1"; }
kills=$(sed -n 's/.*"kills": \([0-9]*\).*/\1/p' "$r")
[ "$kills" -gt 0 ] || fail "no kills"
misses=$(sed -n 's/.*"misses": \([0-9]*\).*/\1/p' "$r")
[ "$misses" -le 5 ] || fail "$misses misses"
diff <(grep -v frameMicros "$work/run1.json") <(grep -v frameMicros "$work/run2.json") \
  || fail "two runs with the same seed differ"

for level in 2 3 4 5; do
  "$bin/beatbrawl" --data "$work/data-l$level" --level $level --difficulty normal --headless --autoplay \
    --results "$work/level$level.json" --seed 7 >"$work/out-l$level.txt" 2>&1 || { cat "$work/out-l$level.txt"; fail "level $level failed"; }
  grep -q '"victory": true' "$work/level$level.json" || { cat "$work/level$level.json"; fail "autoplay lost level $level"; }
  grep -q '"kills": 0,' "$work/level$level.json" && fail "no kills on level $level"
done

# A level that does not exist: a reason and a failure status.
set +e
"$bin/beatbrawl" --data "$work/data3" --level 9 --headless --autoplay >"$work/out3.txt" 2>&1
status=$?
set -e
[ "$status" -ne 0 ] || fail "level 9 was accepted"
grep -q "There is no level 9" "$work/out3.txt" || fail "level 9 gave no reason"
echo "headless_level: ok ($kills kills, $misses misses)"
