#!/usr/bin/env python3
"""Synthesises the game's short sounds as 16-bit mono WAV files and its music loop as OGG Vorbis.

    tools/make_sounds.py [--check] [assets/Audio]

Everything is made from sine, triangle and noise voices with simple envelopes; the output is
deterministic (fixed noise seed; the loop is encoded by the archive's oggenc with a fixed stream
serial and quality), so running it again rewrites identical files. --check makes them in a
scratch folder and fails while a committed file differs.
"""
import math
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

# The loop's quality (oggenc's scale): about 45 kbit/s for this mono 22 kHz loop.
OGG_QUALITY = "3"
OGG_SERIAL = "1"

RATE = 22050


def envelope(t, length, attack=0.005, release=0.05):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(freq, length, shape="sine", volume=0.5, decay=0.0):
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        phase = (freq * t) % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * phase)
        elif shape == "triangle":
            v = 4 * abs(phase - 0.5) - 1
        else:
            v = 1.0 if phase < 0.5 else -1.0
        v *= volume * envelope(t, length) * math.exp(-decay * t)
        out.append(v)
    return out


def noise(length, volume=0.3, decay=20.0, rng=random.Random(7)):
    return [rng.uniform(-1, 1) * volume * math.exp(-decay * i / RATE)
            for i in range(int(length * RATE))]


def sweep(start, end, length, volume=0.5):
    out, phase = [], 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        phase += (start + (end - start) * t / length) / RATE
        out.append(math.sin(2 * math.pi * phase) * volume * envelope(t, length, release=0.08))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def sequence(notes):
    out = []
    for freq, length, shape, volume in notes:
        out += tone(freq, length, shape, volume, decay=3.0) if freq else [0.0] * int(length * RATE)
    return out


def note(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    octave = int(name[-1])
    semis = names[name[0]] + (1 if "#" in name else 0) + (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.9 / peak if peak > 0.9 else 1.0
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * scale)) * 32767))
                               for s in samples))


def write_ogg(path, samples):
    tool = shutil.which("oggenc")
    if tool is None:
        sys.exit("make_sounds: oggenc is missing (Debian package vorbis-tools; scripts/setup.sh installs it)")
    with tempfile.TemporaryDirectory() as scratch:
        pcm = Path(scratch) / "loop.wav"
        write(pcm, samples)
        done = subprocess.run([tool, "--quiet", "--quality", OGG_QUALITY, "--serial", OGG_SERIAL,
                               "--discard-comments", "--output", str(path), str(pcm)],
                              capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"make_sounds: oggenc failed on the music loop:\n{done.stderr}")


def music_loop():
    # Four bars of a bright I-V-vi-IV progression at 120 beats per minute: 8 seconds.
    beat = 0.5
    chords = [("C3", "E4", "G4"), ("G2", "D4", "B4"), ("A2", "E4", "C5"), ("F2", "C4", "A4")]
    bass, pad, lead = [], [], []
    melody = ["E5", "G5", "C5", "G5", "D5", "G5", "B4", "D5",
              "C5", "E5", "A4", "E5", "C5", "F5", "A4", "C5"]
    for bar, (root, third, fifth) in enumerate(chords):
        for b in range(4):
            bass += tone(note(root), beat, "triangle", 0.35, decay=2.0)
            pad += mix(tone(note(third), beat, "sine", 0.12), tone(note(fifth), beat, "sine", 0.12))
        for m in melody[bar * 4:(bar + 1) * 4]:
            lead += tone(note(m), beat, "sine", 0.2, decay=4.0)
    return mix(bass, pad, lead)


SOUNDS = ["tap.wav", "gate.wav", "win.wav", "lose.wav", "layer.wav", "topping.wav", "hit.wav",
          "finish.wav", "music.loop.ogg"]


def make(out):
    out.mkdir(parents=True, exist_ok=True)
    write(out / "tap.wav", mix(tone(1200, 0.06, "sine", 0.6, decay=60), noise(0.02, 0.2, 200)))
    write(out / "gate.wav", mix(tone(note("E5"), 0.25, "sine", 0.4, decay=8),
                                tone(note("B5"), 0.25, "sine", 0.25, decay=10)))
    write(out / "win.wav", sequence([(note("C5"), 0.12, "triangle", 0.4),
                                     (note("E5"), 0.12, "triangle", 0.4),
                                     (note("G5"), 0.12, "triangle", 0.4),
                                     (note("C6"), 0.4, "triangle", 0.45)]))
    write(out / "lose.wav", sequence([(note("G4"), 0.18, "square", 0.2),
                                      (note("D#4"), 0.18, "square", 0.2),
                                      (note("C4"), 0.45, "square", 0.2)]))
    write_ogg(out / "music.loop.ogg", music_loop())
    # A soft swish of fluff wrapping round the candy: filtered noise under a rising sine.
    write(out / "layer.wav", mix(sweep(note("C5"), note("G5"), 0.18, 0.25), noise(0.18, 0.12, 18)))
    write(out / "topping.wav", mix(tone(note("A6"), 0.08, "sine", 0.35, decay=40),
                                   tone(note("E7"), 0.08, "sine", 0.2, decay=50)))
    write(out / "hit.wav", mix(tone(90, 0.3, "triangle", 0.6, decay=12), noise(0.25, 0.5, 14)))
    write(out / "finish.wav", sequence([(note("G5"), 0.1, "sine", 0.35),
                                        (note("C6"), 0.1, "sine", 0.35),
                                        (note("E6"), 0.25, "sine", 0.35)]))


def main():
    args = sys.argv[1:]
    check = "--check" in args
    rest = [a for a in args if a != "--check"]
    if any(a.startswith("-") for a in rest) or len(rest) > 1:
        sys.exit("usage: make_sounds.py [--check] [assets/Audio]")
    out = Path(rest[0] if rest else "assets/Audio")
    if not check:
        make(out)
        return
    with tempfile.TemporaryDirectory() as scratch:
        fresh = Path(scratch)
        make(fresh)
        stale = [name for name in SOUNDS
                 if not (out / name).is_file() or (out / name).read_bytes() != (fresh / name).read_bytes()]
    if stale:
        sys.exit(f"make_sounds: {', '.join(stale)} in {out} differ from what the tool makes; "
                 "run tools/make_sounds.py and commit them")
    print(f"make_sounds: the sounds in {out} are up to date")


if __name__ == "__main__":
    main()
