"""Pop, rock, ballad and blues charts as a band plays them, for Detect Chords.

The charts of scripts/import-eval-pop (and the fit's, scripts/chord-fit): a
four-chord pop song, a minor pop song, power-chord rock, a shuffle blues, a
piano ballad walking down in slash chords, mixolydian rock, a soul ballad of
sevenths, folk rock on strummed open chords, pop punk, a gospel turnaround,
a doo-wop progression and a song of suspensions and added ninths. Each is
written as a Standard MIDI File the way a band plays it: keys or guitar in
close triads, power chords, strummed open-string shapes, broken chords held
by the pedal or a boogie shuffle; a bass on roots and fifths, walking to the
next chord or playing the boogie line; a sung melody of chord tones on the
beats with passing and neighbour tones between; a drum kit on channel 10.
In the rock feels about a third of the changes are pushed: the band plays
the next chord an eighth before its bar, tied over the bar line. The chart
is the truth. Every chart is played twice ("takes") with other voicings and
rhythms chosen at random from a fixed seed.
"""
import random
import re

import import_eval_band
LETTERS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
SHUFFLE = 2.0 / 3.0

# (name, tempo, feel, bars); a bar is "C" or "G5 A5" (two chords of two beats each).
CHARTS = [
    ("four-chord pop", 104, "pop", "G | D | Em | C | G | D | Em | C | C | D | Em | C | G | D/F# | Em | C | Am | D | G | G"),
    ("minor pop", 96, "pop", "Am | F | C | G | Am | F | C | G | Dm | F | Am | G | Am | F | C | E | Am | Am"),
    ("power-chord rock", 132, "power", "E5 | E5 | A5 | E5 | D5 | A5 | E5 | E5 | G5 A5 | E5 | G5 A5 | B5 | E5 | E5"),
    ("shuffle blues", 120, "shuffle", "A7 | D7 | A7 | A7 | D7 | D7 | A7 | A7 | E7 | D7 | A7 | E7 | A7 | D7 | A7 | A7 | "
                                      "D7 | D7 | A7 | A7 | E7 | D7 | A7 | A7"),
    ("piano ballad", 72, "ballad", "C | G/B | Am | Am/G | F | C/E | Dm7 | Gsus4 G | C | G/B | Am | Am/G | F | G | C | C"),
    ("mixolydian rock", 126, "strum", "D | C | G | D | D | C | G | D | Bm | G | A | A | D | C | G | D"),
    ("soul ballad", 66, "ballad", "Cmaj7 | Em7 | Am7 | Fmaj7 | Dm7 | G7 | Em7 A7 | Dm7 G7 | Cmaj7 | Cmaj7"),
    ("folk rock", 112, "strum", "C | Cadd9 | Am | F | C | G | F | C | Am | Em | F | G | C | G/B | Am | G"),
    ("pop punk", 170, "power", "C5 | G5 | A5 | F5 | C5 | G5 | A5 | F5 | F5 | G5 | A5 | G5 | F5 | G5 | C5 | C5"),
    ("gospel turnaround", 80, "ballad", "C | C7 | F | Fm | C/G | A7 | Dm7 | G7 | C | F/C | C | G7 | C | C"),
    ("doo-wop", 88, "pop", "F | Dm | Bb | C | F | Dm | Bb | C | Bb | C | F | Dm | Bb | C | F | F"),
    ("suspensions and ninths", 92, "strum", "Dsus2 D | Asus4 A | Bm | Gadd9 | D | Asus4 A | Bm | G | Em | G | D/F# | G | "
                                            "Asus4 A | D"),
]

# The key a musician names for each chart; the power-chord charts sound no mode.
CHART_KEYS = {
    "four-chord pop": "G major", "minor pop": "A minor", "shuffle blues": "A major", "piano ballad": "C major",
    "mixolydian rock": "D major", "soul ballad": "C major", "folk rock": "C major", "gospel turnaround": "C major",
    "doo-wop": "F major", "suspensions and ninths": "D major",
}

# Quality: family, chord tones (semitones above the root).
QUALITIES = {
    "": ("maj", [0, 4, 7]), "m": ("min", [0, 3, 7]), "5": ("5", [0, 7]), "sus2": ("sus", [0, 2, 7]),
    "sus4": ("sus", [0, 5, 7]), "add9": ("maj", [0, 4, 7, 14]), "7": ("7", [0, 4, 7, 10]),
    "maj7": ("maj7", [0, 4, 7, 11]), "m7": ("m7", [0, 3, 7, 10]),
}
# A power chord sounds no third: read as a major, minor or suspended chord on its root, it is read right.
ACCEPTED = {"5": ("maj", "min", "sus")}

