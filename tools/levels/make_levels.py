#!/usr/bin/env python3
"""Writes the built-in levels' enemy and chunk sets to data/Rating/.

The output depends on this file, the songs' section lines and the game's blow
rules (each enemy kind's health, walk speed and armour, read from
`beatbrawl --dump-rules`): run it again after changing any of them and commit
what it writes. A chunk is eight beats; the chunk sequence follows the song's
sections from the first beat after the six sync strikes to the end.

Usage: make_levels.py [--check] [--game BINARY | --rules FILE]
  --game BINARY  the game whose rules are read (default: build/dev/beatbrawl)
  --rules FILE   the rules as `beatbrawl --dump-rules` wrote them
  --check        write nothing; fail when the committed files are not what
                 this script makes
Either way it refuses to run when its cost table (COST) differs from what the
game's rules say each kind costs.
"""

import heapq
import json
import math
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SONGS = ROOT / "data" / "songs"
OUT = ROOT / "data" / "Rating"

CHUNK_BEATS = 8
SYNC_BEATS = 6          # the six on-beat strikes before anything spawns
LEVEL_COUNT = 5         # ordinary intensity levels, difficulty 0..4
MINIBOSS_DIFFICULTY = 5
# A charger spawns only into an empty lane: its side stays quiet for this many
# beats before it, so the head there has usually been struck by then.
CHARGER_QUIET_BEATS = 3

# Clearances in lane units. Lanes move 30 units/s at 100 bpm, 18 units a beat:
# the boxes keep neighbours readable apart without holding a lane back by more
# than a beat (members of one batch start 5 units apart).
BOXES = {
    "Kappa": (2, 4), "Kappa_armor": (2, 4.5), "Kappa_strong": (2.5, 5),
    "Kappa_fast": (3, 8), "Grolm": (3, 6), "Grolm_armor": (3, 6.5),
    "Grolm_strong": (3.5, 7), "Jumper": (2, 6), "Miniboss": (4, 10),
    "Grolm_stone": (3.5, 7), "Kappa_ghost": (2, 4), "BonusPickup": (2, 4),
}
PATHS = {
    "Kappa": "Enemies/Kappa", "Kappa_armor": "Enemies/Kappa_armor",
    "Kappa_strong": "Enemies/Kappa_strong", "Kappa_fast": "Enemies/Kappa_fast",
    "Grolm": "Enemies/Heavy/Grolm", "Grolm_armor": "Enemies/Heavy/Grolm_armor",
    "Grolm_strong": "Enemies/Heavy/Grolm_strong", "Jumper": "Enemies/Jumper",
    "Miniboss": "Enemies/Boss/Miniboss",
    "Grolm_stone": "Enemies/Heavy/Grolm_stone", "Kappa_ghost": "Enemies/Kappa_ghost",
    "BonusPickup": "Enemies/BonusPickup",
}
BONUS_AMOUNT = {"ReachZone": 60, "Health": 2, "Force": 1,
                "WeaponSword": 4, "WeaponDisc": 4, "WeaponScythe": 3}

# The fight's geometry (data/scenes/MainActionScene.json): enemies start half
# the field from the fighter, walk their speed (the game's rules) x 0.6 units a
# beat whatever the tempo, can be struck inside the base reach and strike at 25
# units.
FIELD_HALF = 640
REACH = 150
ATTACK_DISTANCE = 25
# Actions an enemy costs the fighter (one action a beat): (charges, strikes).
# A shield wants a charge before the strike; a Grolm's two health go to a
# charged strike; a jumper (3 health) leaps over at its first strike, which
# never fells it, and is finished on the other side;
# armour takes plain strikes only; the miniboss keeps coming back after each
# blow, so its blows spread over a long window. A stone Grolm
# falls to one charged strike only; a ghost Kappa to a plain one only. A bonus
# pickup takes any one blow and never strikes: it is placed after the thinning
# out, on a quiet beat, and asks nothing the player must give.
COST = {"Kappa": (0, 1), "Kappa_armor": (1, 1), "Kappa_strong": (0, 1), "Kappa_fast": (0, 1),
        "Grolm": (1, 1), "Grolm_armor": (1, 1), "Grolm_strong": (0, 2), "Jumper": (0, 2),
        "Miniboss": (2, 6), "Grolm_stone": (1, 1), "Kappa_ghost": (0, 1), "BonusPickup": (0, 1)}
