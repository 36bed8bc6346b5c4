"""Measures Detect Chords on the When-in-Rome pieces against their Roman-numeral analyses.

Each piece's score.mid (a notation program's export: a conductor track, one
track per part, the pickup as a short first bar) is cut after its first bars
and goes through the import as a musician takes it: the Detect Chords dialog
in a new document, every proposal left as it is, "Detect"
(build/SorvaneImportEval). Its chords.csv is the truth: every analysed chord's
onset, root and pitch classes, and the key in force, with the measures the
analysis gives as repeats of others ("m5-8 = m1-4", left out of chords.csv)
filled with the chords they repeat. Per collection, for the
material the shipped weights may be fitted on, for the measure-only
material, and for all pieces together, it prints:

  roots      analysed chords whose root the detected chord sounding at their onset shares
             (an augmented sixth also counts on its bass, where it sounds as a seventh chord)
  families   the same chords whose detected chord also has the analysed chord's family
  per chord  detected chords (tied continuations and rests aside) per analysed chord
  keys       pieces whose proposed key is the analysis's first key (tonic and mode)
  keys+      pieces whose proposed key is that first key or the key the analysis closes in
             before the cut: a piece that modulates and does not come back (a modulation
             exercise that leaves its first key after one chord) is as truly named by the
             key it reaches and cadences in as by the one it leaves

and, for all pieces, how often the detected chord's bass (its inversion) is
the analysed chord's where their roots agree.

Families, from the chord's tones above its root (added ninths, elevenths and
thirteenths aside): major (major triad, major seventh, sixth), minor (minor
triad, minor seventh, minor sixth, minor-major seventh), dominant (major third
and minor seventh, the seventh with a flat fifth, and augmented sixths taken on
their bass), diminished (diminished triad and diminished seventh),
half-diminished (diminished triad with a minor seventh), augmented (augmented
triad, also with a major seventh), suspended (a second or fourth in place of
the third). An analysed chord of no family (a bare fifth) counts for the roots
only.

Licences: mozart and quartet are CC BY-NC-SA: measured, never fitted on.

With --folds DIR every piece is imported again with DIR/fold-K.weights, K the
fold the piece is held out of (scripts/import_eval_corpus.py), and the
cross-validated figures are printed beside the plain ones.

Usage: scripts/import-eval rome [FOLDER] [--build DIR] [--bars N] [--folds DIR]
                                [--collection NAME] [--limit N] [--markdown] [--mismatches]
With --key-signatures each cut file also carries the score's first key signature (at tick
0, major unless the score declares minor), as a notation program writes one; score.mid has
none, so by default the import reads keys from the notes alone.

FOLDER defaults to ../shared/reference-data/when-in-rome beside the repository;
--bars 0 takes whole pieces (the import stops at its own limit of chords).
"""
import argparse
import csv
import re
import shutil
import zipfile
import sys
import tempfile
from pathlib import Path

import mido

sys.path.insert(0, str(Path(__file__).resolve().parent))
from import_eval_corpus import fold_of, fold_weights  # noqa: E402

REPO = Path(__file__).resolve().parent.parent
EPS = 1.0 / 64.0
MEASURE_ONLY = {"mozart", "quartet"}
LETTERS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


# -- Families --------------------------------------------------------------------

def family_of_tones(tones):
    """The family of a chord from its tones as semitones above its root (0..11)."""
    tones = set(t % 12 for t in tones)
    major3, minor3 = 4 in tones, 3 in tones
    if major3 and 10 in tones:
        return "dominant"
    if major3 and 8 in tones and 7 not in tones:
        return "augmented"
    if major3:
        return "major"
    if minor3 and 6 in tones and 7 not in tones:
        if 10 in tones:
            return "half-diminished"
        return "diminished"
    if minor3:
        return "minor"
    if 5 in tones or 2 in tones:
        return "suspended" if 7 in tones or 10 in tones else ""
    return ""


def family_of_name(name):
    """The family of a detected chord's name as the program writes it ("B♭maj9", "Cm7♭5", "E°7", "F⁺⁶")."""
    name = name.split("/")[0].split(" ")[0]
    if not name or name[0] not in LETTERS:
        return ""
    q = name[1:].lstrip("#b\u266d\u266fx")
    q = q.replace("\u266d", "b").replace("\u266f", "#")
    q = q.split("(")[0] if not q.startswith("m(") and not q.startswith("+(") else q
    if q.startswith("\u207a\u2076"):   # an augmented sixth, named on its bass
        return "dominant"
    if q.startswith("sus"):
        return "suspended"
    if q.startswith("\u00b0"):
        return "diminished"
    if q.startswith("m7b5") or q.startswith("\u00f8"):
        return "half-diminished"
    if q.startswith("maj") or q.startswith("6") or q.startswith("add") or q == "":
        return "major"
    if q.startswith("m"):
        return "minor"
    if q.startswith("+"):
        return "augmented"
    if q[:1].isdigit():
        return "dominant"
    return ""


