#!/usr/bin/env python3
"""Plays the built-in levels headless with the built-in player and sums up
what happened in them, from the "counts" of each run's --results report.

    python3 tools/runs/check_levels.py [--binary build/release/beatbrawl]
        [--levels 1-5] [--seeds 1-10] [--difficulty normal] [--slips 3] [--jobs 4] [--keep DIR]

Prints a line per level and the totals, then checks the fight a player meets:
a leap where jumpers come, a miniboss phase change where a miniboss comes,
a pickup taken where pickups come, every enemy kind the levels bring killed
at least once, strike, miss and hurt sounds started, and no spawn lost. Exits 1 when a check fails.
The built-in player never misses by itself: --slips makes it press a second
time off the beat after that many of every 100 presses, as a person would.
"""

import argparse
import collections
import concurrent.futures
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def span(text):
    first, _, last = text.partition("-")
    return list(range(int(first), int(last or first) + 1))


def authored_kinds(level, difficulty):
    """The enemy kinds a level's enemy set for the difficulty brings (the part after the last "/")."""
    entry = json.loads((ROOT / "data" / "levels.json").read_text())["levels"][level - 1]
    hard = difficulty in ("hard", "terror") and entry.get("enemySetFileHard")
    name = entry["enemySetFileHard"] if hard else entry["enemySetFile"]
    text = (ROOT / "data" / "Rating" / name).read_text()
    return {path.rsplit("/", 1)[-1] for path in re.findall(r"<prefabPath>([^<]+)</prefabPath>", text)}


def play(binary, level, seed, difficulty, slips, folder):
    results = folder / f"level{level}_seed{seed}.json"
    data = folder / f"data_{level}_{seed}"
    command = [binary, "--level", str(level), "--difficulty", difficulty, "--seed", str(seed),
               "--headless", "--autoplay", "--slips", str(slips), "--results", str(results), "--data", str(data)]
    done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    if done.returncode != 0 or not results.exists():
        return level, seed, None, done.stderr[-400:]
    return level, seed, json.loads(results.read_text()), ""


def add(total, counts):
    for key, value in counts.items():
        if isinstance(value, dict):
            bucket = total.setdefault(key, collections.Counter())
            bucket.update(value)
        else:
            total[key] = total.get(key, 0) + value


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=str(ROOT / "build" / "release" / "beatbrawl"))
    parser.add_argument("--levels", default="1-5")
    parser.add_argument("--seeds", default="1-10")
    parser.add_argument("--difficulty", default="normal")
    parser.add_argument("--slips", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", help="folder for the reports (a temporary one otherwise)")
    args = parser.parse_args()

    folder = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="level_runs_"))
    folder.mkdir(parents=True, exist_ok=True)
    levels, seeds = span(args.levels), span(args.seeds)
    per_level = {level: {} for level in levels}
    outcomes = collections.defaultdict(lambda: collections.Counter())
    timing = collections.defaultdict(list)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        runs = [pool.submit(play, args.binary, level, seed, args.difficulty, args.slips, folder)
                for level in levels for seed in seeds]
        for run in concurrent.futures.as_completed(runs):
            level, seed, report, error = run.result()
            if report is None:
                failed.append(f"level {level} seed {seed}: {error.strip()}")
                continue
            add(per_level[level], report.get("counts", {}))
            outcomes[level]["victories" if report["victory"] else "defeats"] += 1
            outcomes[level]["damageTaken"] += report["damageTaken"]
            timing[level].append(report.get("timing", {}).get("meanMs", 0.0))

    problems = list(failed)
    killed = collections.Counter()
    print(f"{len(levels) * len(seeds)} runs, difficulty {args.difficulty}, slips {args.slips}, reports in {folder}")
    for level in levels:
        counts = per_level[level]
        kinds = authored_kinds(level, args.difficulty)
        kills = counts.get("killsByKind", collections.Counter())
        killed.update(kills)
        sounds = counts.get("soundsStarted", {})
        print(f"level {level}: {dict(outcomes[level])}")
        print(f"  kills {dict(sorted(kills.items()))}")
        print(f"  jumps {counts.get('jumps', 0)}, miniboss phase changes {counts.get('minibossPhaseChanges', 0)}, "
              f"discs {counts.get('discsThrown', 0)}, spawns lost {counts.get('spawnsLost', 0)}")
        print(f"  bonuses {dict(sorted(counts.get('bonusesTaken', {}).items()))}, "
              f"from pickups {dict(sorted(counts.get('pickupsTaken', {}).items()))}")
        if timing[level]:
            print(f"  press timing: mean of the runs' means {sum(timing[level]) / len(timing[level]):+.1f} ms")
        print(f"  sounds {dict(sorted(sounds.items()))}")
        if "Jumper" in kinds and counts.get("jumps", 0) == 0:
            problems.append(f"level {level}: jumpers come but none leapt")
        if "Miniboss" in kinds and counts.get("minibossPhaseChanges", 0) == 0:
            problems.append(f"level {level}: a miniboss comes but never changed phase")
        if "BonusPickup" in kinds and not sum(counts.get("pickupsTaken", {}).values()):
            problems.append(f"level {level}: bonus pickups come but none was taken")
        if counts.get("spawnsLost", 0):
            problems.append(f"level {level}: {counts['spawnsLost']} spawns lost")
    authored = set().union(*(authored_kinds(level, args.difficulty) for level in levels))
    # A pickup is taken, not killed: its own check is above.
    for kind in sorted(authored - {k for k, n in killed.items() if n > 0} - {"BonusPickup"}):
        problems.append(f"{kind} is brought by a level but never killed")
    total = {}
    for level in levels:
        add(total, per_level[level])
    for sound in ("strike", "miss", "hurt"):
        if not total.get("soundsStarted", {}).get(sound):
            problems.append(f"no {sound} sound started in any run")
    print("problems:" if problems else "every check holds")
    for problem in problems:
        print("  " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
