#!/usr/bin/env python3
"""Synthesises the game's sound effects and the four map tunes, then packs them as Ogg Vorbis.

    python3 tools/make_sounds.py            # writes assets/sounds/<name>.ogg
    python3 tools/make_sounds.py --wav      # keeps the 16-bit WAV files beside them
    python3 tools/make_sounds.py --check    # measures the committed files (peak, RMS, loop seam)

Standard library only for the synthesis; sox turns the WAV files into Ogg ("sox in.wav -C 4 out.ogg").
Everything is deterministic: the melodies come from a seeded generator, so a rerun gives the same notes.

The tunes loop seamlessly by construction: every note is written into a ring the length of the loop, so
the tail of a note that rings past the end wraps round onto the start. The file's last sample therefore
leads straight into its first one, as it would anywhere in the middle of the tune.

Names are the clip names the sound manager looks up: Clicked_Sound, Coin_Purchased_Sound and
Background_Music_1 to Background_Music_4 (one per map).
"""

import argparse
import array
import math
import pathlib
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT_DIR = ROOT / "assets" / "sounds"
RATE = 32000  # plenty for these timbres, and keeps the files small
TWO_PI = 2.0 * math.pi

MUSIC_PEAK = 0.80  # about -1.9 dBFS
EFFECT_PEAK = 0.70


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


# --- oscillators and envelopes ----------------------------------------------------------------------------


def envelope(n, attack, decay, sustain, release_from):
    """Per-sample gain: linear attack, exponential-ish decay to sustain, linear release to 0 at n."""
    a = max(1, int(attack * RATE))
    d = max(1, int(decay * RATE))
    r0 = min(n, int(release_from * RATE))
    out = array.array("d", bytes(8 * n))
    level = 0.0
    for i in range(n):
        if i < a:
            level = i / a
        elif i < a + d:
            t = (i - a) / d
            level = sustain + (1.0 - sustain) * (1.0 - t) ** 2
        elif i < r0:
            level = sustain
        if i >= r0:
            out[i] = level * (1.0 - (i - r0) / max(1, n - r0))
        else:
            out[i] = level
    return out


def osc(kind, freq, n, duty=0.5, detune=0.0):
    """n samples of one waveform. Pulses are smoothed a little so they sound round rather than buzzy."""
    out = array.array("d", bytes(8 * n))
    step = freq / RATE
    step2 = freq * (1.0 + detune) / RATE
    phase = 0.0
    phase2 = 0.25
    smooth = 0.0
    for i in range(n):
        if kind == "pulse":
            v = 1.0 if phase < duty else -1.0
            smooth += 0.35 * (v - smooth)
            v = smooth
        elif kind == "tri":
            v = 4.0 * abs(phase - 0.5) - 1.0
        elif kind == "epiano":  # a sine with a fading second partial and a gentle chorus
            v = math.sin(TWO_PI * phase) + 0.25 * math.sin(TWO_PI * 2.0 * phase) * math.exp(-i / (0.15 * RATE))
            v = 0.7 * v + 0.3 * math.sin(TWO_PI * phase2)
        else:
            v = math.sin(TWO_PI * phase)
        out[i] = v
        phase += step
        if phase >= 1.0:
            phase -= 1.0
        phase2 += step2
        if phase2 >= 1.0:
            phase2 -= 1.0
    return out


class Ring:
    """A loop-long buffer; writes past the end wrap round to the start."""

    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.data = array.array("d", bytes(8 * self.n))

    def add(self, start_seconds, samples, gain):
        n = self.n
        d = self.data
        idx = int(round(start_seconds * RATE)) % n
        for v in samples:
            d[idx] += gain * v
            idx += 1
            if idx == n:
                idx = 0


def tone(kind, note, seconds, gain_env=(0.005, 0.08, 0.6), duty=0.5, detune=0.0, tail=0.08):
    n = int((seconds + tail) * RATE)
    wave_ = osc(kind, midi_hz(note), n, duty, detune)
    env = envelope(n, gain_env[0], gain_env[1], gain_env[2], seconds)
    return array.array("d", (w * e for w, e in zip(wave_, env)))


def kick():
    n = int(0.28 * RATE)
    out = array.array("d", bytes(8 * n))
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 45.0 + 75.0 * math.exp(-t / 0.03)
        phase += f / RATE
        out[i] = math.sin(TWO_PI * phase) * math.exp(-t / 0.09) * min(1.0, i / 40.0)
    return out


