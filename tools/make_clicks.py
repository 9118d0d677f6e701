#!/usr/bin/env python3
"""Generates the six click samples that play on "LFO Rate" changes.

Each click is a short mono recording at 44.1 kHz: a decaying tone burst with a
little filtered noise, different in pitch, length and colour so that the six
slots are easy to tell apart. The result is written as 16-bit FLAC files
(resources/clicks/click1.flac .. click6.flac) through the `flac` encoder.

Usage: tools/make_clicks.py [output folder]
The output is deterministic: the noise comes from a fixed seed.
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

SAMPLE_RATE = 44100

# (tone Hz, length ms, decay time constant ms, noise share, noise low-pass coefficient)
CLICKS = [
    (1850.0, 18, 3.0, 0.35, 0.55),
    (2600.0, 14, 2.2, 0.25, 0.35),
    (1200.0, 24, 4.5, 0.45, 0.70),
    (3400.0, 11, 1.6, 0.20, 0.25),
    (900.0, 30, 6.0, 0.55, 0.80),
    (2200.0, 20, 3.5, 0.65, 0.45),
]


def render(tone_hz, length_ms, decay_ms, noise_share, lowpass, rng):
    count = int(SAMPLE_RATE * length_ms / 1000)
    decay = decay_ms / 1000.0
    smoothed = 0.0
    samples = []
    for n in range(count):
        t = n / SAMPLE_RATE
        envelope = math.exp(-t / decay)
        attack = min(1.0, n / 8.0)  # eight-sample attack keeps the start free of a step
        smoothed = lowpass * smoothed + (1.0 - lowpass) * rng.uniform(-1.0, 1.0)
        tone = math.sin(2.0 * math.pi * tone_hz * t)
        value = 0.7 * attack * envelope * ((1.0 - noise_share) * tone + noise_share * smoothed * 2.0)
        samples.append(max(-1.0, min(1.0, value)))
    # a short fade-out so the click ends on silence
    fade = min(32, count)
    for i in range(fade):
        samples[count - fade + i] *= (fade - 1 - i) / fade
    return samples


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(SAMPLE_RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "clicks")
    os.makedirs(target, exist_ok=True)
    rng = random.Random(20261226)
    with tempfile.TemporaryDirectory() as scratch:
        for index, spec in enumerate(CLICKS, start=1):
            wav = os.path.join(scratch, f"click{index}.wav")
            write_wav(wav, render(*spec, rng))
            flac = os.path.join(target, f"click{index}.flac")
            subprocess.run(["flac", "--silent", "--force", "--best", "--no-padding",
                            "--no-seektable", "-o", flac, wav], check=True)
            print(flac)


if __name__ == "__main__":
    main()
