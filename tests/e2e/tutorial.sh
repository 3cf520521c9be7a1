#!/usr/bin/env bash
# The tutorial from the command line: played through headless by the built-in
# player, the results say it was completed, list its six steps in order and
# that it led back to the main menu; the log holds each step's lines in order;
# the player's own stored settings are left as they were (a copy is played on),
# unless --keep-progress is given, which stores "TutorialCompleted".
# Usage: tutorial.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: tutorial.sh BIN_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "tutorial: $*"; exit 1; }
prefs() { python3 - "$1/prefs.db" "$2" <<'PY'
import sqlite3, sys, os
if not os.path.exists(sys.argv[1]):
    print(""); sys.exit(0)
row = sqlite3.connect(sys.argv[1]).execute("select value from prefs where key = ?", (sys.argv[2],)).fetchone()
print("" if row is None else row[0])
PY
}

"$bin/beatbrawl" --data "$work/data" --tutorial --headless --autoplay --log --results "$work/run.json" \
  >"$work/out.txt" 2>"$work/err.txt" || { tail -30 "$work/err.txt"; fail "the run failed"; }
r="$work/run.json"
grep -q '"tutorialCompleted": true' "$r" || { cat "$r"; fail "the tutorial was not completed"; }
grep -q '"reachedMenu": true' "$r" || { cat "$r"; fail "it did not lead back to the main menu"; }
grep -q '"steps": \["Step1", "Step2", "Step3", "Step4", "Step4_2", "Step5"\]' "$r" || { cat "$r"; fail "steps"; }
cmp -s "$r" "$work/out.txt" || fail "what it printed is not what it wrote"

expected="StartStep1 OnStep1Continue OnStep1Ended StartStep2 WaitAndPauseStep2 OnStep2Continue OnStep2RzEntered
OnStep2Continue2 StartStep3 OnStep3Continue OnStep3Ended StartStep4 WaitAndPauseStep4 OnStep4Continue StartStep4_2
WaitAndPauseStep4_2 OnStep4_2Continue StartStep5 WaitAndPauseStep5 OnStep5Continue"
got=$(grep -oE '(StartStep[0-9_]+|OnStep[0-9_]+(Continue2?|Ended|RzEntered)|WaitAndPauseStep[0-9_]+)$' \
  "$work/data/beatbrawl.log" | tr '\n' ' ')
[ "$got" = "$(echo $expected) " ] || fail "the log's step lines are: $got"
[ -z "$(prefs "$work/data" TutorialCompleted)" ] || fail "a built-in player's run stored TutorialCompleted"

"$bin/beatbrawl" --data "$work/kept" --tutorial --headless --autoplay --keep-progress --results "$work/kept.json" \
  >/dev/null 2>&1 || fail "the run with --keep-progress failed"
[ "$(prefs "$work/kept" TutorialCompleted)" = true ] || fail "--keep-progress did not store TutorialCompleted"

# Without the built-in player nobody presses a key: step 1 waits, and the report says so.
timeout 300 "$bin/beatbrawl" --data "$work/idle" --tutorial --headless --results "$work/idle.json" >/dev/null 2>&1 \
  || fail "the idle run failed"
grep -q '"tutorialCompleted": false' "$work/idle.json" || fail "an idle tutorial was completed"
grep -q '"steps": \[\]' "$work/idle.json" || fail "an idle tutorial completed steps"
echo "tutorial: ok"
