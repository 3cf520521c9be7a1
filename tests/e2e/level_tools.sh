#!/usr/bin/env bash
# The level documents' developer tools on the command line: samples written
# where asked, the shipped enemy set read and written back byte for byte into
# the data folder, and exit status 2 with a reason when they cannot work.
# Usage: level_tools.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: level_tools.sh BIN_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "level_tools: $*"; exit 1; }

"$bin/beatbrawl" --data "$work/data" --write-samples "$work/samples" >"$work/out.txt" 2>&1 \
  || { cat "$work/out.txt"; fail "--write-samples failed"; }
for f in sample_enemy_set.xml sample_chunk_set.xml; do
  head -n 1 "$work/samples/$f" | grep -qx '<?xml version="1.0" encoding="utf-16"?>' || fail "$f has no declaration"
done
grep -q '<prefabPath>Mob Level4 Chunk2 PATH (right)</prefabPath>' "$work/samples/sample_enemy_set.xml" \
  || fail "the enemy sample lacks its last chunk"
[ "$(grep -c '<int>' "$work/samples/sample_chunk_set.xml")" = 9 ] || fail "the chunk sample is not nine entries long"

"$bin/beatbrawl" --data "$work/data" --serialization-test >"$work/out.txt" 2>&1 \
  || { cat "$work/out.txt"; fail "--serialization-test failed"; }
cmp "${BEATBRAWL_RESOURCES:-$bin/data}/Rating/default_enemy_set.xml" "$work/data/default_enemy_set_new.xml" \
  || fail "the enemy set written back differs from the one read"

# Another resources folder without the document: a reason and status 2.
mkdir -p "$work/no-resources"
set +e
BEATBRAWL_RESOURCES="$work/no-resources" "$bin/beatbrawl" --data "$work/data2" --serialization-test \
  >"$work/out.txt" 2>&1
status=$?
set -e
[ "$status" = 2 ] || { cat "$work/out.txt"; fail "a missing resource gave status $status"; }
grep -q 'Not Load:Rating/default_enemy_set' "$work/out.txt" || { cat "$work/out.txt"; fail "no Not Load: line"; }
[ ! -e "$work/data2/default_enemy_set_new.xml" ] || fail "a file was written without a source"

set +e
"$bin/beatbrawl" --data "$work/data" --write-samples /proc/no-such-folder >"$work/out.txt" 2>&1
status=$?
set -e
[ "$status" = 2 ] || { cat "$work/out.txt"; fail "an unwritable folder gave status $status"; }
echo "level_tools: ok"
