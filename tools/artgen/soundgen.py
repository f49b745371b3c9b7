#!/usr/bin/env python3
"""Makes the game's sounds with sox from notes and envelopes, and encodes the music with lame.

  soundgen.py --output DIR [--work DIR]

Writes button_tap.wav, jump.wav, break_record.wav (16-bit PCM, mono, 44.1 kHz, every sound
rising from and falling back to silence, so no click at either end) and lobby.mp3 (a 32 s
loop in D major pentatonic: melody, bass, soft chords and a light beat; what rings past the
loop's end is folded back onto its start, so the loop has no gap and no click).

sox runs in repeatable mode without dither, and lame writes no tags but its own gapless
header (encoder delay and padding, which libmpg123 removes): two runs give the same bytes.
"""

import argparse
import os
import shutil
import subprocess
import sys

RATE = 44100
SOX = ["sox", "-R", "-D", "-V1"]

NOTE_NAMES = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2, "G#": -1,
              "A": 0, "A#": 1, "B": 2}


def freq(note):
    """Frequency of a note name such as "F#5" (equal temperament, A4 = 440 Hz)."""
    name, octave = note[:-1], int(note[-1])
    return 440.0 * 2 ** ((NOTE_NAMES[name] + 12 * (octave - 4)) / 12.0)


