#!/usr/bin/env python3
"""Writes data/Rating/tutorial_enemy_set.xml: the tutorial's four step chunks.

Each chunk is played once and never replaced, so it holds a few more enemies
than its step's goal needs (10, 6, 5 and 11 kills): a miss leaves one standing
until it is struck, never a step without enemies to finish it.
"""
import pathlib
import sys

QUIET = None

# (kind, left?) per beat, None for a quiet beat.
def every(n, enemies, lead=2):
    beats = [QUIET] * lead
    for e in enemies:
        beats.append(e)
        beats.extend([QUIET] * (n - 1))
    return beats

STEP2 = every(2, [("Kappa", True)] * 12)                          # left only: the right strike stays locked
STEP4 = every(3, [("Kappa_armor", i % 2 == 0) for i in range(8)])  # shields: charge, then strike
STEP4_2 = every(2, [("Kappa_strong", i % 2 == 1) for i in range(7)])  # armour: a plain strike
MIX = ["Kappa", "Kappa_armor", "Kappa", "Kappa_strong", "Grolm", "Kappa", "Kappa_armor"]
STEP5 = every(3, [(MIX[i % len(MIX)], i % 3 != 1) for i in range(15)])


def spawn(kind, left):
    return f"""                <SpawnInfo>
                  <prefabPath>Enemies/{kind}</prefabPath>
                  <isLeft>{'true' if left else 'false'}</isLeft>
                  <frontBox>2</frontBox>
                  <backBox>4</backBox>
                  <bonusType>None</bonusType>
                  <bonusAmount>0</bonusAmount>
                  <replayID />
                </SpawnInfo>
"""


def chunk(beats):
    out = ["        <EnemyChunk>\n", "          <spawnList>\n"]
    for beat in beats:
        if beat is QUIET:
            out.append("            <BeatSpawnInfo>\n              <enemies />\n            </BeatSpawnInfo>\n")
        else:
            out.append("            <BeatSpawnInfo>\n              <enemies>\n" + spawn(*beat) +
                       "              </enemies>\n            </BeatSpawnInfo>\n")
    out += ["          </spawnList>\n", "        </EnemyChunk>\n"]
    return "".join(out)


def document():
    return ('<?xml version="1.0" encoding="utf-16"?>\n'
            '<LevelEnemySet xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema">\n'
            "  <intesityLevelList>\n    <IntensityLevel>\n      <doubleTempo>false</doubleTempo>\n"
            "      <minMag>0</minMag>\n      <maxMag>1</maxMag>\n      <difficulty>0</difficulty>\n"
            "      <enemyChunkList>\n" + "".join(chunk(c) for c in (STEP2, STEP4, STEP4_2, STEP5)) +
            "      </enemyChunkList>\n    </IntensityLevel>\n  </intesityLevelList>\n</LevelEnemySet>")


def main():
    target = pathlib.Path(__file__).resolve().parents[2] / "data" / "Rating" / "tutorial_enemy_set.xml"
    text = document()
    if "--check" in sys.argv[1:]:
        current = target.read_text(encoding="utf-8") if target.exists() else ""
        print("current" if current == text else "stale: run tools/tutorial/make_chunks.py")
        return 0 if current == text else 1
    target.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
