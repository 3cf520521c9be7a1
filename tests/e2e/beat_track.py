"""Writes a test song: a kick on every beat and a hat between, over faint noise.

Usage: beat_track.py OUT.wav SECONDS [BPM] [SEED]   (44.1 kHz, 16-bit stereo)
"""
import math
import random
import struct
import sys
import wave


def main():
    out_path, seconds = sys.argv[1], float(sys.argv[2])
    bpm = float(sys.argv[3]) if len(sys.argv) > 3 else 128
    random.seed(int(sys.argv[4]) if len(sys.argv) > 4 else 3)
    rate = 44100
    period = 60.0 / bpm * rate
    out = bytearray()
    for i in range(int(seconds * rate)):
        t = i % period
        kick = math.sin(2 * math.pi * 60 * t / rate) * math.exp(-t / 2500) * 0.8 if t < 8000 else 0
        hat = (random.random() * 2 - 1) * 0.15 * math.exp(-((i + period / 2) % period) / 600)
        s = int(max(-1, min(1, kick + hat + (random.random() * 2 - 1) * 0.01)) * 32000)
        out += struct.pack('<hh', s, s)
    with wave.open(out_path, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(out))


if __name__ == '__main__':
    main()
