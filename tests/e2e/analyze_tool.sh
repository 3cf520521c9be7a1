#!/usr/bin/env bash
# beatbrawl-analyze on the audio fixtures: text and JSON output, the cache, and the
# one-line failure with exit code 2. Argument: the folder of the built binaries.
set -euo pipefail

tool="$1/beatbrawl-analyze"
fixtures="$(cd "$(dirname "$0")/../fixtures/audio" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export BEATBRAWL_DATA="$work/data"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Text output, and no progress on stderr when it is not a terminal: only the
# notice that the game will not play a 3 s song without beats.
"$tool" "$fixtures/stereo_44k.mp3" > "$work/text" 2> "$work/err" || fail "text run failed"
[ "$(cat "$work/err")" = "beatbrawl-analyze: no beat found in $fixtures/stereo_44k.mp3: the game will not play it" ] ||
  fail "stderr: $(cat "$work/err")"
for line in "name: stereo_44k" "sampleRate: 44100" "channels: 2"; do
  grep -qx "$line" "$work/text" || fail "no line '$line'"
done
for head in "^totalFrames: " "^frameLength: " "^bpm: " "^beats: " "^onsets low: " "^onsets mid: " \
            "^onsets high: " "^onsets all: " "^changes: " "^magnitude: avg " "^seconds: decode "; do
  grep -q "$head" "$work/text" || fail "no line starting '$head'"
done

# JSON: the keys, and the same figures as the text.
"$tool" "$fixtures/stereo_44k.mp3" --json > "$work/json" || fail "json run failed"
python3 - "$work/json" "$work/text" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
keys = ["name", "sampleRate", "channels", "totalFrames", "frameLength", "bpm", "beats", "onsets", "changes",
        "magnitude", "seconds"]
assert list(d) == keys, list(d)
assert sorted(d["onsets"]) == ["all", "high", "low", "mid"]
assert set(d["magnitude"]) == {"avg", "min", "max"} and set(d["seconds"]) == {"decode", "analysis"}
text = open(sys.argv[2]).read().splitlines()
assert f"totalFrames: {d['totalFrames']}" in text
assert any(l.startswith(f"beats: {len(d['beats'])} ") for l in text)
assert any(l.startswith(f"onsets all: {len(d['onsets']['all'])} ") for l in text)
assert d["totalFrames"] > 0 and d["sampleRate"] == 44100
PY

# The cache: written on the first run, read on the second with the same results.
caches() { ls "$BEATBRAWL_DATA"/stereo_44k.*.kvad 2>/dev/null | wc -l; }
[ "$(caches)" -eq 0 ] || fail "cache written without --cache"
"$tool" "$fixtures/stereo_44k.mp3" --json --cache > "$work/first"
[ "$(caches)" -eq 1 ] || fail "no cache file"
"$tool" "$fixtures/stereo_44k.mp3" --json --cache > "$work/second"
python3 - "$work/first" "$work/second" "$work/json" <<'PY'
import json, sys
a, b, c = (json.load(open(p)) for p in sys.argv[1:])
for d in (a, b, c):
    del d["seconds"]
assert a == b == c
PY

# Failures: exit 2 and one line naming the file.
for bad in "$work/missing.mp3" "$fixtures/wav_renamed.mp3" "$fixtures/empty.mp3"; do
  set +e
  "$tool" "$bad" > "$work/out" 2> "$work/err"
  code=$?
  set -e
  [ "$code" -eq 2 ] || fail "$bad: exit $code"
  [ "$(wc -l < "$work/err")" -eq 1 ] || fail "$bad: stderr: $(cat "$work/err")"
  grep -qF "$bad" "$work/err" || fail "$bad: the file is not named: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$bad: printed a report"
done
# Names that are not UTF-8 or hold a line break: JSON stays valid UTF-8, the text keeps one name line.
odd="$work/odd"
mkdir -p "$odd"
cp "$fixtures/mono_44k.mp3" "$odd/$(printf 'caf\xe9')"
cp "$fixtures/mono_44k.mp3" "$odd/$(printf 'two\nlines')"
"$tool" "$odd/$(printf 'caf\xe9')" --json > "$work/odd.json" || fail "non-UTF-8 name: run failed"
python3 -c 'import json,sys; d=json.loads(open(sys.argv[1],"rb").read().decode("utf-8")); assert d["name"]=="caf\ufffd", d["name"]' \
  "$work/odd.json" || fail "non-UTF-8 name: JSON not valid UTF-8: $(cat -v "$work/odd.json" | head -c 200)"
"$tool" "$odd/$(printf 'two\nlines')" > "$work/odd.txt" || fail "line break in name: run failed"
grep -qx 'name: two\\nlines' "$work/odd.txt" || fail "line break in name: $(head -3 "$work/odd.txt")"
[ "$(grep -c '^lines' "$work/odd.txt")" -eq 0 ] || fail "the name split the text output"

set +e
"$tool" > /dev/null 2>&1
[ $? -eq 2 ] || fail "no file: not exit 2"
echo "analyze tool: ok"
