#!/usr/bin/python3
"""Which of the game's sounds a recorded run holds: SDL's disk audio driver
writes what the game played (44.1 kHz stereo float),

    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=run.raw xvfb-run -a beatbrawl --level 4 --autoplay --slips 8 --screenshot
    build/release/beatbrawl-render --all WAVS
    tools/runs/sounds_in_output.py run.raw WAVS/sounds

and for each family of sounds (every clip whose name starts the same) this
prints the best normalised cross-correlation of one of its clips with the
recording, beside the same for the clips played backwards: the same
spectrum and loudness but not the same sound, so a family that is there
stands well above its own reversed clips. Needs numpy (python3-numpy).

With --onsets (best with the music volume at 0 in the run's stored settings,
"MusicVolume" 0 in DATA/prefs.db, so the effects stand alone) it also lists,
per family, the times at which one of its clips starts in the recording:
where the match reaches --threshold (default 0.9), at most one per clip
length. --head S matches only each clip's first S seconds there: a long
clip (the equip sounds last 1-4 s) is cut short by the next blows on its
source, and under them only its opening stands out. --only A,B looks at
those families alone.
"""

import sys
import wave
from pathlib import Path

import numpy as np

RATE = 44100
FAMILIES = ["attack_strike", "attack_combo", "attack_sword", "attack_disc", "attack_scythe", "attack_power",
            "attack_charge", "attack_boost", "miss", "hurt", "equip", "disc_impact", "metronome"]


def read_clip(path):
    with wave.open(str(path)) as w:
        frames = w.readframes(w.getnframes())
        data = np.frombuffer(frames, dtype=np.int16).astype(np.float64) / 32768.0
        return data.reshape(-1, w.getnchannels()).mean(axis=1)


def match_curve(signal, clip, energy):
    """The normalised cross-correlation of the clip at every start in the signal."""
    n = len(clip)
    size = 1 << int(np.ceil(np.log2(len(signal) + n)))
    corr = np.fft.irfft(np.fft.rfft(signal, size) * np.conj(np.fft.rfft(clip, size)), size)[: len(signal) - n + 1]
    window = energy[n:] - energy[:-n]
    # Silence matches nothing: a window far quieter than the clip is left out.
    floor = 1e-6 * float(np.dot(clip, clip))
    norm = np.sqrt(np.maximum(window[: len(corr)], floor)) * np.linalg.norm(clip)
    return corr / norm


def best_match(signal, clip, energy):
    return float(np.max(match_curve(signal, clip, energy)))


def onsets(signal, clips, energy, threshold):
    """Start times (s) where one of the clips matches at `threshold` or more."""
    found = []
    for clip in clips:
        curve = match_curve(signal, clip, energy)
        n = len(clip)
        above = np.flatnonzero(curve >= threshold)
        i = 0
        while i < len(above):
            start = above[i]
            group = above[(above >= start) & (above < start + n)]
            peak = group[np.argmax(curve[group])]
            found.append((peak / RATE, float(curve[peak])))
            i += len(group)
    found.sort()
    # One onset where clips of the family overlap.
    merged = []
    for t, m in found:
        if merged and t - merged[-1][0] < 0.02:
            if m > merged[-1][1]:
                merged[-1] = (t, m)
            continue
        merged.append((t, m))
    return merged


def main():
    args = sys.argv[1:]
    show_onsets = "--onsets" in args
    threshold = 0.9
    if "--threshold" in args:
        threshold = float(args[args.index("--threshold") + 1])
        del args[args.index("--threshold"): args.index("--threshold") + 2]
    head = None
    if "--head" in args:
        head = float(args[args.index("--head") + 1])
        del args[args.index("--head"): args.index("--head") + 2]
    families = FAMILIES
    if "--only" in args:
        families = args[args.index("--only") + 1].split(",")
        del args[args.index("--only"): args.index("--only") + 2]
    args = [a for a in args if a != "--onsets"]
    raw, folder = Path(args[0]), Path(args[1])
    signal = np.fromfile(raw, dtype=np.float32).astype(np.float64).reshape(-1, 2).mean(axis=1)
    energy = np.concatenate([[0.0], np.cumsum(signal * signal)])
    print(f"{raw}: {len(signal) / RATE:.1f} s")
    for family in families:
        clips = sorted(folder.glob(f"{family}*.wav"))
        if not clips:
            continue
        found = max(best_match(signal, read_clip(c), energy) for c in clips)
        control = max(best_match(signal, read_clip(c)[::-1].copy(), energy) for c in clips)
        if found > 0.5 and found > 1.5 * control:
            verdict = "clearly in the output"
        elif found > 1.5 * control:
            verdict = "above its reversed clips (under the music)"
        else:
            verdict = "not told apart from the music"
        print(f"  {family:14s} match {found:.2f}   reversed {control:.2f}   {verdict}")
        if show_onsets:
            cut = [read_clip(c) for c in clips]
            if head:
                cut = [c[: int(head * RATE)] for c in cut]
            times = onsets(signal, cut, energy, threshold)
            shown = ", ".join(f"{t:.3f}" for t, _ in times[:8]) + (" ..." if len(times) > 8 else "")
            print(f"  {'':14s} {len(times)} onsets at >= {threshold}: {shown}")


if __name__ == "__main__":
    main()
