#!/usr/bin/env python3
"""Synthesises the app's interface sounds and music loops into assets/sounds/.

Everything is made from sine, triangle and square waves and seeded noise, so running it again
writes the same files. The app reads the WAV files it writes; it never runs this script.

    python3 tools/sounds/make_sounds.py [output folder]
"""
import math
import os
import random
import struct
import sys
import wave

SFX_RATE = 44100
MUSIC_RATE = 22050


def write_wav(path, samples, rate):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.89 / peak if peak > 0.89 else 1.0
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


def sine(phase):
    return math.sin(2 * math.pi * phase)


def triangle(phase):
    p = phase % 1.0
    return 4 * p - 1 if p < 0.5 else 3 - 4 * p


def square(phase, duty=0.5):
    return 1.0 if (phase % 1.0) < duty else -1.0


def envelope(t, length, attack=0.004, release=None):
    """Fast attack, exponential-ish decay to zero at `length`."""
    if t < 0 or t >= length:
        return 0.0
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = release if release is not None else length
    tail = max(0.0, 1.0 - t / length)
    return a * tail ** (length / r)


def tone(freq_at, length, rate, wave_fn=sine, attack=0.004, sharp=1.0, gain=1.0):
    """A note whose frequency may glide: freq_at(t) gives Hz at time t."""
    out = []
    phase = 0.0
    for i in range(int(length * rate)):
        t = i / rate
        phase += freq_at(t) / rate
        out.append(gain * wave_fn(phase) * envelope(t, length, attack) ** sharp)
    return out


def mix(*tracks, offsets=None):
    offsets = offsets or [0] * len(tracks)
    size = max(o + len(t) for t, o in zip(tracks, offsets))
    out = [0.0] * size
    for track, offset in zip(tracks, offsets):
        for i, s in enumerate(track):
            out[offset + i] += s
    return out


def noise(length, rate, seed, gain=1.0):
    rnd = random.Random(seed)
    return [gain * (rnd.random() * 2 - 1) * envelope(i / rate, length, 0.001) ** 3
            for i in range(int(length * rate))]


def glide(start, end, length):
    return lambda t: start + (end - start) * min(1.0, t / length)


def at(seconds, rate=SFX_RATE):
    return int(seconds * rate)


def make_sfx():
    r = SFX_RATE
    sounds = {}
    # A short wooden tick: a bright blip over a breath of noise.
    sounds["click"] = mix(tone(lambda t: 1400, 0.05, r, sine, sharp=3),
                          tone(lambda t: 2800, 0.02, r, sine, sharp=2, gain=0.3),
                          noise(0.012, r, 1, 0.25))
    # Two quick rising notes (B5, E6), like a coin dropping in.
    sounds["coin"] = mix(tone(lambda t: 988, 0.08, r, lambda p: square(p, 0.25), gain=0.5),
                         tone(lambda t: 1319, 0.28, r, lambda p: square(p, 0.25), sharp=1.5, gain=0.5),
                         offsets=[0, at(0.07)])
    # A round pop that drops in pitch: the play and stop button.
    sounds["boton"] = tone(glide(720, 420, 0.12), 0.14, r, sine, sharp=2)
    # Menus sliding open and shut: an upward and a downward sweep.
    sounds["open"] = mix(tone(glide(380, 920, 0.18), 0.2, r, triangle, sharp=1.2),
                         tone(glide(760, 1840, 0.18), 0.2, r, sine, sharp=2, gain=0.25))
    sounds["close"] = mix(tone(glide(920, 380, 0.18), 0.2, r, triangle, sharp=1.2),
                          tone(glide(1840, 760, 0.18), 0.2, r, sine, sharp=2, gain=0.25))
    # Two low buzzes: that did not work.
    buzz = tone(lambda t: 196, 0.14, r, lambda p: square(p, 0.5), attack=0.01, gain=0.35)
    sounds["wrong"] = mix(buzz, buzz, offsets=[0, at(0.17)])
    # A bright arpeggio (C6, E6, G6): a like.
    notes = [1047, 1319, 1568]
    sounds["like"] = mix(*[tone(lambda t, f=f: f, 0.22, r, sine, sharp=1.5, gain=0.6) for f in notes],
                         offsets=[at(0.06 * i) for i in range(3)])
    # The official account's like: a longer arpeggio with a shimmer on top.
    notes = [1047, 1319, 1568, 2093]
    shimmer = tone(lambda t: 3136 + 40 * sine(t * 12), 0.5, r, sine, sharp=2, gain=0.15)
    sounds["mirelLike"] = mix(*[tone(lambda t, f=f: f, 0.3, r, triangle, sharp=1.3, gain=0.5) for f in notes],
                              shimmer, offsets=[at(0.07 * i) for i in range(4)] + [at(0.2)])
    # A camera shutter: two clicks of noise.
    sounds["shutter"] = mix(noise(0.05, r, 7, 0.9), noise(0.07, r, 8, 0.7),
                            tone(lambda t: 3000, 0.015, r, sine, gain=0.4), offsets=[0, at(0.08), 0])
    return sounds