# A guitarist's open-string shapes (notes), by chord symbol without its bass.
OPEN_SHAPES = {
    "C": [48, 52, 55, 60, 64], "Cadd9": [48, 52, 55, 62, 64], "D": [50, 57, 62, 66], "Dsus2": [50, 57, 62, 64],
    "Em": [40, 47, 52, 55, 59, 64], "F": [41, 48, 53, 57, 60, 65], "G": [43, 47, 50, 55, 59, 67],
    "Gadd9": [43, 47, 50, 57, 59, 67], "Am": [45, 52, 57, 60, 64], "A": [45, 52, 57, 61, 64],
    "Asus4": [45, 52, 57, 62, 64], "Bm": [47, 54, 59, 62, 66], "Dm": [50, 57, 62, 65],
}


def pitch_class(name):
    return (LETTERS[name[0]] + {"b": -1, "#": 1}.get(name[1:2], 0)) % 12


def chord_of(symbol):
    """{root, family, accepts, tones, bass, symbol, shape} of a chart symbol ("G/B", "Asus4", "E5")."""
    head, _, slash = symbol.partition("/")
    m = re.fullmatch(r"([A-G][b#]?)(.*)", head)
    root = pitch_class(m.group(1))
    family, tones = QUALITIES[m.group(2)]
    return {"root": root, "family": family, "accepts": ACCEPTED.get(family, (family,)), "tones": tones,
            "bass": pitch_class(slash) if slash else root, "symbol": symbol, "shape": OPEN_SHAPES.get(head)}


def read_chart(bars):
    """[(beat, length, chord)] of a chart; a chord repeated in the next bar goes on."""
    return import_eval_band.read_chart(bars, chord_of)


def near(pc, low):
    """The note of this pitch class at or above `low`, within an octave."""
    return low + (pc - low) % 12


def close_triad(chord, previous, rnd):
    """The chord's tones (its ninth as a second) in close position around middle C, led from the last voicing."""
    pcs = sorted({(chord["root"] + t) % 12 for t in chord["tones"]})
    options = []
    for bottom in range(len(pcs)):
        order = pcs[bottom:] + pcs[:bottom]
        notes = [near(order[0], 55)]
        for pc in order[1:]:
            notes.append(notes[-1] + (pc - notes[-1]) % 12)
        options.append(notes)
    if previous:
        centre = sum(previous) / len(previous)
        options.sort(key=lambda v: abs(sum(v) / len(v) - centre) + rnd.random())
        return options[0]
    return rnd.choice(options)


def pushed_changes(chart, feel, rnd):
    """Which changes the band plays an eighth early (rock feels only, never the first)."""
    return [i > 0 and feel in ("pop", "power", "strum") and rnd.random() < 0.35 for i in range(len(chart))]


def seed_of(index, take):
    """The random seed of a take of the chart at this index: the measure and the fit play it alike."""
    return 5000 + 1000 * index + take