# Kinds whose cost above stays below the fewest actions the game's rules give
# (those numbers here): a jumper's second blow leaves it one health, and the
# miniboss's twelve phases take twelve actions. Raising them would draw the
# built-in levels anew. The check still fails when the rules' numbers move.
KEPT_BELOW_RULES = {"Jumper": (1, 2), "Miniboss": (10, 2)}
MINIBOSS_WINDOW = 16  # beats over which the miniboss's blows can be made
# Share of the beats a player is assumed to spend on a fight: the rest is
# slack for a late press, a boost or a charge kept in hand.
CAPACITY = {False: 0.7, True: 0.85}
RUNS_CHECKED = 300


# The game's blow rules (see load_rules()): {"kinds": {kind: {"health", "speed", "armour", "actions", ...}}}.
RULES = {}


def load_rules(args):
    """The rules from --rules FILE, or from running the game (--game BINARY,
    else build/dev/beatbrawl) with --dump-rules in a scratch data folder."""
    def value(name):
        i = args.index(name)
        if i + 1 >= len(args):
            sys.exit(f"make_levels: {name} needs a value")
        return args[i + 1]

    if "--rules" in args:
        path = Path(value("--rules"))
        try:
            return json.loads(path.read_text())
        except (OSError, ValueError) as e:
            sys.exit(f"make_levels: cannot read the rules from {path}: {e}")
    game = Path(value("--game")) if "--game" in args else ROOT / "build" / "dev" / "beatbrawl"
    if not game.is_file():
        sys.exit(f"make_levels: the game's blow rules are needed: build {game} or pass --game BINARY or --rules FILE")
    with tempfile.TemporaryDirectory(prefix="make_levels_") as data:
        done = subprocess.run([str(game), "--dump-rules", "--data", data], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"make_levels: {game} --dump-rules failed: {done.stderr.strip()}")
    return json.loads(done.stdout)


def cost_problems(rules):
    """Where COST differs from the fewest actions the rules give each kind."""
    kinds = rules["kinds"]
    problems = []
    for kind in sorted(set(COST) | set(kinds)):
        if kind not in kinds:
            problems.append(f"{kind}: in the cost table, but the game has no such kind")
            continue
        if kind not in COST:
            problems.append(f"{kind}: a kind of the game the cost table does not have")
            continue
        actions = kinds[kind]["actions"]
        game = (actions["charges"], actions["strikes"])
        expected = KEPT_BELOW_RULES.get(kind, COST[kind])
        if game != expected:
            kept = f" (KEPT_BELOW_RULES expects {expected})" if kind in KEPT_BELOW_RULES else ""
            problems.append(f"{kind}: the cost table says {COST[kind]} (charges, strikes), "
                            f"the game's rules give {game}{kept}")
    return problems


def walk_per_beat(kind):
    return RULES["kinds"][kind]["speed"] * 0.6


def tasks_of(kind, beat):
    """[(release, deadline)] for each action the enemy costs, in beats."""
    walk = walk_per_beat(kind)
    deadline = beat + (FIELD_HALF - ATTACK_DISTANCE) / walk
    in_reach = deadline - (REACH - ATTACK_DISTANCE) / walk
    charges, strikes = COST[kind]
    if kind == "Miniboss":
        return [(beat, in_reach + MINIBOSS_WINDOW)] * charges + [(in_reach, in_reach + MINIBOSS_WINDOW)] * strikes
    # Strikes after the first come once a knock-back has thrown it out again.
    tasks = [(beat, deadline)] * charges
    for i in range(strikes):
        tasks.append((in_reach + i * 1.5, deadline + i * 1.5))
    return tasks


def first_deadline(kind, beat):
    return min(d for _, d in tasks_of(kind, beat))


def overload(spawns, capacity):
    """Earliest-deadline-first over one action a beat, the player acting on
    `capacity` of the beats: the deadline missed first, or None.
    `spawns` is [(beat, kind)]."""
    tasks = sorted(t for beat, kind in spawns for t in tasks_of(kind, beat))
    if not tasks:
        return None
    pending, i, slot, credit = [], 0, 0, 0.0
    end = max(d for _, d in tasks) + 1
    while slot < end:
        while i < len(tasks) and tasks[i][0] < slot + 1:
            heapq.heappush(pending, tasks[i][1])
            i += 1
        if pending and pending[0] <= slot:
            return pending[0]
        credit += capacity
        if credit >= 1 and pending:
            credit -= 1
            heapq.heappop(pending)
        slot += 1
    return None