def key_of_name(text):
    """(tonic pc, minor) of "F# minor" / "Bb major"; None when unreadable."""
    words = text.split()
    if len(words) < 2 or not words[0] or words[0][0].upper() not in LETTERS:
        return None
    pc = LETTERS[words[0][0].upper()]
    for accidental in words[0][1:]:
        pc += {"#": 1, "b": -1, "-": -1, "x": 2}.get(accidental, 0)
    return pc % 12, words[1].lower().startswith("min")


# -- Reading a piece ---------------------------------------------------------------

def measure_ends(midi):
    """Ticks at which the file's measures end, from its time signatures."""
    signatures, end = [], 0
    for track in midi.tracks:
        now = 0
        for message in track:
            now += message.time
            if message.type == "time_signature":
                signatures.append((now, message.numerator, message.denominator))
        end = max(end, now)
    signatures = sorted(set(signatures)) or [(0, 4, 4)]
    if signatures[0][0] > 0:
        signatures.insert(0, (0, 4, 4))
    ends = []
    for i, (at, num, den) in enumerate(signatures):
        stop = signatures[i + 1][0] if i + 1 < len(signatures) else end
        bar = max(1, round(midi.ticks_per_beat * 4 * num / den))
        t = at
        while t < stop:
            t = min(t + bar, stop)
            ends.append(t)
    return ends


def cut_tick(midi, bars):
    """The tick after the first `bars` bars (a short first bar, the pickup, not counted)."""
    ends = measure_ends(midi)
    if bars <= 0 or not ends:
        return None
    pickup = len(ends) > 1 and ends[0] < ends[1] - ends[0]
    index = bars if pickup else bars - 1
    return ends[index] if index < len(ends) else None


# "m5-8 = m1-4": measures the analysis gives as a repeat of others. chords.csv
# leaves them out, so without them the chord before runs on through them.
REPEAT_LINE = re.compile(r"^m(\d+)(?:-(\d+))?\s*=\s*m(\d+)(?:-(\d+))?\s*(?:\|\|)?\s*$")


def repeats_of(analysis):
    """(first, last, first repeated, last repeated) per repeat line of an analysis."""
    found = []
    if not analysis.exists():
        return found
    for line in analysis.read_text(encoding="utf-8", errors="replace").splitlines():
        m = REPEAT_LINE.match(line.strip())
        if not m:
            continue
        first, repeated = int(m.group(1)), int(m.group(3))
        last = int(m.group(2) or first)
        if last - first == int(m.group(4) or repeated) - repeated and last >= first:
            found.append((first, last, repeated, int(m.group(4) or repeated)))
    return found


def analysed_rows(piece):
    """chords.csv's rows, in order of onset, with the measures the analysis gives
    as repeats of others filled with the chords of the measures they repeat
    (each moved by the distance between the two measures in score.mid); a
    repeated measure that opens under the chord before it opens under that
    chord again. Onsets are floats; the other fields are as in the file."""
    with open(piece / "chords.csv", newline="") as f:
        rows = [dict(r, onset_quarters=float(r["onset_quarters"])) for r in csv.DictReader(f)]
    repeats = repeats_of(piece / "analysis.txt")
    if not repeats or not rows:
        return rows

    midi = mido.MidiFile(piece / "score.mid")
    ends = measure_ends(midi)
    starts = [0.0] + [e / midi.ticks_per_beat for e in ends[:-1]]
    # The analysis's measure numbers against the score's bars: the offset that
    # puts the most of its chords on a first beat at the start of a bar.
    offsets = {}
    for r in rows:
        if abs(float(r["beat"]) - 1.0) < EPS:
            for i, start in enumerate(starts):
                if abs(start - r["onset_quarters"]) < EPS:
                    offsets[i - int(r["measure"])] = offsets.get(i - int(r["measure"]), 0) + 1
    if not offsets:
        return rows
    offset = max(offsets, key=offsets.get)

    def start_of(measure):
        i = measure + offset
        return starts[i] if 0 <= i < len(starts) else None

    by_measure = {}
    for r in rows:
        by_measure.setdefault(int(r["measure"]), []).append(r)
    for first, last, repeated, _ in repeats:
        for i in range(last - first + 1):
            target, source = first + i, repeated + i
            at, origin = start_of(target), start_of(source)
            if target in by_measure or at is None or origin is None:
                continue
            copied = []
            ahead = sorted((r for m, rs in by_measure.items() for r in rs if r["onset_quarters"] <= origin + EPS),
                           key=lambda r: r["onset_quarters"])
            own = sorted(by_measure.get(source, []), key=lambda r: r["onset_quarters"])
            if ahead and (not own or own[0]["onset_quarters"] > origin + EPS):
                copied.append(dict(ahead[-1], onset_quarters=at, measure=str(target), beat="1"))
            copied += [dict(r, onset_quarters=r["onset_quarters"] - origin + at, measure=str(target)) for r in own]
            if copied:
                by_measure[target] = copied
    return sorted((r for rs in by_measure.values() for r in rs), key=lambda r: r["onset_quarters"])