def write_take(path, name, tempo, feel, chart, seed):
    """Writes a take of the chart; returns where each chart chord begins as
    played (a pushed one an eighth before its bar)."""
    rnd = random.Random(seed)
    pushes = pushed_changes(chart, feel, rnd)
    swing = SHUFFLE if feel == "shuffle" else 0.5
    comp, bass, previous = [], [], None
    for i, (start, length, chord) in enumerate(chart):
        begin = start - (0.5 if pushes[i] else 0.0)
        end = start + length - (0.5 if i + 1 < len(chart) and pushes[i + 1] else 0.0)
        low = 28 + (chord["bass"] - 28) % 12           # E1 .. D#2
        following = chart[i + 1][2] if i + 1 < len(chart) else chord
        if feel == "power":
            notes = [near(chord["root"], 40), near(chord["root"], 40) + 7, near(chord["root"], 40) + 12]
            at = begin
            while at < end - 0.01:
                loud = 100 if abs(at - round(at)) < 0.01 else 80
                comp += [(at, 0.4, n, loud) for n in notes]
                bass.append((at, 0.4, low, 100))
                at += 0.5
        elif feel == "shuffle":
            # The boogie shuffle: root and fifth, root and sixth, on swung eighths; the bass walks the chord.
            line = [0, 4, 7, 9, 10, 9, 7, 4]
            for beat in range(int(round(end - begin))):
                at = begin + beat
                upper = 7 if beat % 2 == 0 else 9
                for offset, d in ((0.0, swing - 0.05), (swing, 0.95 - swing)):
                    comp += [(at + offset, d, near(chord["root"], 45), 85), (at + offset, d, near(chord["root"], 45) + upper, 80)]
                bass += [(at, swing - 0.05, low + line[(2 * beat) % 8], 95),
                         (at + swing, 0.95 - swing, low + line[(2 * beat + 1) % 8], 85)]
        elif feel == "ballad":
            # Broken chords held by the pedal: the bass, then the chord's tones up
            # and down, led from the chord before or now and then voiced afresh.
            afresh = chord["shape"] is not None and rnd.random() >= 0.5
            notes = close_triad(chord, None if afresh else previous, rnd)
            previous = notes
            figure = [low + 12, notes[0] + 12, notes[1] + 12, notes[-1] + 12]
            figure += list(reversed(figure[1:-1]))
            half = 0.0
            while start + half < start + length - 0.01:
                span = min(2.0, length - half)
                for k in range(int(round(span * 2))):
                    at = start + half + 0.5 * k
                    comp.append((at, start + half + span - at - 0.05, figure[k % len(figure)], 60 if k else 75))
                bass.append((start + half, span - 0.1, low, 90))
                half += 2.0
        else:
            if feel == "strum" and chord["shape"] is not None and chord["bass"] == chord["root"]:
                notes = chord["shape"]
            else:
                notes = close_triad(chord, previous, rnd)
            previous = notes
            pattern = [0.0, 1.0, 1.5, 2.5, 3.0, 3.5] if feel == "strum" else [0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5]
            first_bar = begin - begin % 4.0
            hits = [first_bar + 4.0 * b + p for b in range(int((end - first_bar) // 4.0) + 1) for p in pattern
                    if begin - 0.01 <= first_bar + 4.0 * b + p < end - 0.01]
            for k, at in enumerate(hits):
                down = abs(at - round(at)) < 0.01
                strum = 0.012 if feel == "strum" else 0.0
                nxt = hits[k + 1] if k + 1 < len(hits) else end
                for j, n in enumerate(notes if down or feel != "strum" else list(reversed(notes))[:4]):
                    comp.append((at + j * strum, min(nxt, end) - at - j * strum - 0.05, n, 85 if down else 65))
            at = begin
            while at < end - 0.01:
                # Roots in eighths (always where the chord is struck and on the
                # beats), now and then the fifth off the beat, and a step into
                # the next chord at the end.
                off_beat = abs(at - round(at)) > 0.01 and at > begin + 0.01
                last = off_beat and at + 0.5 >= end - 0.01 and following is not chord and rnd.random() < 0.4
                if last:
                    target = 28 + (following["bass"] - 28) % 12
                    note = target + rnd.choice([-2, -1, 1, 2])
                else:
                    note = low + (7 if off_beat and rnd.random() < 0.12 else 0)
                bass.append((at, 0.45, note, 95 if abs(at - round(at)) < 0.01 else 75))
                at += 0.5

    melody = []
    for start, length, chord in chart:
        pcs = sorted({(chord["root"] + t) % 12 for t in chord["tones"]})
        at = start
        while at < start + length - 0.1:
            if rnd.random() < 0.25:
                at += 1.0
                continue
            note = near(rnd.choice(pcs), 64)
            d = min(rnd.choice([1.0, 1.0, 2.0]), start + length - at)
            if d >= 1.0 and rnd.random() < 0.4:
                # A passing or neighbour tone on the off-beat, a step from the tone before.
                melody += [(at, 0.45, note, 90), (at + 0.5, 0.45, note + rnd.choice([-2, -1, 1, 2]), 75)]
                if d > 1.0:
                    melody.append((at + 1.0, d - 1.05, note, 90))
            else:
                melody.append((at, d - 0.05, note, 90))
            at += d

    end = chart[-1][0] + chart[-1][1]
    drums = []
    for beat in range(int(end)):
        drums += [(beat, 42, 70), (beat + swing, 42, 55), (beat, 38 if beat % 2 else 36, 100)]
        if feel != "ballad" and beat % 4 == 2 and rnd.random() < 0.5:
            drums.append((beat + 0.5, 36, 90))

    program = {"power": 30, "strum": 25, "shuffle": 27}.get(feel, 0)
    parts = [("Keys" if program == 0 else "Guitar", 0, program, comp), ("Bass", 1, 33, bass), ("Vocal", 2, 53, melody),
             ("Drums", 9, 0, [(at, 0.1, n, v) for at, n, v in drums])]
    import_eval_band.write_band(path, name, tempo, parts)
    return [start - (0.5 if pushed else 0.0) for (start, _, _), pushed in zip(chart, pushes)]