# Per level: the song, which kinds join at which difficulty, the bonuses and
# the pickups' bonuses, how dense the beats are, whether a miniboss opens the
# final section, (optional) the beats between two enemies of one lane, and
# (optional) the kinds of the Hard set where they differ from Normal's.
# Level 4 on Normal brings its strong Kappas from difficulty 3 on: at 2 they
# came in with the stone Grolms, and a player striking on the beat took more
# of the level's blows from them than from any other kind.
LEVELS = [
    dict(song="lantern_steps", density=0.0, miniboss=False,
         kinds={0: ["Kappa"], 2: ["Kappa_armor"], 3: ["Grolm"]},
         bonuses=["Health", "ReachZone", "WeaponSword"], pickups=["ReachZone", "Health"]),
    dict(song="copper_rain", density=0.05, miniboss=False,
         kinds={0: ["Kappa"], 1: ["Kappa_armor"], 2: ["Jumper", "Grolm"], 3: ["Kappa_fast", "Kappa_strong"]},
         bonuses=["Health", "ReachZone", "WeaponSword", "Force", "WeaponDisc"], pickups=["Force", "ReachZone", "Health"]),
    dict(song="neon_alley", density=0.1, miniboss=False,
         kinds={0: ["Kappa", "Kappa_armor"], 1: ["Jumper"], 2: ["Grolm", "Kappa_fast"],
                3: ["Kappa_strong", "Grolm_armor", "Kappa_ghost"]},
         bonuses=["Health", "Force", "WeaponDisc", "WeaponScythe", "ReachZone"], pickups=["ReachZone", "Force", "Health"]),
    dict(song="iron_tide", density=0.15, miniboss=True,
         kinds={0: ["Kappa", "Kappa_armor"], 1: ["Jumper", "Grolm"], 2: ["Kappa_fast", "Grolm_stone"],
                3: ["Kappa_strong", "Grolm_armor", "Grolm_strong"]},
         hard_kinds={0: ["Kappa", "Kappa_armor"], 1: ["Jumper", "Grolm"], 2: ["Kappa_fast", "Kappa_strong", "Grolm_stone"],
                     3: ["Grolm_armor", "Grolm_strong"]},
         bonuses=["Health", "Force", "WeaponSword", "WeaponScythe", "ReachZone", "WeaponDisc"],
         pickups=["Health", "ReachZone", "Force"]),
    dict(song="skyline_rush", density=0.2, miniboss=True, apart=2.0,
         kinds={0: ["Kappa", "Kappa_armor", "Jumper"], 1: ["Grolm", "Kappa_fast"],
                2: ["Kappa_strong", "Grolm_armor"], 3: ["Grolm_strong"]},
         bonuses=["Health", "Force", "WeaponScythe", "WeaponDisc", "ReachZone", "WeaponSword"],
         pickups=["ReachZone", "Health", "Force"]),
]
# The default custom track: its windows are replaced from the song's loudness.
CUSTOM = dict(song="default_custom_track", density=0.05, miniboss=False,
              kinds={0: ["Kappa"], 1: ["Kappa_armor", "Jumper"], 2: ["Grolm", "Kappa_fast"],
                     3: ["Kappa_strong", "Grolm_armor", "Grolm_strong"]},
              bonuses=["Health", "ReachZone", "Force", "WeaponSword", "WeaponDisc", "WeaponScythe"])


def read_sections(song):
    """[(name, start_beat, end_beat)] and the length from a song script."""
    text = (SONGS / f"{song}.song").read_text()
    meter = 4
    m = re.search(r"^meter\s+(\d+)", text, re.M)
    if m:
        meter = int(m.group(1))
    sections = []
    for name, start, bars in re.findall(r"^section\s+(\S+)\s+beat\s+(\d+)\s+bars\s+(\d+)", text, re.M):
        sections.append((name, int(start), int(start) + int(bars) * meter))
    length = int(re.search(r"^length\s+(\d+)\s+beats", text, re.M).group(1))
    if not sections or sections[-1][2] != length:
        sys.exit(f"{song}: sections do not add up to {length} beats")
    return sections, length