def sox(*args):
    result = subprocess.run(SOX + [str(a) for a in args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode("utf-8", "replace"))
        raise SystemExit("soundgen: sox failed")
    return result.stderr.decode("utf-8", "replace")


class Work:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def file(self, stem="part"):
        self.count += 1
        return os.path.join(self.folder, "%s_%04d.wav" % (stem, self.count))


def raw_format():
    # Work files hold floats, so sums of voices never clip before the final level is set.
    return ["-r", RATE, "-c", "1", "-b", "32", "-e", "floating-point"]


def tone(work, length, partials, attack, release, gain_db, shape="q", held=False):
    """A note of the given length: sine partials (frequency, level), rising over `attack`
    seconds, then falling over `release` seconds to silence, which lasts to its end; a held
    note keeps its level until the release ends it at its end."""
    out = work.file("tone")
    stop = length if held else min(length, attack + release)
    envelope = ["fade", shape, "%.4f" % attack, "%.4f" % stop, "%.4f" % release,
                "pad", "0", "%.4f" % (length - stop), "gain", gain_db]
    spec = []
    for i, (f, _) in enumerate(partials):
        spec += ["sine"] + (["mix"] if i else []) + ["%.3f" % f]
    # Per-partial levels: the synth effect mixes equal parts, so each level is applied by
    # rendering the partials apart when they differ.
    if len(set(level for _, level in partials)) > 1:
        parts = []
        total = sum(level for _, level in partials)
        for f, level in partials:
            p = work.file("partial")
            sox("-n", *raw_format(), p, "synth", "%.4f" % length, "sine", "%.3f" % f, "vol", "%.4f" % (level / total))
            parts.append(p)
        mixed = work.file("mixed")
        if len(parts) > 1:
            sox("-m", *sum([["-v", "1"] + [p] for p in parts], []), mixed)
        else:
            shutil.copyfile(parts[0], mixed)
        sox(mixed, out, *envelope)
    else:
        sox("-n", *raw_format(), out, "synth", "%.4f" % length, *spec, *envelope)
    return out


def silence(work, length):
    out = work.file("rest")
    sox("-n", *raw_format(), out, "trim", "0", "%.4f" % length)
    return out


def concat(work, parts, stem="voice"):
    out = work.file(stem)
    sox(*parts, out)
    return out


def mix(work, parts, stem="mix"):
    out = work.file(stem)
    # -v 1 for every input: the voices' own levels decide the balance.
    sox("-m", *sum([["-v", "1", p] for p in parts], []), out)
    return out


def finish(src, dst, peak_db=-1.0):
    """16-bit mono WAV, loudest sample at peak_db."""
    sox(src, "-b", "16", "-e", "signed-integer", "-c", "1", "-r", RATE, dst, "norm", peak_db)


# --- Effects -------------------------------------------------------------------------------

def button_tap(work, dst):
    # A soft wooden tap: a short high note with a hollow fifth above, gone in 90 ms.
    t = tone(work, 0.09, [(1046.5, 1.0), (1568.0, 0.45), (2093.0, 0.2)], 0.002, 0.085, -3, shape="l")
    finish(t, dst, -3.0)


def jump(work, dst):
    # A springy rise: a sine sweeping up an octave and a half with a brighter copy above.
    a = work.file("sweep")
    sox("-n", *raw_format(), a, "synth", "0.22", "sine", "330:990", "fade", "q", "0.004", "0.22", "0.16")
    b = work.file("sweep")
    sox("-n", *raw_format(), b, "synth", "0.22", "triangle", "660:1980", "vol", "0.25",
        "fade", "q", "0.004", "0.22", "0.18")
    finish(mix(work, [a, b]), dst, -3.0)


def break_record(work, dst):
    # A little fanfare: D major pentatonic bells climbing to a held chord.
    notes = [("D5", 0.0), ("F#5", 0.09), ("A5", 0.18), ("B5", 0.27), ("D6", 0.36)]
    parts = []
    for note, start in notes:
        f = freq(note)
        length = 1.1 - start
        bell = tone(work, length, [(f, 1.0), (2 * f, 0.35), (3 * f, 0.12)], 0.004, length - 0.01, -8, shape="l")
        if start:
            delayed = work.file("bell")
            sox(bell, delayed, "pad", "%.3f" % start)
            bell = delayed
        parts.append(bell)
    chord = tone(work, 0.75, [(freq("D4"), 1.0), (freq("A4"), 0.8), (freq("F#5"), 0.6)], 0.05, 0.6, -14)
    held = work.file("chord")
    sox(chord, held, "pad", "0.36")
    parts.append(held)
    finish(mix(work, parts), dst, -2.0)


# --- Music ---------------------------------------------------------------------------------

BEAT = 0.5          # 120 beats a minute
BAR = 4 * BEAT      # 4/4
BARS = 16           # 32 seconds

# Chords per bar (two names: two beats each).
CHORDS = ["D", "Bm", "G", "A", "D", "Bm", "G A", "D", "G", "D", "Em", "A", "D", "Bm", "G A", "D"]
CHORD_NOTES = {"D": ["F#3", "A3", "D4"], "Bm": ["F#3", "B3", "D4"], "G": ["G3", "B3", "D4"],
               "A": ["A3", "C#4", "E4"], "Em": ["G3", "B3", "E4"]}
BASS = {"D": "D2", "Bm": "B1", "G": "G2", "A": "A2", "Em": "E2"}

# The tune, bar by bar: (note or None for a rest, length in beats).
MELODY = [
    [("F#5", 1), ("E5", .5), ("D5", .5), ("A4", 2)],
    [("B4", 1), ("D5", 1), ("E5", 1), ("F#5", 1)],
    [("E5", 1.5), ("D5", .5), ("B4", 1), ("D5", 1)],
    [("E5", 3), (None, 1)],
    [("F#5", 1), ("A5", .5), ("F#5", .5), ("E5", 1), ("D5", 1)],
    [("B4", 1.5), ("D5", .5), ("F#5", 2)],
    [("E5", 1), ("D5", 1), ("B4", 1), ("E5", 1)],
    [("D5", 3), (None, 1)],
    [("B4", 1), ("D5", 1), ("E5", 2)],
    [("F#5", 1), ("E5", .5), ("D5", .5), ("A4", 2)],
    [("B4", 1), ("E5", 1), ("D5", 1), ("B4", 1)],
    [("A4", 1), ("B4", .5), ("D5", .5), ("E5", 2)],
    [("F#5", 1), ("E5", .5), ("D5", .5), ("A4", 2)],
    [("B4", 1), ("D5", 1), ("F#5", 1), ("A5", 1)],
    [("F#5", 1), ("E5", 1), ("D5", 1), ("E5", 1)],
    [("D5", 2), ("A4", 1), (None, 1)],
]


def melody_voice(work):
    parts = []
    for bar in MELODY:
        assert abs(sum(length for _, length in bar) - 4) < 1e-9
        for note, beats in bar:
            length = beats * BEAT
            if note is None:
                parts.append(silence(work, length))
                continue
            f = freq(note)
            # A soft bell: quick rise, long fall, silent at the note's end.
            parts.append(tone(work, length, [(f, 1.0), (2 * f, 0.28), (3 * f, 0.08)], 0.012, length - 0.02,
                              -10, shape="l"))
    return concat(work, parts, "melody")


def bass_voice(work):
    parts = []
    for chords in CHORDS:
        names = chords.split()
        length = BAR / len(names)
        for name in names:
            f = freq(BASS[name])
            # Two notes a chord-length: the root, then its octave, each plucked.
            half = length / 2
            parts.append(tone(work, half, [(f, 1.0), (2 * f, 0.3)], 0.01, half - 0.03, -9, shape="l"))
            parts.append(tone(work, half, [(2 * f, 0.8), (f, 0.4)], 0.01, half - 0.03, -12, shape="l"))
    return concat(work, parts, "bass")


def pad_voice(work):
    """Soft held chords; each swells in and rings 0.5 s into the next, on two alternating
    tracks so the rings overlap. Returns a voice longer than the loop (its tail)."""
    tracks = [[], []]
    ring = 0.5
    time = 0.0
    index = 0
    for chords in CHORDS:
        names = chords.split()
        length = BAR / len(names)
        for name in names:
            notes = CHORD_NOTES[name]
            chord = tone(work, length + ring, [(freq(n), 1.0) for n in notes], 0.25, 0.7, -24, shape="h", held=True)
            track = tracks[index % 2]
            used = sum(d for _, d in track)
            if time > used:
                track.append((silence(work, time - used), time - used))
            track.append((chord, length + ring))
            time += length
            index += 1
    voices = []
    for track in tracks:
        voices.append(concat(work, [p for p, _ in track], "pad"))
    return mix(work, voices, "pads")


def beat_voice(work):
    # A low soft drum on beats 1 and 3, a quiet wooden tick on 2 and 4.
    parts = []
    for _ in range(BARS):
        for beat in range(4):
            if beat % 2 == 0:
                parts.append(tone(work, BEAT, [(110.0, 1.0), (165.0, 0.3)], 0.003, 0.25, -12, shape="l"))
            else:
                parts.append(tone(work, BEAT, [(1760.0, 1.0), (2637.0, 0.4)], 0.002, 0.07, -28, shape="l"))
    return concat(work, parts, "beat")


def lobby(work, dst_mp3):
    loop = BARS * BAR
    whole = mix(work, [melody_voice(work), bass_voice(work), pad_voice(work), beat_voice(work)], "song")
    # Fold what rings past the loop's end back onto its start.
    body = work.file("body")
    sox(whole, body, "trim", "0", "%.6f" % loop)
    tail = work.file("tail")
    sox(whole, tail, "trim", "%.6f" % loop)
    folded = mix(work, [body, tail], "folded")
    exact = work.file("loop")
    sox(folded, exact, "trim", "0", "%ds" % int(round(loop * RATE)), "norm", "-1.5")
    wav = os.path.join(work.folder, "lobby.wav")
    sox(exact, "-b", "16", "-e", "signed-integer", wav)
    check_loop(wav)
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "112", "--resample", "44.1", wav, dst_mp3],
                   check=True)


def check_loop(wav):
    """The loop's last and first 5 ms are quiet enough to meet without a click."""
    for args in (["trim", "0", "0.005"], ["trim", "-0.005"]):
        stats = sox(wav, "-n", *args, "stat")
        peak = max(abs(float(line.split(":")[1])) for line in stats.splitlines()
                   if line.startswith(("Maximum amplitude", "Minimum amplitude")))
        if peak > 0.25:
            raise SystemExit("soundgen: the loop's ends are too loud to meet quietly (%.2f)" % peak)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--output", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    os.makedirs(args.output, exist_ok=True)
    work = Work(args.work)
    button_tap(work, os.path.join(args.output, "button_tap.wav"))
    jump(work, os.path.join(args.output, "jump.wav"))
    break_record(work, os.path.join(args.output, "break_record.wav"))
    lobby(work, os.path.join(args.output, "lobby.mp3"))


if __name__ == "__main__":
    main()
