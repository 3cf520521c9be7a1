#!/usr/bin/env python3
"""Replays broken inputs against the built game and says how each was taken.

    python3 tools/hostile_replay.py [BUILD_DIR]      (default build/dev)

Every file kind the game reads (level documents, the play scene's and the level
list's JSON, animation clips and graphs, song and sound scripts, MP3 and WAV
bytes, the analysis cache, the settings database) is broken each way that
applies: truncated, bits flipped, nested deep, a number made NaN or INF,
INT_MAX, negative, and a huge count. Each case runs the program that reads
that file on a copy of the resources and a fresh data folder, and is reported
as "handled" (the program finished, refusing or coping), "crash" (killed by a
signal) or "hang" (no end within the time limit). Exit status 1 when any row
is not "handled".
"""

import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev"))
DATA = os.path.join(ROOT, "data")
MP3 = os.path.join(ROOT, "tests", "fixtures", "audio", "stereo_44k.mp3")
TIMEOUT = 90
INT_MAX = "2147483647"


def flip(data, seed=22, count=24):
    rng = random.Random(seed)
    out = bytearray(data)
    for _ in range(count):
        at = rng.randrange(len(out))
        out[at] ^= 1 << rng.randrange(8)
    return bytes(out)


def truncate(data):
    return data[: len(data) // 2]


def sub_first(pattern, replacement):
    """A text change: the first match of `pattern` replaced (the case fails loudly if nothing matches)."""
    def change(data):
        text = data.decode("utf-8-sig")
        new, n = re.subn(pattern, replacement, text, count=1)
        if n == 0:
            raise ValueError("pattern %r not found" % pattern)
        return new.encode("utf-8")
    return change


def append_text(extra):
    return lambda data: data + extra.encode()


def wav_image(frames=4410):
    body = struct.pack("<%dh" % (frames * 2), *([1000, -1000] * frames))
    fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
    return b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVEfmt " + struct.pack("<I", 16) + fmt + \
        b"data" + struct.pack("<I", len(body)) + body


def wav_huge_count(data):
    at = data.index(b"data") + 4
    return data[:at] + struct.pack("<I", 0xFFFFFFF0) + data[at + 4:]


def wav_channels(value):
    def change(data):
        at = data.index(b"fmt ") + 10
        return data[:at] + struct.pack("<H", value) + data[at + 2:]
    return change


def fnv(data):
    h = 0xcbf29ce484222325
    for b in data:
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def cache_edit(edit):
    """Edits the cache's contents and seals them with a valid checksum, so only the contents can give it away."""
    def change(data):
        body = bytearray(data[:-8])
        edit(body)
        return bytes(body) + struct.pack("<Q", fnv(body))
    return change


def cache_length(value):
    def edit(body):
        body[16:20] = struct.pack("<i", value)
    return edit


def cache_band_count(body):
    name_len = struct.unpack_from("<I", body, 20)[0]
    struct.pack_into("<I", body, 24 + name_len, 0xFFFFFFFF)


def cache_nan(body):
    name_len = struct.unpack_from("<I", body, 20)[0]
    band_name_len = struct.unpack_from("<I", body, 28 + name_len)[0]
    first_float = 28 + name_len + 4 + band_name_len + 4
    body[first_float:first_float + 4] = struct.pack("<f", float("nan"))


def cache_huge_file(data):
    return data + b"\0" * (300 << 20)


def run(cmd, env, cwd):
    try:
        p = subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return "hang", None, ""
    last = (p.stderr or p.stdout).decode("utf-8", "replace").strip().splitlines()
    if p.returncode < 0 or p.returncode >= 128:
        return "crash", p.returncode, last[-1] if last else ""
    return "handled", p.returncode, last[-1] if last else ""


def main():
    game = os.path.join(BUILD, "beatbrawl")
    analyze = os.path.join(BUILD, "beatbrawl-analyze")
    render = os.path.join(BUILD, "beatbrawl-render")
    for tool in (game, analyze, render):
        if not os.access(tool, os.X_OK):
            sys.exit("no %s: build the game first" % tool)
    level = [game, "--level", "1", "--headless", "--autoplay", "--keep-progress",
             "--results", "run.json"]  # the real store: it is one of the files corrupted
    demo = [game, "--demo-ui", "--headless"]
    deep_xml = lambda data: sub_first(r"<intesityLevelList>", "<intesityLevelList>" + "<a>" * 200000)(data)
    deep_json = lambda key: sub_first(r'"%s":' % key, '"%s": ' % key + "[" * 200000 + "0" + "]" * 200000 + ', "x":')

    # (file kind, resource or data file changed, command, [(corruption, change)])
    kinds = [
        ("level XML", "res:Rating/level1_enemy_set.xml", level, [
            ("truncate", truncate), ("flip", flip), ("nest", deep_xml),
            ("NaN/INF", sub_first(r"<frontBox>[^<]*</frontBox>", "<frontBox>NaN</frontBox>")),
            ("INT_MAX", sub_first(r"<bonusAmount>[^<]*</bonusAmount>", "<bonusAmount>%s</bonusAmount>" % INT_MAX)),
            ("negative", sub_first(r"<difficulty>[^<]*</difficulty>", "<difficulty>-1</difficulty>")),
            ("huge count", sub_first(r"</spawnList>", "<BeatSpawnInfo><enemies /></BeatSpawnInfo>" * 200000 + "</spawnList>")),
        ]),
        ("chunk set XML", "res:Rating/level1_chunk_set.xml", level, [
            ("truncate", truncate), ("flip", flip),
            ("nest", sub_first(r"<difficultySequence>", "<difficultySequence>" + "<b>" * 200000)),
            ("NaN/INF", sub_first(r"<int>[^<]*</int>", "<int>INF</int>")),
            ("INT_MAX", sub_first(r"<int>[^<]*</int>", "<int>%s</int>" % INT_MAX)),
            ("negative", sub_first(r"<int>[^<]*</int>", "<int>-1</int>")),
            ("huge count", sub_first(r"</difficultySequence>", "<int>0</int>" * 1000000 + "</difficultySequence>")),
        ]),
        ("scene JSON", "res:scenes/MainActionScene.json", level, [
            ("truncate", truncate), ("flip", flip), ("nest", deep_json("maxEnemies")),
            ("NaN/INF", sub_first(r'"speedFactor": [^,\n]*', '"speedFactor": 1e999')),
            ("INT_MAX", sub_first(r'"maxHealth": [^,\n]*', '"maxHealth": %s' % INT_MAX)),
            ("negative", sub_first(r'"baseReachLeft": [^,\n]*', '"baseReachLeft": -1000')),
            ("huge count", sub_first(r'"count": [0-9]+', '"count": 1000000000')),
        ]),
        ("level list JSON", "res:levels.json", level, [
            ("truncate", truncate), ("flip", flip), ("nest", deep_json("bpm")),
            ("NaN/INF", sub_first(r'"bpm": [^,\n]*', '"bpm": 1e300')),
            ("INT_MAX", sub_first(r'"expReward": [^,\n]*', '"expReward": 99999999999')),
            ("negative", sub_first(r'"bpm": [^,\n]*', '"bpm": -92')),
            ("huge count", sub_first(r'"levels": \[', '"levels": [' + '{"name": "x", "bpm": 120},' * 200000)),
        ]),
        ("clip JSON", "res:animations/demo/dance.json", demo, [
            ("truncate", truncate), ("flip", flip), ("nest", deep_json("length")),
            ("NaN/INF", sub_first(r'"length": [^,\n]*', '"length": 1e-12')),
            ("INT_MAX", sub_first(r'"length": [^,\n]*', '"length": %s' % INT_MAX)),
            ("negative", sub_first(r'"length": [^,\n]*', '"length": -1')),
            ("huge count", sub_first(r'"tracks": \[', '"tracks": [' + '{"path": "a", "property": "x", "keys": [[0, 1]]},' * 200000)),
        ]),
        ("graph JSON", "res:animations/demo/figure.json", demo, [
            ("truncate", truncate), ("flip", flip), ("nest", deep_json("states")),
            ("NaN/INF", sub_first(r'"clip": "([^"]*)"', r'"clip": "\1", "speed": 1e30')),
            ("INT_MAX", sub_first(r'"clip": "([^"]*)"', r'"clip": "\1", "speed": %s' % INT_MAX)),
            ("negative", sub_first(r'"clip": "([^"]*)"', r'"clip": "\1", "speed": -1')),
            ("huge count", sub_first(r'"states": \[', '"states": [' + '{"name": "s", "clip": "c"},' * 200000)),
        ]),
        ("song script", "res:songs/lantern_steps.song", [render, "@", "-o", "out.wav"], [
            ("truncate", truncate), ("flip", flip), ("nest", append_text('\n' + '"' * 100000 + '\n')),
            ("NaN/INF", sub_first(r"(?m)^bpm .*$", "bpm nan")),
            ("INT_MAX", sub_first(r"(?m)^length .*$", "length %s beats" % INT_MAX)),
            ("negative", sub_first(r"(?m)^bpm .*$", "bpm -92")),
            ("huge count", sub_first(r"(?m)^(section \S+ beat \S+ bars )\S+", r"\g<1>%s" % INT_MAX)),
        ]),
        ("sound script", "res:sounds/attack.sound", [render, "@", "-o", "sounds"], [
            ("truncate", truncate), ("flip", flip), ("nest", append_text('\n' + '"' * 100000 + '\n')),
            ("NaN/INF", sub_first(r"(?m)^sound (\S+).*$", r"sound \1 gain=nan")),
            ("INT_MAX", sub_first(r"(?m)^sound (\S+).*$", r"sound \1 length=%s" % INT_MAX)),
            ("negative", sub_first(r"(?m)^sound (\S+).*$", r"sound \1 length=-1")),
            ("huge count", append_text("\nsound many\n" + "layer wave=sine freq=100\n" * 100000)),
        ]),
        ("MP3 bytes", "song:song.mp3", [analyze, "@"], [
            ("truncate", truncate), ("flip", flip),
            ("nest", lambda d: (b"ID3\x03\x00\x00\x7f\x7f\x7f\x7f") * 64 + d),
            ("NaN/INF", lambda d: d[:4096] + struct.pack("<f", float("nan")) * 4096 + d[4096 + 16384:]),
            ("INT_MAX", lambda d: d[:2048] + b"\xff\xff\xff\x7f" * 1024 + d[2048 + 4096:]),
            ("negative", lambda d: d[:2048] + b"\xff" * 4096 + d[2048 + 4096:]),
            ("huge count", lambda d: d[:64] + b"Xing\x00\x00\x00\x0f" + struct.pack(">I", 1800000) + d[76:]),
        ]),
        ("WAV bytes", "song:song.mp3", [analyze, "@"], [
            ("truncate", lambda d: truncate(wav_image())), ("flip", lambda d: flip(wav_image())),
            ("nest", lambda d: b"RIFF\xff\xff\xff\xffWAVE" + b"LIST\xff\xff\xff\xff" * 4096),
            ("NaN/INF", lambda d: wav_image()[:44] + struct.pack("<f", float("inf")) * 4410),
            ("INT_MAX", lambda d: wav_channels(0x7fff)(wav_image())),
            ("negative", lambda d: wav_channels(0)(wav_image())),
            ("huge count", lambda d: wav_huge_count(wav_image())),
        ]),
        ("analysis cache", "cache:", [analyze, MP3, "--json", "--cache"], [
            ("truncate", truncate), ("flip", flip),
            ("nest", cache_edit(lambda b: b.extend(b"\xff" * 4096))),
            ("NaN/INF", cache_edit(cache_nan)),
            ("INT_MAX", cache_edit(cache_length(2147483647))),
            ("negative", cache_edit(cache_length(-1))),
            ("huge count", cache_edit(cache_band_count)),
            ("huge file", cache_huge_file),
        ]),
        ("settings DB", "data:prefs.db", level, [
            ("truncate", truncate), ("flip", flip),
        ]),
    ]

    rows = []
    work = tempfile.mkdtemp(prefix="bb-hostile-")
    try:
        # A cache and a settings database as the game writes them, to break.
        seed_data = os.path.join(work, "seed-data")
        env = dict(os.environ, BEATBRAWL_DATA=seed_data, BEATBRAWL_RESOURCES=DATA, SDL_AUDIODRIVER="dummy")
        subprocess.run([analyze, MP3, "--cache"], env=env, stdout=subprocess.DEVNULL, check=True)
        subprocess.run(level, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        cache_name = [f for f in os.listdir(seed_data) if f.endswith(".kvad")][0]
        for kind, target, command, cases in kinds:
            for corruption, change in cases:
                case = os.path.join(work, "case")
                shutil.rmtree(case, ignore_errors=True)
                os.makedirs(case)
                resources, data = os.path.join(case, "res"), os.path.join(case, "data")
                where, _, name = target.partition(":")
                if where == "res":
                    shutil.copytree(DATA, resources, symlinks=True)
                    path = os.path.join(resources, name)
                else:
                    resources = DATA
                if where in ("data", "cache"):
                    shutil.copytree(seed_data, data)
                    path = os.path.join(data, cache_name if where == "cache" else name)
                if where == "song":
                    path = os.path.join(case, name)
                    shutil.copy(MP3, path)
                with open(path, "rb") as f:
                    original = f.read()
                with open(path, "wb") as f:
                    f.write(change(original))
                cmd = [path if part == "@" else part for part in command]
                env = dict(os.environ, BEATBRAWL_DATA=data, BEATBRAWL_RESOURCES=resources, SDL_AUDIODRIVER="dummy")
                verdict, code, last = run(cmd, env, case)
                rows.append((kind, corruption, verdict, code, last))
                print("%-16s %-11s %-8s exit %-4s %s" % (kind, corruption, verdict, code, last[:90]), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    bad = [r for r in rows if r[2] != "handled"]
    print("\n%d inputs: %d handled, %d crash, %d hang" %
          (len(rows), len(rows) - len(bad), sum(r[2] == "crash" for r in bad), sum(r[2] == "hang" for r in bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