def note_freq(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def song(melody, bass, bpm, rate, lead=triangle):
    """melody/bass: lists of (semitones from A4 or None for a rest, beats)."""
    beat = 60.0 / bpm
    total = sum(b for _, b in melody) * beat
    out = [0.0] * int(total * rate)

    def lay(part, wave_fn, gain, sharp):
        t = 0.0
        for pitch, beats in part:
            length = beats * beat
            if pitch is not None:
                # Notes end a little early so the loop's seam is silent.
                sound = tone(lambda _t, f=note_freq(pitch): f, length * 0.92, rate, wave_fn, attack=0.01,
                             sharp=sharp, gain=gain)
                start = int(t * rate)
                for i, s in enumerate(sound):
                    if start + i < len(out):
                        out[start + i] += s
            t += length

    lay(melody, lead, 0.45, 0.6)
    lay(bass, sine, 0.5, 0.4)
    return out


def make_music():
    # Outside the film maker: a light tune in C major, 112 beats a minute, 16 beats.
    C, D, E, F, G, A, B = 3, 5, 7, 8, 10, 12, 14
    intro_melody = [(E, 1), (G, 1), (A, 0.5), (G, 0.5), (E, 1), (D, 1), (E, 1), (C, 2),
                    (E, 1), (G, 1), (A, 1), (C + 12, 1), (B, 1), (G, 1), (A, 2)]
    intro_bass = [(C - 24, 2), (A - 36, 2), (F - 24, 2), (G - 24, 2),
                  (C - 24, 2), (A - 36, 2), (F - 24, 2), (G - 24, 2)]
    # In the film maker: a busier loop in G, 124 beats a minute, 16 beats, square lead.
    g_melody = [(G, 0.5), (B, 0.5), (D + 12, 0.5), (B, 0.5), (A, 1), (G, 1),
                (E, 0.5), (G, 0.5), (A, 0.5), (B, 0.5), (A, 2),
                (G, 0.5), (B, 0.5), (D + 12, 0.5), (E + 12, 0.5), (D + 12, 1), (B, 1),
                (A, 0.5), (B, 0.5), (A, 0.5), (F + 1, 0.5), (G, 2)]
    g_bass = [(G - 36, 1), (D - 24, 1), (G - 36, 1), (D - 24, 1), (C - 24, 1), (G - 24, 1), (D - 24, 1), (A - 36, 1),
              (G - 36, 1), (D - 24, 1), (E - 24, 1), (B - 36, 1), (C - 24, 1), (D - 24, 1), (G - 36, 2)]
    return {
        "music_intro": song(intro_melody, intro_bass, 112, MUSIC_RATE),
        "music_ingame": song(g_melody, g_bass, 124, MUSIC_RATE, lambda p: square(p, 0.3) * 0.6),
    }


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, samples in make_sfx().items():
        write_wav(os.path.join(folder, name + ".wav"), samples, SFX_RATE)
    for name, samples in make_music().items():
        write_wav(os.path.join(folder, name + ".wav"), samples, MUSIC_RATE)


if __name__ == "__main__":
    main()