MAJOR_BY_FIFTHS = "Cb Gb Db Ab Eb Bb F C G D A E B F# C#".split()
MINOR_BY_FIFTHS = "Abm Ebm Bbm Fm Cm Gm Dm Am Em Bm F#m C#m G#m D#m A#m".split()


def score_signature(score):
    """The first key signature of a compressed MusicXML score as mido names it ("Bb", "F#m"), or None."""
    try:
        with zipfile.ZipFile(score) as z:
            root = re.search(r'full-path="([^"]+)"', z.read("META-INF/container.xml").decode("utf-8", "replace"))
            text = z.read(root.group(1)).decode("utf-8", "replace") if root else ""
    except (OSError, KeyError, zipfile.BadZipFile):
        return None
    key = re.search(r"<key[^>]*>(.*?)</key>", text, re.S)
    fifths = re.search(r"<fifths>\s*(-?\d+)", key.group(1)) if key else None
    if not fifths or not -7 <= int(fifths.group(1)) <= 7:
        return None
    minor = re.search(r"<mode>\s*minor", key.group(1)) is not None
    return (MINOR_BY_FIFTHS if minor else MAJOR_BY_FIFTHS)[int(fifths.group(1)) + 7]


def write_cut(source, target, bars, signature=None):
    """score.mid cut after its first bars (notes still sounding there end there), with a key
    signature at tick 0 when one is given; the tick, or None."""
    midi = mido.MidiFile(str(source))
    cut = cut_tick(midi, bars)
    if signature is not None and midi.tracks:
        midi.tracks[0].insert(0, mido.MetaMessage("key_signature", key=signature, time=0))
    if cut is None:
        if signature is None:
            shutil.copyfile(source, target)
        else:
            midi.save(str(target))
        return None, midi.ticks_per_beat
    out = mido.MidiFile(type=midi.type, ticks_per_beat=midi.ticks_per_beat)
    for track in midi.tracks:
        events, now = [], 0
        for order, message in enumerate(track):
            now += message.time
            if message.type == "end_of_track":
                continue
            off = message.type == "note_off" or (message.type == "note_on" and message.velocity == 0)
            if now >= cut and not off:
                continue
            events.append((min(now, cut), 0 if off else 1, order, message))
        events.sort(key=lambda e: (e[0], e[1], e[2]))
        kept = mido.MidiTrack()
        now = 0
        for tick, _, _, message in events:
            kept.append(message.copy(time=tick - now))
            now = tick
        kept.append(mido.MetaMessage("end_of_track", time=0))
        out.tracks.append(kept)
    out.save(str(target))
    return cut, midi.ticks_per_beat


def read_truth(piece, end_quarters):
    """The analysed chords before the cut: (onset, roots, family, label), the first key and the last."""
    rows, first_key, last_key = [], None, None
    for r in analysed_rows(piece):
        onset = r["onset_quarters"]
        if first_key is None:
            first_key = r["key"]
        if end_quarters is not None and onset >= end_quarters - EPS:
            continue
        last_key = r["key"]
        root, bass = int(r["root_pc"]), int(r["bass_pc"])
        pcs = [int(p) for p in r["pitch_classes"].split()]
        numeral = r["numeral"]
        augmented_sixth = numeral[:2] in ("It", "Fr") or numeral[:3] == "Ger"
        if augmented_sixth:
            roots, family = {root, bass}, family_of_tones([p - bass for p in pcs])
        else:
            roots, family = {root}, family_of_tones([p - root for p in pcs])
        rows.append((onset, roots, family, f"{numeral} in {r['key']}", None if augmented_sixth else bass))
    return rows, first_key, last_key or first_key