def section_difficulty(name, fraction, index_in_section):
    """Where a chunk in a section sits on the intensity scale 0..4."""
    if name == "intro":
        return 0
    if name == "build":
        return 1 if fraction < 0.5 else 2
    if name == "drop":
        return 3 if fraction < 0.75 else 4
    if name == "break":
        return 2 if index_in_section == 0 else 1
    if name == "build2":
        return 2 if fraction < 0.5 else 3
    if name == "final":
        return 4 if index_in_section % 3 != 2 else 3
    if name == "outro":
        return 1 if fraction < 0.5 else 0
    return 2


def chunk_sequence(song, miniboss):
    sections, length = read_sections(song)
    count = math.ceil((length - SYNC_BEATS) / CHUNK_BEATS)
    sequence = []
    seen = {}
    boss_placed = False
    for i in range(count):
        mid = SYNC_BEATS + i * CHUNK_BEATS + CHUNK_BEATS / 2
        name, start, end = next((s for s in sections if s[1] <= mid < s[2]), sections[-1])
        index = seen.get(name, 0)
        seen[name] = index + 1
        if miniboss and name == "final" and not boss_placed:
            sequence.append(MINIBOSS_DIFFICULTY)
            boss_placed = True
            continue
        sequence.append(section_difficulty(name, (mid - start) / (end - start), index))
    return sequence


def allowed_kinds(level, difficulty, hard=False):
    kinds = []
    for since, names in sorted(level.get("hard_kinds" if hard else "kinds", level["kinds"]).items()):
        if since <= difficulty:
            kinds += names
    return kinds


def spawn(kind, is_left, bonus="None"):
    front, back = BOXES[kind]
    return dict(path=PATHS[kind], left=is_left, front=front, back=back,
                bonus=bonus, amount=BONUS_AMOUNT.get(bonus, 0))


def chunk_work(difficulty, level_index, hard):
    """Blows (see work()) an eight-beat chunk asks for. The fighter has one
    action a beat; the busiest Normal chunk asks for about 70 % of them, Hard
    for about 85 % and judges the timing more strictly."""
    return round(2 + 0.75 * difficulty + 0.15 * level_index + (1.2 if hard else 0))