def snare(rng):
    n = int(0.2 * RATE)
    out = array.array("d", bytes(8 * n))
    lp = 0.0
    for i in range(n):
        t = i / RATE
        lp += 0.5 * (rng.uniform(-1.0, 1.0) - lp)
        body = 0.5 * math.sin(TWO_PI * 185.0 * t) * math.exp(-t / 0.03)
        out[i] = (0.7 * lp * math.exp(-t / 0.05) + body) * min(1.0, i / 30.0)
    return out


def hat(rng, length=0.05):
    n = int(length * RATE)
    out = array.array("d", bytes(8 * n))
    prev = 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        out[i] = (x - prev) * 0.5 * math.exp(-(i / RATE) / (length / 4.0)) * min(1.0, i / 20.0)
        prev = x
    return out


# --- the tunes ---------------------------------------------------------------------------------------------

MAJOR = [0, 2, 4, 5, 7, 9, 11]
DORIAN = [0, 2, 3, 5, 7, 9, 10]
MIXOLYDIAN = [0, 2, 4, 5, 7, 9, 10]

# Chords as scale degrees (0 = the tonic); each chord is stacked in thirds inside the mode.
TUNES = [
    # map 1: a bright, easy shop-floor tune
    dict(name="Background_Music_1", root=60, mode=MAJOR, bpm=104, bars=12, chords=[0, 4, 5, 3],
         lead="pulse", duty=0.25, swing=0.0, seed=11, drums="four", pad="tri"),
    # map 2: a little faster, in G, with a square lead an octave up
    dict(name="Background_Music_2", root=67, mode=MAJOR, bpm=118, bars=16, chords=[0, 5, 3, 4],
         lead="pulse", duty=0.125, swing=0.0, seed=23, drums="busy", pad="pulse"),
    # map 3: slow, swung and mellow, D dorian on an electric piano
    dict(name="Background_Music_3", root=62, mode=DORIAN, bpm=84, bars=8, chords=[0, 3, 0, 4],
         lead="epiano", duty=0.5, swing=0.12, seed=37, drums="lofi", pad="epiano"),
    # map 4: brisk F mixolydian with running arpeggios
    dict(name="Background_Music_4", root=65, mode=MIXOLYDIAN, bpm=126, bars=16, chords=[0, 6, 3, 0],
         lead="tri", duty=0.5, swing=0.0, seed=41, drums="four", pad="pulse"),
]


def degree_note(root, mode, degree):
    octave, step = divmod(degree, 7)
    return root + 12 * octave + mode[step]


def chord_notes(root, mode, degree):
    return [degree_note(root, mode, degree + k) for k in (0, 2, 4)]


def make_melody(rng, spec, bar_chords):
    """A four-bar phrase made of chord tones on strong beats and steps between them, repeated with variation
    (A A' B A'') so the tune has a shape a player can hum."""
    mode_len = 7

    def phrase(start_degree):
        notes = []  # (bar, eighth, length_in_eighths, degree) with bar relative to the phrase
        degree = start_degree
        for bar in range(4):
            chord = bar_chords[bar % len(bar_chords)]
            eighth = 0
            while eighth < 8:
                strong = eighth % 4 == 0
                if rng.random() < (0.12 if strong else 0.25):  # a rest
                    eighth += 1
                    continue
                if strong:
                    targets = [chord + k + 7 for k in (0, 2, 4)]
                    degree = min(targets, key=lambda t: abs(t - degree) + rng.random())
                else:
                    degree += rng.choice([-2, -1, -1, 1, 1, 2])
                degree = max(5, min(degree, 5 + 2 * mode_len))
                length = rng.choice([1, 1, 2, 2, 3]) if eighth < 7 else 1
                length = min(length, 8 - eighth)
                notes.append((bar, eighth, length, degree))
                eighth += length
        return notes

    a = phrase(7)
    b = phrase(11)
    a2 = [n if n[0] < 3 else (n[0], n[1], n[2], n[3] + rng.choice([0, 0, 1, -1])) for n in a]
    a3 = [n for n in a if not (n[0] == 3 and n[1] >= 6)] + [(3, 6, 2, 7)]
    return [a, a2, b, a3]


