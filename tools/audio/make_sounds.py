#!/usr/bin/env python3
"""Synthesises the game's sound effects and background music into assets/audio/ as mono 16-bit WAV.

Everything is made from sines, soft noise and simple envelopes, so the output is the same on every run:
    python3 tools/audio/make_sounds.py [--out DIR]
"""
import argparse
import math
import os
import random
import struct
import wave

EFFECT_RATE = 22050
MUSIC_RATE = 11025  # the music is soft and low; half the rate keeps the loop small


def note(name):
    """'A4' -> Hz (equal temperament, A4 = 440)."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    base, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    semis = names[base] + shift + (int(rest) - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def tone(freq, seconds, rate, attack=0.005, decay=8.0, partials=((1, 1.0),), vibrato=0.0, glide=0.0):
    """A tone with a short linear attack and an exponential decay; glide bends the pitch (octaves/s)."""
    n = int(seconds * rate)
    out = [0.0] * n
    phase = [0.0] * len(partials)
    for i in range(n):
        t = i / rate
        f = freq * 2 ** (glide * t)
        if vibrato:
            f *= 1 + 0.004 * math.sin(2 * math.pi * vibrato * t)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-decay * t)
        # fade the last 10 ms so no tone ends in a click
        env *= min(1.0, (n - i) / (0.01 * rate))
        s = 0.0
        for k, (mult, amp) in enumerate(partials):
            phase[k] += 2 * math.pi * f * mult / rate
            s += amp * math.sin(phase[k])
        out[i] = s * env
    return out


def mix(into, sound, at, rate, gain=1.0, wrap=False):
    start = int(at * rate)
    for i, s in enumerate(sound):
        j = start + i
        if j >= len(into):
            if not wrap:
                break
            j %= len(into)
        into[j] += s * gain


def silence(seconds, rate):
    return [0.0] * int(seconds * rate)


def normalise(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def lowpass(samples, amount, circular=False):
    """One-pole smoothing; amount in (0, 1], smaller is darker. circular starts from the state the end
    of the buffer leaves, so a loop stays seamless."""
    y = 0.0
    if circular:
        for s in samples:
            y += amount * (s - y)
    out = []
    for s in samples:
        y += amount * (s - y)
        out.append(y)
    return out


def edges(samples, rate, fade_in=0.001, fade_out=0.004):
    """Short fades at both ends so no effect starts or stops with a pop."""
    n_in, n_out = max(1, int(fade_in * rate)), max(1, int(fade_out * rate))
    out = list(samples)
    for i in range(min(n_in, len(out))):
        out[i] *= i / n_in
    for i in range(min(n_out, len(out))):
        out[-1 - i] *= i / n_out
    return out


def write(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


PLUCK = ((1, 1.0), (2, 0.35), (3, 0.12))
BELL = ((1, 1.0), (2.0, 0.5), (3.01, 0.25), (4.2, 0.1))
SOFT = ((1, 1.0), (2, 0.15))


def fill_tick(pitch):
    # A short, bright wooden tick; three pitches so a run of fills does not sound mechanical.
    s = tone(note(pitch), 0.09, EFFECT_RATE, attack=0.002, decay=45, partials=PLUCK)
    return normalise(s, 0.55)


def mark():
    # Lower and drier than a fill: a soft knock.
    s = tone(note("G4"), 0.08, EFFECT_RATE, attack=0.002, decay=55, partials=((1, 1.0), (1.5, 0.3)), glide=-2.0)
    return normalise(s, 0.5)


def wrong_buzz():
    # Two low, slightly detuned square-ish tones falling a little: clearly "no", not harsh.
    rate = EFFECT_RATE
    partials = ((1, 1.0), (3, 0.3), (5, 0.12))
    a = tone(note("A2") * 1.01, 0.32, rate, attack=0.004, decay=7, partials=partials, glide=-0.5)
    b = tone(note("A2") * 0.99, 0.32, rate, attack=0.004, decay=7, partials=partials, glide=-0.5)
    out = silence(0.34, rate)
    mix(out, a, 0, rate)
    mix(out, b, 0, rate)
    return normalise(lowpass(out, 0.35), 0.6)


def button_click():
    rng = random.Random(7)
    rate = EFFECT_RATE
    n = int(0.035 * rate)
    noise = [rng.uniform(-1, 1) * math.exp(-160 * i / rate) for i in range(n)]
    body = tone(note("E6"), 0.035, rate, attack=0.001, decay=120, partials=SOFT)
    out = [0.4 * a + b for a, b in zip(lowpass(noise, 0.5), body)]
    return normalise(out, 0.45)


def mode_switch():
    # Two quick rising notes.
    rate = EFFECT_RATE
    out = silence(0.22, rate)
    mix(out, tone(note("E5"), 0.12, rate, attack=0.003, decay=25, partials=PLUCK), 0.0, rate)
    mix(out, tone(note("B5"), 0.14, rate, attack=0.003, decay=22, partials=PLUCK), 0.07, rate)
    return normalise(out, 0.45)


def win_jingle():
    # A rising major arpeggio that lands on a held bell chord.
    rate = EFFECT_RATE
    out = silence(1.9, rate)
    for k, name in enumerate(["C5", "E5", "G5", "C6"]):
        mix(out, tone(note(name), 0.5, rate, attack=0.004, decay=6, partials=BELL), 0.11 * k, rate, 0.8)
    for name in ["C5", "E5", "G5", "C6"]:
        mix(out, tone(note(name), 1.45, rate, attack=0.01, decay=2.2, partials=BELL, vibrato=5), 0.45, rate, 0.45)
    return normalise(out, 0.7)


def lose_tune():
    # A slow falling minor line with a soft low tail.
    rate = EFFECT_RATE
    out = silence(1.8, rate)
    for k, name in enumerate(["E4", "D#4", "D4"]):
        mix(out, tone(note(name), 0.45, rate, attack=0.01, decay=4, partials=SOFT, vibrato=4), 0.26 * k, rate)
    mix(out, tone(note("C#4"), 0.95, rate, attack=0.02, decay=2.5, partials=SOFT, vibrato=4, glide=-0.08), 0.78, rate)
    return normalise(lowpass(out, 0.6), 0.6)


def music_loop():
    """Twenty seconds of a calm I-vi-IV-V progression: a pad, a plucked arpeggio and a sparse melody.
    Notes that run past the end wrap to the start, so the file loops without a seam."""
    rate = MUSIC_RATE
    bar = 2.5
    chords = [["C3", "G3", "C4", "E4"], ["A2", "E3", "A3", "C4"], ["F2", "C3", "F3", "A3"], ["G2", "D3", "G3", "B3"]]
    melody = [
        [("E5", 0.0), ("G5", 1.25)], [("C5", 0.0), ("E5", 1.25)], [("A4", 0.0), ("C5", 1.25)], [("B4", 0.0), ("D5", 1.25)],
        [("G5", 0.0), ("E5", 0.625), ("C5", 1.25)], [("E5", 0.0), ("A4", 1.25)], [("F5", 0.0), ("C5", 1.25)],
        [("D5", 0.0), ("B4", 0.625), ("G4", 1.25)],
    ]
    total = bar * 8
    out = silence(total, rate)
    for b in range(8):
        start = b * bar
        chord = chords[b % 4]
        for name in chord:
            pad = tone(note(name), bar + 0.8, rate, attack=0.6, decay=0.5, partials=SOFT, vibrato=0.3)
            mix(out, pad, start, rate, 0.22, wrap=True)
        for k in range(8):  # eighth-note arpeggio up and back down the chord, an octave up
            name = chord[[0, 1, 2, 3, 2, 1, 2, 3][k]]
            f = note(name) * 2
            mix(out, tone(f, 0.9, rate, attack=0.004, decay=5, partials=PLUCK), start + k * bar / 8, rate, 0.16, wrap=True)
        for name, at in melody[b]:
            mix(out, tone(note(name), 1.4, rate, attack=0.01, decay=2.4, partials=BELL, vibrato=4.5),
                start + at, rate, 0.2, wrap=True)
    return normalise(lowpass(out, 0.55, circular=True), 0.5)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(root, "assets", "audio"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    effects = {
        "fill_tick_1": fill_tick("C6"),
        "fill_tick_2": fill_tick("D6"),
        "fill_tick_3": fill_tick("E6"),
        "mark": mark(),
        "wrong_buzz": wrong_buzz(),
        "button_click": button_click(),
        "mode_switch": mode_switch(),
        "win_jingle": win_jingle(),
        "lose": lose_tune(),
    }
    for name, samples in effects.items():
        write(os.path.join(args.out, name + ".wav"), edges(samples, EFFECT_RATE), EFFECT_RATE)
    write(os.path.join(args.out, "music_bg.wav"), music_loop(), MUSIC_RATE)
    for name in sorted(os.listdir(args.out)):
        print(f"{name:18} {os.path.getsize(os.path.join(args.out, name)):8} bytes")


if __name__ == "__main__":
    main()