def measure_piece(result, truth, keys, mismatches=None):
    """keys: the analysis's first key and the one it closes in."""
    basses_of = result.get("basses", {})
    spans = [(result["origin"] + s, result["origin"] + s + l, root, tied, name, basses_of.get(i))
             for i, (s, l, root, tied, name) in enumerate(result["chords"])]
    roots = families = familied = basses = 0
    for onset, accepted, family, label, bass in truth:
        sounding = next((s for s in spans if s[0] - EPS <= onset < s[1] - EPS), None)
        root_ok = sounding is not None and sounding[2] in accepted
        roots += root_ok
        basses += root_ok and (bass is None or sounding[5] == bass)
        if family:
            familied += 1
            family_ok = root_ok and family_of_name(sounding[4]) == family
            families += family_ok
        if mismatches is not None and not root_ok:
            names = "C C# D Eb E F F# G Ab A Bb B".split()
            heard = "nothing" if sounding is None else f"{sounding[4]} from {sounding[0]:.2f}"
            mismatches.append(f"  at {onset:7.2f}: {label} (root {'/'.join(names[r] for r in sorted(accepted))}), "
                              f"detected {heard}")
    starts = sum(1 for s in spans if s[2] >= 0 and not s[3])
    first_key, last_key = (key_of_name(k or "") for k in keys)
    found_key = key_of_name(result["key"])
    return {"pieces": 1, "chords": len(truth), "roots": roots, "familied": familied, "families": families,
            "starts": starts, "keys": int(first_key is not None and first_key == found_key),
            "keys_close": int(found_key is not None and found_key in (first_key, last_key)), "basses": basses}


# -- The report --------------------------------------------------------------------

FIELDS = ("pieces", "chords", "roots", "familied", "families", "starts", "keys", "keys_close", "basses")


def add(total, m):
    for k in FIELDS:
        total[k] = total.get(k, 0) + m[k]


def figures(t):
    """roots %, families %, chords per analysed chord, keys %, keys+ % of a total."""
    def pct(a, b):
        return 100.0 * a / b if b else 0.0
    return (pct(t.get("roots", 0), t.get("chords", 0)), pct(t.get("families", 0), t.get("familied", 0)),
            t.get("starts", 0) / t["chords"] if t.get("chords") else 0.0, pct(t.get("keys", 0), t.get("pieces", 0)),
            pct(t.get("keys_close", 0), t.get("pieces", 0)))


def pieces_of(folder, collection=None, limit=None):
    found = []
    for c in sorted(p for p in folder.iterdir() if p.is_dir()):
        if collection and c.name != collection:
            continue
        ids = sorted(p for p in c.iterdir() if (p / "score.mid").exists() and (p / "chords.csv").exists())
        found += ids[:limit] if limit else ids
    return found


def evaluate(import_eval, tool, folder, bars=32, folds=None, collection=None, limit=None, mismatches=False,
             signatures=False):
    """{"rows": [(label, use, plain total, cross-validated total or None)], "plain": all, "cv": all}."""
    pieces = pieces_of(folder, collection, limit)
    work = Path(tempfile.mkdtemp(prefix="import-eval-rome-"))
    try:
        jobs = []
        for piece in pieces:
            relative = piece.relative_to(folder).as_posix()
            target = work / (relative.replace("/", "__") + ".mid")
            cut, tpq = write_cut(piece / "score.mid", target, bars,
                                 score_signature(piece / "score.mxl") if signatures else None)
            truth, first_key, last_key = read_truth(piece, None if cut is None else cut / tpq)
            jobs.append({"relative": relative, "collection": piece.parent.name, "path": target,
                         "truth": truth, "keys": (first_key, last_key)})
        files = [j["path"] for j in jobs]
        plain = import_eval.run_import(tool, files)
        cv = None
        if folds:
            cv = import_eval.run_import(tool, files, {str(j["path"]): fold_weights(folds, fold_of(j["relative"]))
                                                      for j in jobs})
    finally:
        shutil.rmtree(work, ignore_errors=True)

    totals = {}
    for j in jobs:
        listed = [] if mismatches else None
        m = measure_piece(plain[str(j["path"])], j["truth"], j["keys"], listed)
        if listed:
            print(f"{j['relative']}: {len(listed)} of {m['chords']} roots disagree")
            print("\n".join(listed))
        mc = measure_piece(cv[str(j["path"])], j["truth"], j["keys"]) if cv else None
        use = "measure only" if j["collection"] in MEASURE_ONLY else "fit"
        for group in (j["collection"], "fit material" if use == "fit" else "measure-only material", "all"):
            t = totals.setdefault(group, [{}, {}])
            add(t[0], m)
            if mc:
                add(t[1], mc)
    rows = []
    collections = sorted({j["collection"] for j in jobs})
    for group in collections + ["fit material", "measure-only material", "all"]:
        if group not in totals:
            continue
        use = ("measure only" if group in MEASURE_ONLY else "fit") if group in collections else ""
        rows.append((group, use, totals[group][0], totals[group][1] if folds else None))
    return {"rows": rows, "plain": totals.get("all", [{}])[0], "cv": totals["all"][1] if folds and "all" in totals else None}


