#!/usr/bin/env python3
"""Synthesises the new-order ring sound (assets/ring.wav).

A two-tone chime ("ding-dong": a high note, then a lower one) with soft bell partials and an
exponential decay, followed by a quiet pause, so that plays back to back are heard as separate
rings. The ring repeats the file without any gap, so the pause is part of the sound.

Format: RIFF/WAVE, PCM, 2 channels, 44,100 frames per second, 16 bits per sample; the data
chunk is exactly 659,420 bytes (164,855 frames, 3,738 ms), 659,464 bytes in all.

Deterministic: the same script always writes the same bytes. Only the standard library is used.
Usage: make-ring-wav.py [OUTPUT]   (default: assets/ring.wav beside this script's folder)
"""

import math
import os
import struct
import sys
import wave

RATE = 44100
CHANNELS = 2
SAMPLE_BYTES = 2
FRAMES = 164855  # 659,420 data bytes / 4 bytes per frame
PEAK = 0.55  # of full scale, after mixing

# (start in seconds, fundamental in Hz, loudness, decay time constant in seconds)
NOTES = [
    (0.000, 1318.51, 1.00, 0.42),  # E6
    (0.420, 1046.50, 0.95, 0.55),  # C6
]
# Bell-like partials: (frequency ratio, relative loudness, faster decay factor)
PARTIALS = [
    (1.000, 1.00, 1.0),
    (2.000, 0.32, 1.6),
    (3.010, 0.12, 2.4),
    (4.160, 0.05, 3.2),
]
ATTACK = 0.004  # seconds of fade-in against clicks
FADE_OUT_END = 2.30  # every note is faded to silence by this moment; the rest is the pause
# A small difference between the two channels makes the chime a little wider.
PAN = [(0.92, 1.00), (1.00, 0.92)]


def note_sample(t, freq, decay):
    if t < 0.0:
        return 0.0
    env = math.exp(-t / decay)
    if t < ATTACK:
        env *= t / ATTACK
    value = 0.0
    for ratio, loud, faster in PARTIALS:
        value += loud * math.exp(-t * (faster - 1.0) / decay) * math.sin(2.0 * math.pi * freq * ratio * t)
    return env * value


def fade(t):
    """1 until shortly before FADE_OUT_END, then a raised-cosine fade to 0."""
    start = FADE_OUT_END - 0.35
    if t <= start:
        return 1.0
    if t >= FADE_OUT_END:
        return 0.0
    x = (t - start) / (FADE_OUT_END - start)
    return 0.5 * (1.0 + math.cos(math.pi * x))


def synthesise():
    left = [0.0] * FRAMES
    right = [0.0] * FRAMES
    last = int(FADE_OUT_END * RATE) + 1
    for n, (start, freq, loud, decay) in enumerate(NOTES):
        pl, pr = PAN[n % len(PAN)]
        first = int(start * RATE)
        for i in range(first, min(last, FRAMES)):
            t = i / RATE
            v = loud * note_sample(t - start, freq, decay) * fade(t)
            left[i] += v * pl
            right[i] += v * pr
    top = max(max(abs(v) for v in left), max(abs(v) for v in right)) or 1.0
    scale = PEAK * 32767.0 / top
    out = bytearray()
    for l, r in zip(left, right):
        out += struct.pack("<hh", int(round(l * scale)), int(round(r * scale)))
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "ring.wav")
    data = synthesise()
    assert len(data) == FRAMES * CHANNELS * SAMPLE_BYTES == 659420
    with wave.open(path, "wb") as w:
        w.setnchannels(CHANNELS)
        w.setsampwidth(SAMPLE_BYTES)
        w.setframerate(RATE)
        w.writeframes(data)
    size = os.path.getsize(path)
    if size != 659464:
        sys.exit(f"{path}: {size} bytes, expected 659464")
    print(f"{path}: {size} bytes, {FRAMES * 1000 // RATE} ms")


if __name__ == "__main__":
    main()
