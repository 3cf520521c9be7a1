#!/usr/bin/env python3
"""Compares what the game sent to the sound card around a pause and a restart
with the song's render.

sent.raw: SDL's disk audio output, 32-bit float stereo at 44100 Hz.
song.wav: the render of the same song, 16-bit stereo at 44100 Hz.
The sent audio is: silence while the level loads, the song from its start,
silence while paused, then the song again. The second run of music must be
the song's first second, sample for sample within the render's 16-bit steps.
Usage: restart_audio_compare.py SENT.raw SONG.wav PAUSE_SECONDS
"""
import array
import math
import sys
import wave

RATE = 44100
QUIET = 1e-4  # below this a sample counts as silence
GAP = RATE // 4  # a quarter second of silence is the pause, not a quiet bar


def first_sound(samples, start=0):
    for i in range(start, len(samples) // 2):
        if abs(samples[2 * i]) > QUIET or abs(samples[2 * i + 1]) > QUIET:
            return i
    return None


def end_of_sound(samples, start):
    """The first frame of a silence of GAP frames or more from `start`."""
    quiet_from = None
    for i in range(start, len(samples) // 2):
        if abs(samples[2 * i]) <= QUIET and abs(samples[2 * i + 1]) <= QUIET:
            if quiet_from is None:
                quiet_from = i
            if i - quiet_from >= GAP:
                return quiet_from
        else:
            quiet_from = None
    return None


def compare(a, a0, b, b0, frames):
    """Largest difference and correlation of `frames` stereo frames."""
    n = 2 * frames
    x = a[2 * a0:2 * a0 + n]
    y = b[2 * b0:2 * b0 + n]
    if len(x) < n or len(y) < n:
        return None, None
    diff = max(abs(p - q) for p, q in zip(x, y))
    sxy = sum(p * q for p, q in zip(x, y))
    sxx = sum(p * p for p in x)
    syy = sum(q * q for q in y)
    corr = sxy / math.sqrt(sxx * syy) if sxx > 0 and syy > 0 else 0.0
    return diff, corr


def main():
    sent_path, wav_path, pause_at = sys.argv[1], sys.argv[2], float(sys.argv[3])
    sent = array.array("f")
    with open(sent_path, "rb") as f:
        sent.frombytes(f.read())
    if sys.byteorder != "little":
        sent.byteswap()
    with wave.open(wav_path) as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2 and w.getframerate() == RATE
        pcm = array.array("h", w.readframes(w.getnframes()))
    song = array.array("f", (s / 32768.0 for s in pcm))

    song0 = first_sound(song)
    first = first_sound(sent)
    if first is None or song0 is None:
        print("restart_audio_compare: no sound was sent")
        return 1
    pause = end_of_sound(sent, first + int(RATE * (pause_at - 5)))
    if pause is None:
        print("restart_audio_compare: no pause in the sent audio")
        return 1
    again = first_sound(sent, pause)
    if again is None:
        print("restart_audio_compare: nothing was sent after the pause")
        return 1
    played = (pause - first) / RATE
    silent = (again - pause) / RATE
    after = (len(sent) // 2 - again) / RATE
    print(f"restart_audio_compare: music from {first / RATE:.3f} s, paused after {played:.3f} s of it, "
          f"{silent:.3f} s silent, then {after:.3f} s of music up to the quit")
    diff, corr = compare(sent, again, song, song0, RATE)
    if diff is None:
        print("restart_audio_compare: less than a second of music after the restart")
        return 1
    print(f"restart_audio_compare: first second after the restart against the song's first second: "
          f"largest difference {diff:.6f}, correlation {corr:.6f}")
    # Where the song stood at the pause, for contrast: what a resume would have sent.
    held = song0 + (pause - first)
    rdiff, rcorr = compare(sent, again, song, held, RATE)
    if rdiff is not None:
        print(f"restart_audio_compare: the same second against the song where it was paused: "
              f"largest difference {rdiff:.6f}, correlation {rcorr:.6f}")
    # 16-bit steps are 3e-5; the driver's float mix of the same clip is exact otherwise.
    ok = diff < 1e-3 and corr > 0.999
    print("restart_audio_compare: " + ("the music started again from the song's start" if ok
                                       else "the music after the restart is not the song's start"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