def print_table(rows, markdown):
    cv = any(r[3] is not None for r in rows)
    header = ["collection", "use", "pieces", "chords", "roots", "families", "per chord", "keys", "keys+"]
    if cv:
        header += ["roots cv", "families cv", "per chord cv", "keys cv", "keys+ cv"]
    lines = []
    for label, use, plain, crossed in rows:
        r, f, p, k, kc = figures(plain)
        line = [label, use, str(plain.get("pieces", 0)), str(plain.get("chords", 0)),
                f"{r:.1f}%", f"{f:.1f}%", f"{p:.2f}", f"{k:.1f}%", f"{kc:.1f}%"]
        if cv:
            r, f, p, k, kc = figures(crossed or {})
            line += [f"{r:.1f}%", f"{f:.1f}%", f"{p:.2f}", f"{k:.1f}%", f"{kc:.1f}%"]
        lines.append(line)
    if markdown:
        print("| " + " | ".join(header) + " |")
        print("|---|---|" + "|".join("---:" for _ in header[2:]) + "|")
        for line in lines:
            print("| " + " | ".join(line) + " |")
    else:
        widths = [max(len(r[i]) for r in lines + [header]) for i in range(len(header))]
        for line in [header] + lines:
            print("  ".join(c.rjust(w) if i >= 2 else c.ljust(w) for i, (c, w) in enumerate(zip(line, widths))))


def default_folder():
    return REPO.parent / "shared" / "reference-data" / "when-in-rome"


def main(argv, import_eval):
    parser = argparse.ArgumentParser(prog="import-eval rome", description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", nargs="?")
    parser.add_argument("--build", default=str(REPO / "build"))
    parser.add_argument("--bars", type=int, default=32)
    parser.add_argument("--folds", help="a folder of fold-K.weights; each piece is also measured with the weights of its fold")
    parser.add_argument("--collection", help="only this collection")
    parser.add_argument("--limit", type=int, help="at most this many pieces per collection")
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--mismatches", action="store_true", help="list every analysed chord whose root disagrees")
    parser.add_argument("--key-signatures", action="store_true", help="write the score's key signature into each file")
    args = parser.parse_args(argv)

    folder = Path(args.folder) if args.folder else default_folder()
    if not (folder / "pieces.csv").exists():
        sys.exit(f"import-eval rome: no When-in-Rome pieces in {folder}")
    tool = Path(args.build).resolve() / "SorvaneImportEval"
    if not tool.exists():
        sys.exit(f"import-eval rome: {tool} is missing; build the target SorvaneImportEval first")
    report = evaluate(import_eval, tool, folder, args.bars, args.folds, args.collection, args.limit, args.mismatches,
                      args.key_signatures)
    print_table(report["rows"], args.markdown)
    r, f, p, k, kc = figures(report["plain"])
    bars = f"first {args.bars} bars" if args.bars > 0 else "whole pieces"
    print(f"\n{report['plain'].get('chords', 0)} analysed chords in {report['plain'].get('pieces', 0)} pieces, {bars}; "
          f"roots {r:.1f}%, families {f:.1f}%, {p:.2f} chords per analysed chord, keys {k:.1f}% (+ the key closed in {kc:.1f}%), "
          f"the bass (inversion) right on {100.0 * report['plain'].get('basses', 0) / max(1, report['plain'].get('roots', 0)):.1f}% "
          f"of the chords whose root is right"
          + (" (cross-validated: roots {:.1f}%, families {:.1f}%, {:.2f}, keys {:.1f}%, {:.1f}%)".format(*figures(report["cv"]))
             if report["cv"] else ""))
    return 0
