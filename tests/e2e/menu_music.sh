#!/usr/bin/env bash
# The main menu in a real window on a virtual display, its sound written by
# SDL's disk audio driver: one of the game's own songs must be heard while the
# menu is shown (steady sound, second after second, once the song is rendered).
# Usage: menu_music.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: menu_music.sh BIN_DIR}
for tool in xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "menu_music: $tool is missing (see tools/packages.txt)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
cat > "$work/run.sh" <<RUN
#!/usr/bin/env bash
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/menu.raw" "$bin/beatbrawl" --scene LevelSelection --log --data "$work/data" >"$work/run.txt" 2>&1 &
game=\$!
# The first song is rendered on a worker (a fraction of a second, longer in a sanitizer build).
for _ in \$(seq 1 600); do
  grep -q "Rendered song" "$work/run.txt" 2>/dev/null && break
  kill -0 \$game 2>/dev/null || break
  sleep 0.2
done
sleep 4
kill \$game 2>/dev/null || true
wait \$game 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
timeout 300 xvfb-run -a -s "-screen 0 1920x1080x24" "$work/run.sh" || true
grep -q "Rendered song" "$work/run.txt" || { echo "menu_music: no song was rendered"; cat "$work/run.txt"; exit 1; }
[ -s "$work/menu.raw" ] || { echo "menu_music: no sound was written"; exit 1; }
python3 - "$work/menu.raw" <<'PY'
import array, math, sys
with open(sys.argv[1], 'rb') as f:
    data = f.read()
samples = array.array('f')
samples.frombytes(data[: len(data) // 4 * 4])
second = 44100 * 2  # float stereo at 44.1 kHz, as the game opens the device
# The last three whole seconds: the song plays through all of them.
whole = len(samples) // second
if whole < 4:
    sys.exit(f"menu_music: only {whole} s of sound")
levels = []
for s in range(whole - 3, whole):
    part = samples[s * second:(s + 1) * second]
    levels.append(math.sqrt(sum(x * x for x in part) / len(part)))
if max(abs(x) for x in samples[(whole - 3) * second:]) > 4:
    sys.exit("menu_music: the output is not float samples")
print("menu_music: rms per second", " ".join(f"{v:.4f}" for v in levels))
if min(levels) < 0.01:
    sys.exit("menu_music: a silent second while the menu was shown")
PY
echo "menu music: ok"
