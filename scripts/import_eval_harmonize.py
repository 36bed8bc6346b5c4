"""The "harmonize" set of scripts/import-eval: Harmonize Melody on folk tunes.

Every tune of the reference folder (ABC files with chord symbols, one tune per
X: field) is written twice by abc2midi: its melody alone (-NGUI), and with the
chord symbols sounded as their root on every eighth, from which the symbols'
onsets and roots are read. The melody goes through the program as a musician
takes it: the Harmonize Melody dialog on a fresh document, every proposal left
as it is, "Harmonize", then "Fill placeholders" (build/SorvaneImportEval
--harmonize does that with the program's own code).

  roots   chord symbols whose root the chord sounding at the symbol's onset shares
          (a symbol is a change of chord, or a bar line under a chord)
  naive   the same for the rule "per bar, the key's I, IV or V triad that holds
          most of the melody" (the key and bars of the ABC itself)

The tunes are split in two fixed halves by a hash of their title: "tuned" and
"held out"; rules are judged on the held-out half.

Usage: scripts/import-eval harmonize [REFERENCE] [--build DIR] [--limit N] [--markdown]
                                     [--min-roots P] [--keep DIR] [--half tuned|held-out] [--list]
                                     [--errors] [--oracle changes|bars|halves]
--list prints every tune's symbols, agreement, meter and upbeat (the ABC's / the program's,
in quarters before the first downbeat).
--errors breaks the misses down: by whether the program found the tune's
bars (its downbeats where the ABC's fall) and its key (the ABC's tonic), by
meter and the symbol's place in the bar (downbeat, half bar, elsewhere), and,
in the tunes where it found both, by degree (published -> given, above the
ABC's tonic).
--oracle judges the choice of chords alone: the melody, with the ABC's key
and bars, gets placeholders where the published symbols change (changes),
every bar (bars) or every half bar (halves), and Harmonize Melody's fill
chooses their chords (build/SorvaneImportEval --choose); misses are listed
by degree.
REFERENCE defaults to ../shared/reference-data/nottingham beside the
repository, else the tunes kept in tests/data/nottingham.
"""
import argparse
import collections
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import mido

REPO = Path(__file__).resolve().parent.parent
LETTERS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
MODE_STEPS = {  # the scale of each ABC mode, for the naive rule's I, IV and V
    "maj": [0, 2, 4, 5, 7, 9, 11], "ion": [0, 2, 4, 5, 7, 9, 11], "mix": [0, 2, 4, 5, 7, 9, 10],
    "dor": [0, 2, 3, 5, 7, 9, 10], "min": [0, 2, 3, 5, 7, 8, 10], "aeo": [0, 2, 3, 5, 7, 8, 10],
    "m": [0, 2, 3, 5, 7, 8, 10], "phr": [0, 1, 3, 5, 7, 8, 10], "lyd": [0, 2, 4, 6, 7, 9, 11],
    "loc": [0, 1, 3, 5, 6, 8, 10],
}


# -- Tunes ----------------------------------------------------------------------

def read_tunes(folder):
    """[(name, text)] of every tune of every .abc file, in file order."""
    tunes = []
    for path in sorted(Path(folder).glob("*.abc")):
        text = path.read_text(encoding="latin-1")
        for chunk in re.split(r"\n(?=X:)", text):
            if not chunk.startswith("X:"):
                continue
            number = chunk.split("\n", 1)[0][2:].strip()
            title = re.search(r"^T:(.*)$", chunk, re.M)
            tunes.append((f"{path.stem}-{number}", title.group(1).strip() if title else number, chunk.strip() + "\n"))
    return tunes


def held_out(title):
    return hashlib.sha1(title.encode("utf-8")).digest()[0] % 2 == 1