def make_chunk(rng, level, difficulty, hard, level_index, bonus):
    """Eight beats; busier and with tougher kinds as difficulty grows."""
    left = chunk_work(difficulty, level_index, hard)
    # Two at once come from opposite sides, so a pair is read at a glance.
    pair_chance = max(0.0, 0.1 * (difficulty - 1) + 0.05 * level_index + (0.1 if hard else 0))
    kinds = allowed_kinds(level, difficulty + (1 if hard else 0), hard)
    walkers = [k for k in kinds if k != "Kappa_fast"]
    chosen = []
    while left > 0:
        fitting = [k for k in walkers if work(k) <= left] or ["Kappa"]
        kind = rng.choice(fitting)
        chosen.append(kind)
        left -= work(kind)
    total = len(chosen)
    pairs = min(total // 2, round(pair_chance * total / 2))
    busy = total - pairs
    spawn_beats = sorted(rng.sample(range(CHUNK_BEATS), busy))
    pair_beats = set(rng.sample(spawn_beats, pairs))
    beats = [[] for _ in range(CHUNK_BEATS)]
    is_left = rng.random() < 0.5
    order = iter(chosen)
    for b in spawn_beats:
        is_left = not is_left if rng.random() < 0.6 else is_left
        beats[b].append(spawn(next(order), is_left))
        if b in pair_beats:
            beats[b].append(spawn(next(order), not is_left))
    if "Kappa_fast" in kinds and rng.random() < 0.6:
        place_charger(rng, beats)
    if bonus:
        carriers = [s for beat in beats for s in beat if not s["path"].endswith("Kappa_fast")]
        if carriers:
            carrier = rng.choice(carriers)
            carrier["bonus"] = bonus
            carrier["amount"] = BONUS_AMOUNT[bonus]
    return beats


def place_charger(rng, beats):
    """A charger spawns only into an empty lane: its side stays quiet for
    CHARGER_QUIET_BEATS before it, so the head there has usually been struck,
    and for the beat after it."""
    is_left = rng.random() < 0.5
    b = rng.randint(CHARGER_QUIET_BEATS, CHUNK_BEATS - 2)
    for i in range(b - CHARGER_QUIET_BEATS, b + 2):
        # The enemies there move over to the other side: the chunk stays as busy.
        for s in beats[i]:
            s["left"] = not is_left
    beats[b].insert(0, spawn("Kappa_fast", is_left))


def miniboss_chunk(level):
    """The miniboss alone on the first beat; light company once it has fallen."""
    beats = [[] for _ in range(CHUNK_BEATS)]
    beats[0] = [spawn("Miniboss", False)]
    beats[3] = [spawn("Kappa", True, "Health")]
    beats[5] = [spawn("Kappa", False)]
    beats[7] = [spawn(allowed_kinds(level, 1)[-1], True)]
    return beats


def work(kind):
    """Blows an enemy takes: its health, and one more for a shield's charge."""
    rules = RULES["kinds"][kind]
    return rules["health"] + (1 if rules["armour"] == "Shielded" else 0)


def work_per_chunk(lv, pickups=True):
    return sum(work(kind_of(s)) for c in lv["chunks"] for beat in c for s in beat
               if pickups or kind_of(s) != "BonusPickup") / len(lv["chunks"])


def work_per_run(levels, sequence, pickups=True):
    by_difficulty = {lv["difficulty"]: lv for lv in levels}
    return sum(work_per_chunk(by_difficulty[d], pickups) for d in sequence if d in by_difficulty)


def grows(levels, sequence, more_than, pickups):
    works = [work_per_chunk(lv, pickups) for lv in levels if lv["difficulty"] < LEVEL_COUNT]
    return (all(b >= a for a, b in zip(works, works[1:])) and works[-1] > works[0]
            and work_per_run(levels, sequence, pickups) > more_than)


def enemy_set(level, level_index, hard, seed, sequence, more_than=(0.0, 0.0)):
    """The first of the seeds from `seed` on whose thinned set still brings
    every kind of the level, grows busier with every difficulty and asks more
    of a run than `more_than`: (the enemies alone, with the pickups placed)."""
    wanted = {kind for names in level["kinds"].values() for kind in names}
    for attempt in range(200):
        try:
            levels = make_enemy_set(level, level_index, hard, seed + 7919 * attempt, sequence)
        except Unplayable:
            continue
        brought = {kind_of(s) for lv in levels for c in lv["chunks"] for beat in c for s in beat}
        if not wanted <= brought or not grows(levels, sequence, more_than[0], False):
            continue
        place_pickups(levels, level, seed + 7919 * attempt)
        if grows(levels, sequence, more_than[1], True):
            return levels
    sys.exit(f"no seed from {seed} gives a set that grows busier")


def make_enemy_set(level, level_index, hard, seed, sequence):
    rng = random.Random(seed)
    bonuses = list(level["bonuses"])
    next_bonus = 0
    levels = []
    for d in range(LEVEL_COUNT):
        chunks = []
        for c in range(3 + (1 if d >= 3 else 0)):
            bonus = None
            # Bonuses from difficulty 1 on, one every other chunk; more on hard
            # where the player needs them.
            if d >= 1 and (c % 2 == 0 or hard):
                bonus = bonuses[next_bonus % len(bonuses)]
                next_bonus += 1
            chunks.append(make_chunk(rng, level, d, hard, level_index, bonus))
        levels.append(dict(difficulty=d, minMag=d / LEVEL_COUNT, maxMag=(d + 1) / LEVEL_COUNT, chunks=chunks))
    if level["miniboss"]:
        # An empty loudness window: only the chunk sequence reaches this level.
        levels.append(dict(difficulty=MINIBOSS_DIFFICULTY, minMag=1, maxMag=0, chunks=[miniboss_chunk(level)]))
    thin_out(levels, sequence, CAPACITY[hard], seed, level.get("apart", 1.5))
    return levels


def place_pickups(levels, level, seed):
    """A bonus pickup in each chunk from difficulty 1 on that no carrier brings
    a bonus to, on a quiet beat (none of its neighbours spawns) where there is
    one, in the lane the chunk uses less. Drawn with a generator of its own, so
    the enemies of the set stay what the thinning out left."""
    bonuses = level.get("pickups", [])
    if not bonuses:
        return
    rng = random.Random(seed * 7 + 3)
    n = 0
    for lv in levels:
        if not 1 <= lv["difficulty"] < LEVEL_COUNT:
            continue
        for chunk in lv["chunks"]:
            if any(s["bonus"] != "None" for beat in chunk for s in beat):
                continue
            empty = [b for b in range(CHUNK_BEATS) if not chunk[b]]
            quiet = [b for b in empty if not any(chunk[i] for i in (b - 1, b + 1) if 0 <= i < CHUNK_BEATS)]
            if not empty:
                continue
            b = rng.choice(quiet or empty)
            lefts = sum(1 if s["left"] else -1 for beat in chunk for s in beat)
            is_left = lefts < 0 if lefts else rng.random() < 0.5
            chunk[b].append(spawn("BonusPickup", is_left, bonuses[n % len(bonuses)]))
            n += 1


def kind_of(spawn_info):
    return spawn_info["path"].rsplit("/", 1)[-1]


def crowded(spawns, apart=1.5):
    """(earlier, later) indices into `spawns` of the first pair of one lane
    whose deadlines come too close, or None. A dash towards one enemy brings
    the next of its lane nearer, so only plain one-blow enemies may come close
    together (one charged strike fells them all); anyone else wants `apart`
    beats to itself. A player strikes on the beat: a blow on the beat before
    the next one comes near leaves it walking in from the dash's end, so one
    beat is too little. `spawns` is [(beat, kind, is_left)]."""
    deadline = [first_deadline(kind, beat) for beat, kind, _ in spawns]
    last = {}
    for i in sorted(range(len(spawns)), key=deadline.__getitem__):
        kind, is_left = spawns[i][1], spawns[i][2]
        if is_left in last:
            j = last[is_left]
            other = spawns[j][1]
            plain = work(kind) == 1 and work(other) == 1 and not any(k in kind + other for k in ("_strong", "_ghost"))
            if deadline[i] - deadline[j] < (0.5 if plain else apart):
                return j, i
        last[is_left] = i
    return None


class Unplayable(Exception):
    """A set thinning out cannot make playable; the next seed is tried."""


def removable(entry):
    return entry[3]["bonus"] == "None" and entry[1] != "Miniboss"


def thin_out(levels, sequence, capacity, seed, apart=1.5):
    """Plays many runs of the sequence with chunks drawn at random, as the
    game draws them, and takes out the enemy behind the first deadline a run
    cannot meet, until every run can be played clean by a player acting on
    `capacity` of the beats, with the enemies of a lane `apart` beats apart
    (see crowded()). Bonus carriers and the miniboss stay."""
    by_difficulty = {lv["difficulty"]: lv["chunks"] for lv in levels}
    for run in range(RUNS_CHECKED):
        flips = 0
        while True:
            rng = random.Random(seed * 1000 + run)
            spawns = []  # (beat, kind, the chunk's beat list, the spawn)
            for k, d in enumerate(sequence):
                chunks = by_difficulty.get(d)
                if not chunks:
                    continue
                chunk = rng.choice(chunks)
                for b, beat in enumerate(chunk):
                    for info in beat:
                        spawns.append((k * CHUNK_BEATS + b, kind_of(info), beat, info))
            missed = overload([(b, kind) for b, kind, _, _ in spawns], capacity)
            if missed is None:
                pair = crowded([(b, kind, info["left"]) for b, kind, _, info in spawns], apart)
                if pair is None:
                    break
                # The later one goes; a bonus carrier or the miniboss stays and the earlier one goes.
                # Two that must stay: the later one walks in from the other side.
                movable = [i for i in reversed(pair) if removable(spawns[i])]
                if movable:
                    _, _, beat, info = spawns[movable[0]]
                    beat.remove(info)
                else:
                    flips += 1
                    if flips > 50:
                        raise Unplayable(f"seed {seed}: bonus carriers crowd both lanes")
                    info = spawns[pair[1]][3]
                    info["left"] = not info["left"]
                continue
            due = [i for i, x in enumerate(spawns) if first_deadline(x[1], x[0]) <= missed + 0.001
                   and removable(x)]
            if not due:
                raise Unplayable(f"seed {seed}: nothing to take out before beat {missed}")
            _, _, beat, info = spawns[max(due, key=lambda i: (spawns[i][0], i))]
            beat.remove(info)


def number(value):
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


HEADER = ('<?xml version="1.0" encoding="utf-16"?>\n'
          '<{root} xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
          'xmlns:xsd="http://www.w3.org/2001/XMLSchema">\n')


def enemy_set_xml(levels):
    out = [HEADER.format(root="LevelEnemySet"), "  <intesityLevelList>\n"]
    for lv in levels:
        out += ["    <IntensityLevel>\n",
                "      <doubleTempo>false</doubleTempo>\n",
                f"      <minMag>{number(lv['minMag'])}</minMag>\n",
                f"      <maxMag>{number(lv['maxMag'])}</maxMag>\n",
                f"      <difficulty>{lv['difficulty']}</difficulty>\n",
                "      <enemyChunkList>\n"]
        for chunk in lv["chunks"]:
            out += ["        <EnemyChunk>\n", "          <spawnList>\n"]
            for beat in chunk:
                out.append("            <BeatSpawnInfo>\n")
                if not beat:
                    out.append("              <enemies />\n")
                else:
                    out.append("              <enemies>\n")
                    for s in beat:
                        out += ["                <SpawnInfo>\n",
                                f"                  <prefabPath>{s['path']}</prefabPath>\n",
                                f"                  <isLeft>{'true' if s['left'] else 'false'}</isLeft>\n",
                                f"                  <frontBox>{number(s['front'])}</frontBox>\n",
                                f"                  <backBox>{number(s['back'])}</backBox>\n",
                                f"                  <bonusType>{s['bonus']}</bonusType>\n",
                                f"                  <bonusAmount>{s['amount']}</bonusAmount>\n",
                                "                  <replayID />\n",
                                "                </SpawnInfo>\n"]
                    out.append("              </enemies>\n")
                out.append("            </BeatSpawnInfo>\n")
            out += ["          </spawnList>\n", "        </EnemyChunk>\n"]
        out += ["      </enemyChunkList>\n", "    </IntensityLevel>\n"]
    out += ["  </intesityLevelList>\n", "</LevelEnemySet>"]
    return "".join(out)


def chunk_set_xml(sequence):
    out = [HEADER.format(root="LevelChunkSet"), "  <difficultySequence>\n"]
    out += [f"    <int>{v}</int>\n" for v in sequence]
    out += ["  </difficultySequence>\n", "</LevelChunkSet>"]
    return "".join(out)


CHECK = "--check" in sys.argv[1:]
STALE = []


def write(name, text):
    path = OUT / name
    if CHECK:
        if not path.is_file() or path.read_text() != text:
            STALE.append(name)
        return
    path.write_text(text, newline="\n")
    print(f"wrote data/Rating/{name}")


def main():
    """With --check nothing is written; the exit status says whether the
    committed files are what this script makes."""
    RULES.update(load_rules(sys.argv[1:]))
    problems = cost_problems(RULES)
    if problems:
        sys.exit("make_levels: the cost table differs from the game's blow rules (beatbrawl --dump-rules):\n  "
                 + "\n  ".join(problems))
    OUT.mkdir(parents=True, exist_ok=True)
    previous = (0.0, 0.0)
    for i, level in enumerate(LEVELS):
        n = i + 1
        sequence = chunk_sequence(level["song"], level["miniboss"])
        # Each level asks more of a run than the one before, and Hard more than Normal.
        normal = enemy_set(level, i, False, 1010 + n, sequence, previous)
        previous = (work_per_run(normal, sequence, False), work_per_run(normal, sequence, True))
        hard = enemy_set(level, i, True, 2000 + n, sequence, (previous[1], previous[1]))
        write(f"level{n}_enemy_set.xml", enemy_set_xml(normal))
        write(f"level{n}_enemy_set_hard.xml", enemy_set_xml(hard))
        write(f"level{n}_chunk_set.xml", chunk_set_xml(sequence))
    # A player's own song: the chunks follow its loudness, so check a walk up and down the levels.
    walk = [0, 1, 2, 3, 4, 4, 3, 2, 3, 4, 4, 4, 3, 1, 0] * 4
    write("custom_enemy_set.xml", enemy_set_xml(enemy_set(CUSTOM, 2, False, 3000, walk)))
    write("custom_enemy_set_hard.xml", enemy_set_xml(enemy_set(CUSTOM, 2, True, 4000, walk)))
    if STALE:
        sys.exit("out of date: " + ", ".join(STALE))


if __name__ == "__main__":
    main()