def render_tune(spec):
    rng = random.Random(spec["seed"])
    beat = 60.0 / spec["bpm"]
    bar_len = 4 * beat
    total = spec["bars"] * bar_len
    ring = Ring(total)
    root, mode = spec["root"], spec["mode"]
    chords = spec["chords"]

    def at(bar, eighth):
        swing = spec["swing"] * beat if eighth % 2 == 1 else 0.0
        return bar * bar_len + eighth * beat / 2.0 + swing

    # chords and bass, one chord per bar
    for bar in range(spec["bars"]):
        degree = chords[bar % len(chords)]
        notes = chord_notes(root, mode, degree)
        pad_kind = spec["pad"]
        if spec["name"].endswith("4"):  # arpeggios in sixteenths
            pattern = [0, 1, 2, 1, 0, 2, 1, 2]
            for i in range(16):
                note = notes[pattern[i % 8]] + 12 * (i // 8 % 2)
                ring.add(bar * bar_len + i * beat / 4.0,
                         tone(pad_kind, note, beat / 4.5, (0.003, 0.05, 0.3), duty=0.25), 0.09)
        elif pad_kind == "epiano":
            for k, note in enumerate(notes):
                ring.add(bar * bar_len + k * 0.02, tone("epiano", note, bar_len * 0.9, (0.01, 0.6, 0.45),
                                                        detune=0.004, tail=0.4), 0.11)
        else:  # off-beat stabs
            for hit in (1, 3, 5, 7):
                for note in notes:
                    ring.add(at(bar, hit), tone(pad_kind, note, beat * 0.35, (0.004, 0.08, 0.4),
                                                duty=0.5), 0.06)
        bass_root = degree_note(root - 24, mode, degree)
        for hit, (step, length) in enumerate([(0, 1.5), (0, 0.5), (4, 1.0), (2, 1.0)]):
            note = bass_root if step == 0 else degree_note(root - 24, mode, degree + step)
            start = [0.0, 1.5, 2.0, 3.0][hit]
            ring.add(bar * bar_len + start * beat + (spec["swing"] * beat if start % 1 else 0.0),
                     tone("tri" if spec["pad"] != "epiano" else "sine", note, length * beat * 0.9,
                          (0.004, 0.1, 0.7)), 0.30)

    # melody: the phrases repeat over the whole loop
    phrases = make_melody(rng, spec, chords)
    lead_gain = 0.20 if spec["lead"] == "pulse" else 0.26
    for p in range(spec["bars"] // 4):
        for bar, eighth, length, degree in phrases[p % len(phrases)]:
            note = degree_note(root, mode, degree)
            ring.add(at(4 * p + bar, eighth),
                     tone(spec["lead"], note, length * beat / 2.0 * 0.92, (0.006, 0.07, 0.65),
                          duty=spec["duty"], detune=0.003), lead_gain)

    # drums
    k, s = kick(), snare(rng)
    hats = [hat(rng) for _ in range(4)]
    for bar in range(spec["bars"]):
        style = spec["drums"]
        if style == "four":
            for b in range(4):
                ring.add(bar * bar_len + b * beat, k, 0.55)
            for b in (1, 3):
                ring.add(bar * bar_len + b * beat, s, 0.30)
        elif style == "busy":
            for t in (0.0, 1.5, 2.0):
                ring.add(bar * bar_len + t * beat, k, 0.55)
            for b in (1, 3):
                ring.add(bar * bar_len + b * beat, s, 0.32)
        else:  # lofi: lazy kick, soft snare
            for t in (0.0, 2.5 + spec["swing"]):
                ring.add(bar * bar_len + t * beat, k, 0.5)
            for b in (1, 3):
                ring.add(bar * bar_len + b * beat, s, 0.22)
        for e in range(8):
            ring.add(at(bar, e), hats[e % 4], 0.10 if e % 2 else 0.14)

    return finish(ring.data, MUSIC_PEAK)


def finish(samples, peak):
    """Takes out any DC offset and scales to the wanted peak."""
    mean = sum(samples) / len(samples)
    top = max(abs(v - mean) for v in samples) or 1.0
    scale = peak / top
    return array.array("d", ((v - mean) * scale for v in samples))


# --- the effects -------------------------------------------------------------------------------------------


def click_sound():
    """A short round "tock": a falling sine blip over a tiny noise tick, 70 ms."""
    rng = random.Random(5)
    n = int(0.07 * RATE)
    out = array.array("d", bytes(8 * n))
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 700.0 + 900.0 * math.exp(-t / 0.012)
        phase += f / RATE
        env = math.exp(-t / 0.018) * min(1.0, i / 16.0) * (1.0 - i / n)
        tick = rng.uniform(-1.0, 1.0) * math.exp(-t / 0.002) * 0.3
        out[i] = env * (math.sin(TWO_PI * phase) + tick)
    return finish(out, EFFECT_PEAK)


def coin_sound():
    """Two bright chime notes (B5 then E6), the second ringing out: 0.6 s."""
    n = int(0.6 * RATE)
    out = array.array("d", bytes(8 * n))
    for start, note, length in ((0.0, 83, 0.08), (0.07, 88, 0.5)):
        f = midi_hz(note)
        s0 = int(start * RATE)
        for i in range(int(length * RATE)):
            if s0 + i >= n:
                break
            t = i / RATE
            env = math.exp(-t / (0.04 if length < 0.1 else 0.16)) * min(1.0, i / 24.0)
            v = math.sin(TWO_PI * f * t) + 0.35 * math.sin(TWO_PI * 2 * f * t) + 0.12 * math.sin(TWO_PI * 3 * f * t)
            out[s0 + i] += env * v
    for i in range(int(0.05 * RATE)):  # land softly on zero
        out[n - 1 - i] *= i / (0.05 * RATE)
    return finish(out, EFFECT_PEAK)


# --- files -------------------------------------------------------------------------------------------------


def write_wav(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in samples))
        if sys.byteorder != "little":
            frames.byteswap()
        w.writeframes(frames.tobytes())


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        assert w.getsampwidth() == 2
        raw = w.readframes(w.getnframes())
        channels = w.getnchannels()
    frames = array.array("h")
    frames.frombytes(raw)
    if sys.byteorder != "little":
        frames.byteswap()
    return [frames[i] / 32768.0 for i in range(0, len(frames), channels)]


def measure(path, loop):
    """Peak and RMS in dBFS, and for loops the jump across the seam against the tune's typical step."""
    with tempfile.TemporaryDirectory() as tmp:
        decoded = pathlib.Path(tmp) / "d.wav"
        subprocess.run(["sox", str(path), "-b", "16", str(decoded)], check=True)
        x = read_wav(decoded)
    peak = max(abs(v) for v in x)
    rms = math.sqrt(sum(v * v for v in x) / len(x))
    line = f"{path.name:28s} {len(x) / RATE:6.2f} s  peak {20 * math.log10(peak):6.2f} dBFS  rms {20 * math.log10(rms):6.2f} dBFS"
    ok = peak < 0.999
    if loop:
        steps = sorted(abs(x[i + 1] - x[i]) for i in range(len(x) - 1))
        p99 = steps[int(0.99 * len(steps))]
        seam = abs(x[0] - x[-1])
        line += f"  seam {seam:.4f} (99% of steps below {p99:.4f})"
        ok = ok and seam <= p99
    else:
        line += f"  ends {abs(x[0]):.4f} / {abs(x[-1]):.4f}"
        ok = ok and abs(x[-1]) < 0.01
    print(line + ("" if ok else "  <-- FAILS"))
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", type=pathlib.Path, default=OUT_DIR)
    ap.add_argument("--wav", action="store_true", help="keep the WAV files too")
    ap.add_argument("--check", action="store_true", help="only measure the files in --out")
    args = ap.parse_args()
    if not shutil.which("sox"):
        sys.exit("sox is needed (Debian package sox)")
    args.out.mkdir(parents=True, exist_ok=True)

    names = ["Clicked_Sound", "Coin_Purchased_Sound"] + [t["name"] for t in TUNES]
    if not args.check:
        makers = {"Clicked_Sound": click_sound, "Coin_Purchased_Sound": coin_sound}
        for t in TUNES:
            makers[t["name"]] = lambda t=t: render_tune(t)
        for name in names:
            wav_path = args.out / f"{name}.wav"
            write_wav(wav_path, makers[name]())
            subprocess.run(["sox", str(wav_path), "-C", "4", str(args.out / f"{name}.ogg")], check=True)
            if not args.wav:
                wav_path.unlink()
    ok = all(measure(args.out / f"{n}.ogg", n.startswith("Background_Music_")) for n in names)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
