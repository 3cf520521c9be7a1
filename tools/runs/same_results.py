#!/usr/bin/env python3
"""Plays the built-in levels headless with the built-in player and keeps each
run's --results report, or compares two such folders, so a change that should
not change how the game plays can be shown to change nothing.

    python3 tools/runs/same_results.py play --binary build/test/beatbrawl --out DIR
        [--levels 1-5] [--seeds 1-30] [--difficulty normal] [--slips 3] [--jobs 8]
    python3 tools/runs/same_results.py compare BEFORE_DIR AFTER_DIR

A headless run is deterministic: the same binary behaviour gives byte-identical
reports apart from the frame timings ("frameMicros"), which compare skips.
compare prints every report that differs (and how) and exits 1 when any does.
"""

import argparse
import concurrent.futures
import json
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from check_levels import span  # noqa: E402  (the same "1-30" ranges)

SKIPPED = {"frameMicros"}


def play_one(binary, level, seed, difficulty, slips, out):
    report = out / f"level{level}_seed{seed}.json"
    with tempfile.TemporaryDirectory(prefix="same_results_") as data:
        command = [binary, "--level", str(level), "--difficulty", difficulty, "--seed", str(seed),
                   "--headless", "--autoplay", "--slips", str(slips), "--results", str(report),
                   "--data", data]
        done = subprocess.run(command, capture_output=True, text=True, timeout=900)
    if done.returncode != 0 or not report.exists():
        return f"level {level} seed {seed}: exit {done.returncode}: {done.stderr[-300:]}"
    return None


def play(args):
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    runs = [(level, seed) for level in span(args.levels) for seed in span(args.seeds)]
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        jobs = [pool.submit(play_one, args.binary, level, seed, args.difficulty, args.slips, out)
                for level, seed in runs]
        for done, job in enumerate(concurrent.futures.as_completed(jobs), 1):
            failure = job.result()
            if failure:
                failures.append(failure)
            if sys.stderr.isatty():
                print(f"\r{done}/{len(runs)} runs", end="", file=sys.stderr, flush=True)
    if sys.stderr.isatty():
        print(file=sys.stderr)
    for failure in failures:
        print(failure)
    print(f"{len(runs) - len(failures)} of {len(runs)} reports in {out}")
    return 1 if failures else 0


def differences(before, after, path=""):
    if isinstance(before, dict) and isinstance(after, dict):
        for key in sorted(set(before) | set(after)):
            if key in SKIPPED:
                continue
            where = f"{path}.{key}" if path else key
            if key not in before or key not in after:
                yield f"{where}: only in {'after' if key not in before else 'before'}"
            else:
                yield from differences(before[key], after[key], where)
    elif before != after:
        yield f"{path}: {json.dumps(before)[:80]} -> {json.dumps(after)[:80]}"


def compare(args):
    before, after = Path(args.before), Path(args.after)
    names = sorted({p.name for p in before.glob("*.json")} | {p.name for p in after.glob("*.json")})
    differing = 0
    for name in names:
        if not (before / name).exists() or not (after / name).exists():
            print(f"{name}: only in {'after' if not (before / name).exists() else 'before'}")
            differing += 1
            continue
        found = list(differences(json.loads((before / name).read_text()),
                                 json.loads((after / name).read_text())))
        if found:
            differing += 1
            print(f"{name}: " + "; ".join(found[:5]))
    print(f"{len(names)} reports, {differing} differ")
    return 1 if differing or not names else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    verbs = parser.add_subparsers(dest="verb", required=True)
    p = verbs.add_parser("play")
    p.add_argument("--binary", default="build/test/beatbrawl")
    p.add_argument("--out", required=True)
    p.add_argument("--levels", default="1-5")
    p.add_argument("--seeds", default="1-30")
    p.add_argument("--difficulty", default="normal")
    p.add_argument("--slips", type=int, default=3)
    p.add_argument("--jobs", type=int, default=8)
    c = verbs.add_parser("compare")
    c.add_argument("before")
    c.add_argument("after")
    args = parser.parse_args()
    return play(args) if args.verb == "play" else compare(args)


if __name__ == "__main__":
    sys.exit(main())
