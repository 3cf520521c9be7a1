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


def best_match(signal, clip, energy):
    n = len(clip)
    size = 1 << int(np.ceil(np.log2(len(signal) + n)))
    corr = np.fft.irfft(np.fft.rfft(signal, size) * np.conj(np.fft.rfft(clip, size)), size)[: len(signal) - n + 1]
    window = energy[n:] - energy[:-n]
    norm = np.sqrt(np.maximum(window[: len(corr)], 1e-12)) * np.linalg.norm(clip)
    return float(np.max(corr / norm))


def main():
    raw, folder = Path(sys.argv[1]), Path(sys.argv[2])
    signal = np.fromfile(raw, dtype=np.float32).astype(np.float64).reshape(-1, 2).mean(axis=1)
    energy = np.concatenate([[0.0], np.cumsum(signal * signal)])
    print(f"{raw}: {len(signal) / RATE:.1f} s")
    for family in FAMILIES:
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


if __name__ == "__main__":
    main()
