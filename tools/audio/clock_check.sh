#!/usr/bin/env bash
# Beat ticks against the heard beat, measured on a sound card's clock: starts a
# PulseAudio server with a null sink (needs the Debian packages pulseaudio and
# pulseaudio-utils; install them first), plays a built-in level in a window
# under Xvfb with the built-in player and --clock-report, and prints the
# tick-to-heard offsets of every beat: steady, with five 200 ms stalls of the
# whole process (SIGSTOP/SIGCONT), with five 500 ms stalls of the main thread,
# and with a card 0.5 % fast (the game opens the card at 44321 Hz and mixes for
# 44100: the card plays the music 0.5 % fast by the system's clock).
# Usage: clock_check.sh BIN_DIR [LEVEL] [SECONDS_LIMIT]   (about 4 minutes a run for level 5)
# CLOCK_CHECK_RUNS picks runs (default "steady process_stalls main_stalls fast_card");
# CLOCK_CHECK_KEEP=DIR keeps the reports.
set -euo pipefail
bin=${1:?usage: clock_check.sh BIN_DIR [LEVEL] [SECONDS_LIMIT]}
level=${2:-5}
limit=${3:-0}
here=$(cd "$(dirname "$0")" && pwd)
for tool in pulseaudio pactl Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "clock_check: $tool is missing (apt-get install pulseaudio pulseaudio-utils xvfb)"; exit 2; }
done
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/run" PULSE_RUNTIME_PATH="$work/run/pulse" HOME="$work"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cleanup() {
  pulseaudio --kill >/dev/null 2>&1 || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit \
  -L "module-native-protocol-unix" -L "module-null-sink sink_name=card rate=44100" >/dev/null 2>&1
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink card
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x720x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1

run() {  # name, extra arguments...
  local name=$1
  shift
  # Relax: the fighter cannot die, so the whole song plays.
  local args=(--data "$work/data" --level "$level" --difficulty relax --autoplay --clock-report "$work/$name.json" "$@")
  echo "$name: load average at the start $(cut -d' ' -f1-3 /proc/loadavg)"
  local card=()
  [ "$name" = fast_card ] && card=(BB_AUDIO_CARD_RATE=44321)
  env "${card[@]}" DISPLAY="$display" SDL_AUDIODRIVER=pulseaudio "$bin/beatbrawl" "${args[@]}" >"$work/$name.log" 2>&1 &
  local pid=$!
  if [ "$name" = process_stalls ]; then
    # Whole-process stalls at 20, 50, 80, 110 and 140 s of wall time.
    local begun=$SECONDS
    for at in 20 50 80 110 140; do
      while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - begun)) -lt "$at" ]; do sleep 0.05; done
      kill -STOP "$pid" 2>/dev/null || true
      sleep 0.2
      kill -CONT "$pid" 2>/dev/null || true
    done
  fi
  # The window stays on the results: the run is over once the report has not grown for 6 s.
  local start=$SECONDS lines=0 still=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    # The server's own view of the game's stream: what it holds and what the sink adds.
    pactl list sink-inputs 2>/dev/null | grep -E "Buffer Latency|Sink Latency" >>"$work/$name.latency" || true
    local now
    # The report appears once the level has loaded (a missing file is no lines yet).
    now=0
    [ -f "$work/$name.json" ] && now=$(wc -l <"$work/$name.json")
    if [ "$now" -gt 0 ] && [ "$now" -eq "$lines" ]; then still=$((still + 1)); else still=0; fi
    lines=$now
    if [ "$still" -ge 6 ] || { [ "$limit" -gt 0 ] && [ $((SECONDS - start)) -ge "$limit" ]; }; then
      kill "$pid" 2>/dev/null || true
    fi
  done
  wait "$pid" || true
  python3 "$here/clock_check_report.py" "$name" "$work/$name.json"
  if [ -s "$work/$name.latency" ]; then
    # Sampled once a second: buffer + sink latency of the stream, against the one buffer the game assumes.
    awk '/Buffer Latency/ {b = $3} /Sink Latency/ {print (b + $3) / 1000}' "$work/$name.latency" | sort -n |
      awk -v name="$name" '{v[NR] = $1} END {if (NR) printf "%s: the server holds %.1f ms (median of %d samples; %.1f to %.1f) of the stream before it is heard\n", name, v[int((NR + 1) / 2)], NR, v[1], v[NR]}'
  fi
  if [ -n "${CLOCK_CHECK_KEEP:-}" ]; then mkdir -p "$CLOCK_CHECK_KEEP" && cp "$work/$name.json" "$CLOCK_CHECK_KEEP/"; fi
}
runs=${CLOCK_CHECK_RUNS:-steady process_stalls main_stalls fast_card}
for which in $runs; do
  case $which in
    steady) run steady ;;
    process_stalls) run process_stalls ;;
    main_stalls) run main_stalls --stall-main 20:500,50:500,80:500,110:500,140:500 ;;
    fast_card) run fast_card ;;
  esac
done