def key_of(text):
    """(tonic pc, scale steps) of the first K: field."""
    match = re.search(r"^K:[ \t]*([A-G])([#b]?)[ \t]*([A-Za-z]*)", text, re.M)  # the mode on the K: line only
    if not match:
        return 0, MODE_STEPS["maj"]
    tonic = LETTERS[match.group(1)] + {"#": 1, "b": -1, "": 0}[match.group(2)]
    mode = match.group(3).lower()
    steps = MODE_STEPS.get(mode[:3], MODE_STEPS["m"] if mode.startswith("m") and mode[:3] != "mix" else MODE_STEPS["maj"])
    return tonic % 12, steps


def key_name_of(text):
    """(root name, "major" or "minor") of the first K: field."""
    match = re.search(r"^K:[ \t]*([A-G])([#b]?)[ \t]*([A-Za-z]*)", text, re.M)
    if not match:
        return "C", "major"
    mode = match.group(3).lower()
    minor = mode[:3] in ("min", "aeo", "dor", "phr", "loc") or (mode.startswith("m") and mode[:3] != "mix")
    return match.group(1) + match.group(2), "minor" if minor else "major"


def with_root_hits(text):
    """The tune with its chord symbols sounded as their root on every eighth."""
    lines, meter, in_body = [], (4, 4), False
    for line in text.split("\n"):
        # A tune's own accompaniment pattern (Playford's "fzczcz") would sound
        # every tone of its chords, each read as a root.
        if line.strip().startswith("%%MIDI gchord"):
            continue
        lines.append(line)
        stripped = line.strip()
        m = re.match(r"^M:\s*(\d+)\s*/\s*(\d+)", stripped)
        if m:
            meter = (int(m.group(1)), int(m.group(2)))
        elif stripped in ("M:C", "M:C|"):
            meter = (4, 4) if stripped == "M:C" else (2, 2)
        if stripped.startswith("K:"):
            in_body = True
        # The pattern follows each meter: one root per eighth.
        if in_body and (stripped.startswith("K:") or stripped.startswith("M:")):
            lines.append("%%MIDI gchord " + "f" * max(1, meter[0] * 8 // meter[1]))
    return "\n".join(lines)


def notes_of(path):
    """(ticks per quarter, [(start, end, note, channel)]) of a MIDI file."""
    midi = mido.MidiFile(str(path))
    notes = []
    for track in midi.tracks:
        t, open_notes = 0, {}
        for msg in track:
            t += msg.time
            if msg.type == "note_on" and msg.velocity > 0:
                open_notes[(msg.channel, msg.note)] = t
            elif msg.type in ("note_off", "note_on"):
                start = open_notes.pop((msg.channel, msg.note), None)
                if start is not None:
                    notes.append((start, t, msg.note, msg.channel))
    notes.sort()
    return midi.ticks_per_beat, notes


def meter_of(path):
    """The meter the tune opens in: the last of the time signatures at the
    first one's time (a header's M:4/4 followed at once by the body's M:6/8
    is a jig)."""
    first = None
    for track in mido.MidiFile(str(path)).tracks:
        t = 0
        for msg in track:
            t += msg.time
            if msg.type == "time_signature" and (first is None or t <= first[0]):
                first = (t, msg.numerator, msg.denominator)
    return (first[1], first[2]) if first else (4, 4)


def symbols_of(melody, full, bar_ticks):
    """[(tick in the melody file, root pc)]: chord changes, and bar lines under a chord."""
    tpq_f, notes_f = full
    tpq_m, notes_m = melody
    tune_f = [n for n in notes_f if n[3] == 0]
    hits = [n for n in notes_f if n[3] != 0]
    if not tune_f or not notes_m or not hits:
        return [], 0
    shift = notes_m[0][0] - tune_f[0][0]
    hits = [(start + shift, note % 12) for start, _, note, _ in hits]
    origin = hits[0][0]
    symbols, last = [], None
    for tick, root in hits:
        at_bar = abs(((tick - origin) % bar_ticks)) < 2 or abs(((tick - origin) % bar_ticks) - bar_ticks) < 2
        if root != last or at_bar:
            symbols.append((tick, root))
        last = root
    return symbols, origin


# -- Scoring --------------------------------------------------------------------

def chord_at(result, quarter):
    beat = quarter - result["origin"]
    for start, length, root in result["chords"]:
        if start - 1e-6 <= beat < start + length - 1e-6:
            return root
    return -1


def naive_roots(melody_notes, tpq, origin, bar_ticks, tonic, steps):
    """{bar index: root} of the key's I, IV or V triad holding most of each bar's melody."""
    triads = []
    for degree in (0, 3, 4):
        root = (tonic + steps[degree]) % 12
        triads.append((root, {(tonic + steps[(degree + k) % 7]) % 12 for k in (0, 2, 4)}))
    held = {}
    for start, end, note, _ in melody_notes:
        t = start
        while t < end:
            bar = (t - origin) // bar_ticks
            bar_end = origin + (bar + 1) * bar_ticks
            piece = min(end, bar_end) - t
            for root, pcs in triads:
                if note % 12 in pcs:
                    held.setdefault(bar, {}).setdefault(root, 0)
                    held[bar][root] += piece
            t += piece
    return {bar: max(triads, key=lambda tr: (held[bar].get(tr[0], 0), -triads.index(tr)))[0] for bar in held}


def place_in_bar(ticks, bar_ticks):
    """Where a symbol falls in its bar: the downbeat, the half bar, or elsewhere."""
    if min(ticks, bar_ticks - ticks) < 2:
        return "downbeat"
    return "half bar" if abs(ticks - bar_ticks / 2) < 2 else "elsewhere"


DEGREES = ["I", "bII", "II", "bIII", "III", "IV", "#IV", "V", "bVI", "VI", "bVII", "VII"]


def found_downbeat(result):
    """Where the program put its first downbeat that takes a chord, in quarters into the file."""
    starts = [start for start, _, root in result["chords"] if root >= 0]
    return result["origin"] + (starts[0] if starts else 0.0)


def classify(result, origin, bar, tonic):
    """(bars, key): whether the program's downbeats fall where the ABC's do
    (its first chord's start, `origin` quarters into the file), and whether
    the key it harmonized in has the ABC's tonic."""
    if not result or result["failed"]:
        return ("failed", "failed")
    offset = (found_downbeat(result) - origin) % bar
    bars = "bars found" if min(offset, bar - offset) < 0.05 else "bars elsewhere"
    name = result["key"].split()[0] if result["key"] else ""
    found = name and (LETTERS[name[0]] + name[1:].count("#") + name[1:].count("\u266f")
                      - name[1:].count("b") - name[1:].count("\u266d")) % 12 == tonic
    return (bars, "key found" if found else "key elsewhere")


def run_tool(tool, files):
    home = tempfile.mkdtemp(prefix="harmonize-eval-home-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_CACHE_HOME=home)
    results = {}
    try:
        for begin in range(0, len(files), 200):
            out = subprocess.run([str(tool), "--harmonize"] + [str(f) for f in files[begin:begin + 200]],
                                 capture_output=True, text=True, env=env, check=True).stdout
            current = None
            for line in out.splitlines():
                parts = line.split()
                if not parts:
                    continue
                if parts[0] == "file":
                    current = {"chords": [], "origin": 0.0, "failed": False, "rhythm": 0.0, "key": ""}
                    results[line[5:]] = current
                elif current is None:
                    continue
                elif parts[0] == "failed":
                    current["failed"] = True
                elif parts[0] == "origin":
                    current["origin"] = float(parts[1])
                elif parts[0] == "rhythm":
                    current["rhythm"] = float(parts[1])
                elif parts[0] == "key":
                    current["key"] = " ".join(parts[1:])
                elif parts[0] == "chord":
                    current["chords"].append((float(parts[1]), float(parts[2]), int(parts[3])))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return results


def oracle_description(name, text, melody, symbols, origin, bar_ticks, num, den, grid):
    """The --choose text of a tune, and the start tick of each of its spans."""
    tpq, notes = melody
    root, mode = key_name_of(text)
    first = notes[0][0]
    bars_before = max(0, -(-(origin - first) // bar_ticks))
    start = origin - bars_before * bar_ticks
    last = max(n[1] for n in notes)
    end = origin + -(-(last - origin) // bar_ticks) * bar_ticks
    if grid == "changes":
        cuts = sorted({tick for tick, _ in symbols})
    else:
        step = bar_ticks // 2 if grid == "halves" and num % 2 == 0 else bar_ticks
        cuts = list(range(origin, end, step))
    cuts = [c for c in cuts if c < end]
    lines = [f"tune {name}", f"key {root} {mode}", f"meter {num} {den}"]
    lines += [f"note {(s - start) / tpq} {(e - start) / tpq} {n}" for s, e, n, _ in notes]
    starts = []
    if origin > start:
        lines.append(f"span {(origin - start) / tpq} 0")
        starts.append(start)
    for k, cut in enumerate(cuts):
        lines.append(f"span {((cuts[k + 1] if k + 1 < len(cuts) else end) - cut) / tpq} 1")
        starts.append(cut)
    lines.append("done")
    return "\n".join(lines) + "\n", starts


def run_oracle(tool, prepared, grid, listing):
    """The choice of chords alone over the ABC's key and bars: rows as main's, and the misses by degree."""
    home = tempfile.mkdtemp(prefix="harmonize-eval-home-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_CACHE_HOME=home)
    rows = {False: [0, 0, 0, 0], True: [0, 0, 0, 0]}
    confusions = collections.Counter()
    described = {}
    try:
        text_file = Path(home) / "tunes.txt"
        with open(text_file, "w") as out:
            for name, title, text, melody_mid, full_mid in prepared:
                melody = notes_of(melody_mid)
                num, den = meter_of(melody_mid)
                bar_ticks = melody[0] * num * 4 // den
                symbols, origin = symbols_of(melody, notes_of(full_mid), bar_ticks)
                if not symbols:
                    continue
                description, starts = oracle_description(name, text, melody, symbols, origin, bar_ticks, num, den, grid)
                out.write(description)
                described[name] = (title, text, symbols, starts)
        output = subprocess.run([str(tool), "--choose", str(text_file)], capture_output=True, text=True, env=env,
                                check=True).stdout
    finally:
        shutil.rmtree(home, ignore_errors=True)
    chosen, current = {}, None
    for line in output.splitlines():
        parts = line.split()
        if parts and parts[0] == "tune":
            current = chosen.setdefault(parts[1], [])
        elif parts and parts[0] == "root" and current is not None:
            current.append(int(parts[1]))
    for name, (title, text, symbols, starts) in described.items():
        roots = chosen.get(name, [])
        tonic, _ = key_of(text)
        agree = 0
        for tick, root in symbols:
            k = max(i for i, s in enumerate(starts) if s <= tick) if starts and starts[0] <= tick else -1
            given = roots[k] if 0 <= k < len(roots) else -1
            agree += given == root
            if given != root:
                confusions[(DEGREES[(root - tonic) % 12], DEGREES[(given - tonic) % 12] if given >= 0 else "none")] += 1
        row = rows[held_out(title)]
        row[0] += 1
        row[1] += len(symbols)
        row[2] += agree
        listing.append((name, title, len(symbols), agree, 0, "", 0, f"{num}/{den}", (0, None)))
    every = sum(r[1] for r in rows.values())
    print(f"the choice alone, placeholders at the ABC's {grid} (its key and bars); misses (published -> given):")
    for (published, given), count in confusions.most_common(15):
        print(f"  {published:>5} -> {given:<5} {count:6} ({pct(count, every):.1f}% of all)")
    return rows


def pct(part, whole):
    return 100.0 * part / whole if whole else 0.0


def main(argv):
    parser = argparse.ArgumentParser(description="Harmonize Melody on folk tunes with chord symbols.")
    parser.add_argument("reference", nargs="?")
    parser.add_argument("--build", default=str(REPO / "build"))
    parser.add_argument("--limit", type=int, default=0, help="only the first N tunes")
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--keep", help="keep the written files in this folder")
    parser.add_argument("--min-roots", type=float, help="fail when the overall root agreement is below this")
    parser.add_argument("--list", action="store_true", help="print every tune's agreement")
    parser.add_argument("--half", choices=("tuned", "held-out"), help="only the tunes of one half")
    parser.add_argument("--errors", action="store_true", help="break the misses down by bars, key and degree")
    parser.add_argument("--oracle", choices=("changes", "bars", "halves"),
                        help="judge the choice alone, given the ABC's key, bars and these places")
    args = parser.parse_args(argv)

    reference = Path(args.reference) if args.reference else REPO.parent / "shared" / "reference-data" / "nottingham"
    if not args.reference and not reference.exists():
        reference = REPO / "tests" / "data" / "nottingham"
    tool = Path(args.build).resolve() / "SorvaneImportEval"
    if not tool.exists():
        sys.exit(f"{tool} is missing: build the SorvaneImportEval target")
    if not shutil.which("abc2midi"):
        sys.exit("abc2midi is missing (Debian package abcmidi)")

    tunes = read_tunes(reference)
    if args.half:
        tunes = [t for t in tunes if held_out(t[1]) == (args.half == "held-out")]
    if args.limit:
        tunes = tunes[: args.limit]
    work = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="harmonize-eval-"))
    work.mkdir(parents=True, exist_ok=True)

    prepared = []
    for name, title, text in tunes:
        abc = work / f"{name}.abc"
        abc.write_text(text, encoding="latin-1")
        full_abc = work / f"{name}-chords.abc"
        full_abc.write_text(with_root_hits(text), encoding="latin-1")
        melody_mid, full_mid = work / f"{name}.mid", work / f"{name}-chords.mid"
        for source, target, extra in ((abc, melody_mid, ["-NGUI"]), (full_abc, full_mid, [])):
            if not (args.keep and target.exists()):  # a kept folder is written once
                subprocess.run(["abc2midi", str(source), "-o", str(target)] + extra, capture_output=True)
        if melody_mid.exists() and full_mid.exists():
            prepared.append((name, title, text, melody_mid, full_mid))

    rows = {False: [0, 0, 0, 0], True: [0, 0, 0, 0]}  # tunes, symbols, agreeing, naive agreeing
    classes = collections.defaultdict(lambda: [0, 0])  # (bars, key): symbols, agreeing
    confusions = collections.Counter()
    places = collections.defaultdict(lambda: [0, 0])  # (meter, place in the bar, change or held): symbols, agreeing
    listing = []
    if args.oracle:
        rows = run_oracle(tool, prepared, args.oracle, listing)
        prepared = []
    else:
        results = run_tool(tool, [p[3] for p in prepared])
    for name, title, text, melody_mid, full_mid in prepared:
        result = results.get(str(melody_mid.resolve())) or results.get(str(melody_mid))
        melody = notes_of(melody_mid)
        tpq = melody[0]
        num, den = meter_of(melody_mid)
        bar_ticks = tpq * num * 4 // den
        symbols, origin = symbols_of(melody, notes_of(full_mid), bar_ticks)
        if not symbols:
            continue
        tonic, steps = key_of(text)
        naive = naive_roots(melody[1], tpq, origin, bar_ticks, tonic, steps)
        agree = naive_agree = 0
        found = classify(result, origin / tpq, bar_ticks / tpq, tonic)
        previous = None
        for tick, root in symbols:
            given = chord_at(result, tick / tpq) if result and not result["failed"] else -1
            place = place_in_bar((tick - origin) % bar_ticks, bar_ticks)
            places[(f"{num}/{den}", place, "change" if root != previous else "held")][0] += 1
            places[(f"{num}/{den}", place, "change" if root != previous else "held")][1] += given == root
            previous = root
            if given == root:
                agree += 1
            classes[found][0] += 1
            classes[found][1] += given == root
            if found == ("bars found", "key found") and given != root:
                confusions[(DEGREES[(root - tonic) % 12], DEGREES[(given - tonic) % 12] if given >= 0 else "none")] += 1
            if naive.get((tick - origin) // bar_ticks) == root:
                naive_agree += 1
        row = rows[held_out(title)]
        row[0] += 1
        row[1] += len(symbols)
        row[2] += agree
        row[3] += naive_agree
        # The upbeat before the first downbeat, in quarters: the ABC's, and the program's.
        first_note, bar = melody[1][0][0] / tpq, bar_ticks / tpq
        upbeats = (round((origin / tpq - first_note) % bar, 2),
                   round((found_downbeat(result) - first_note) % bar, 2) if result and not result["failed"] else None)
        listing.append((name, title, len(symbols), agree, naive_agree, result["key"] if result else "",
                        result["rhythm"] if result else 0, f"{num}/{den}", upbeats))

    if args.list:
        for name, title, count, agree, naive_agree, key, rhythm, meter, (upbeat, found) in listing:
            print(f"{name:24} {count:4} {pct(agree, count):6.1f}% naive {pct(naive_agree, count):6.1f}%  {key:10} {rhythm:4} "
                  f"{meter:5} upbeat {upbeat:g}/{'-' if found is None else f'{found:g}'} {title}")

    if args.errors:
        every = sum(count for count, _ in classes.values())
        print(f"{'':34} {'symbols':>8} {'agree':>7} {'missed (of all)':>16}")
        for found, (count, agreeing) in sorted(classes.items(), key=lambda item: -item[1][0]):
            print(f"{found[0] + ', ' + found[1]:34} {count:8} {pct(agreeing, count):6.1f}% {pct(count - agreeing, every):15.1f}%")
        print("by the published symbol's place in the bar (a change of chord, or a chord held over the bar line):")
        for (meter, place, kind), (count, agreeing) in sorted(places.items(), key=lambda item: -item[1][0]):
            if count >= every // 200:
                print(f"  {meter:5} {place:9} {kind:7} {count:8} {pct(agreeing, count):6.1f}%")
        print("missed where bars and key were found (published -> given):")
        for (published, given), count in confusions.most_common(15):
            print(f"  {published:>5} -> {given:<5} {count:6} ({pct(count, every):.1f}% of all)")

    total = [a + b for a, b in zip(rows[False], rows[True])]
    table = [("tuned half", rows[False]), ("held-out half", rows[True]), ("all", total)]
    if args.markdown:
        print("| tunes | count | symbols | roots | naive I/IV/V |")
        print("|---|---:|---:|---:|---:|")
        for label, (count, symbols, agree, naive_agree) in table:
            naive_cell = "" if args.oracle else f"{pct(naive_agree, symbols):.1f}%"
            print(f"| {label} | {count} | {symbols} | {pct(agree, symbols):.1f}% | {naive_cell} |")
    else:
        print(f"{'tunes':14} {'count':>6} {'symbols':>8} {'roots':>7} {'' if args.oracle else 'naive':>7}")
        for label, (count, symbols, agree, naive_agree) in table:
            naive_cell = "" if args.oracle else f"{pct(naive_agree, symbols):6.1f}%"
            print(f"{label:14} {count:6} {symbols:8} {pct(agree, symbols):6.1f}% {naive_cell}")

    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    if args.min_roots is not None and pct(total[2], total[1]) < args.min_roots:
        print(f"root agreement {pct(total[2], total[1]):.1f}% is below {args.min_roots}%")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
