#!/usr/bin/python3
"""Writes the seed corpus of the MIDI import fuzz target: small real
Standard MIDI Files (formats 0, 1 and 2, running status, meta and sysex
events, meters and tempi), most written by mido, a few by hand where they
hold what mido never writes (F7 escapes, SMPTE time, foreign chunks).

Usage: tests/fuzz/MidiImportSeeds.py  (rewrites tests/fuzz/corpus/MidiImportFuzz/)
"""
import os
import struct

import mido
from mido import Message, MetaMessage, MidiFile, MidiTrack

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "MidiImportFuzz")

TRIADS = {"C": (60, 64, 67), "Am": (57, 60, 64), "F": (53, 57, 60), "G": (55, 59, 62), "Dm": (50, 53, 57)}


def chords(track, names, beats, ppq, channel=0, velocity_zero_off=True):
    """Block chords, one after another; running status comes from mido."""
    for name in names:
        for i, note in enumerate(TRIADS[name]):
            track.append(Message("note_on", note=note, velocity=90 - 5 * i, channel=channel, time=0))
        for i, note in enumerate(TRIADS[name]):
            off_time = beats * ppq if i == 0 else 0
            if velocity_zero_off:
                track.append(Message("note_on", note=note, velocity=0, channel=channel, time=off_time))
            else:
                track.append(Message("note_off", note=note, velocity=64, channel=channel, time=off_time))


def melody(track, notes, ppq, length=1.0, channel=0):
    for note in notes:
        track.append(Message("note_on", note=note, velocity=100, channel=channel, time=0))
        track.append(Message("note_off", note=note, velocity=0, channel=channel, time=int(length * ppq)))


def save(name, midi):
    midi.save(os.path.join(OUT, name))


def raw(name, chunks):
    with open(os.path.join(OUT, name), "wb") as out:
        for kind, body in chunks:
            out.write(kind + struct.pack(">I", len(body)) + bytes(body))


def header(fmt, tracks, division):
    return (b"MThd", struct.pack(">HHH", fmt, tracks, division & 0xFFFF))


TRIAD_BODY = [0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x64, 0x00, 0x43, 0x64,
              0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0x40, 0x00, 0x00, 0x43, 0x00,
              0x00, 0xFF, 0x2F, 0x00]


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        os.remove(os.path.join(OUT, old))

    # Format 0: tempo, 4/4, a four-chord loop with note-ons of velocity 0 as releases.
    midi = MidiFile(type=0, ticks_per_beat=480)
    track = MidiTrack()
    midi.tracks.append(track)
    track.append(MetaMessage("set_tempo", tempo=mido.bpm2tempo(100), time=0))
    track.append(MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    chords(track, ["C", "Am", "F", "G"] * 2, 4, 480)
    save("format0-four-chords.mid", midi)

    # Format 1: a conductor track with a tempo change and 3/4, a melody and chords.
    midi = MidiFile(type=1, ticks_per_beat=240)
    conductor = MidiTrack()
    conductor.append(MetaMessage("track_name", name="Conductor", time=0))
    conductor.append(MetaMessage("set_tempo", tempo=mido.bpm2tempo(72), time=0))
    conductor.append(MetaMessage("time_signature", numerator=3, denominator=4, time=0))
    conductor.append(MetaMessage("set_tempo", tempo=mido.bpm2tempo(96), time=240 * 12))
    tune = MidiTrack()
    tune.append(Message("program_change", program=73, channel=1, time=0))
    melody(tune, [72, 74, 76, 77, 79, 77, 76, 74, 72, 71, 72, 74], 240, channel=1)
    harmony = MidiTrack()
    harmony.append(Message("control_change", control=64, value=127, time=0))
    chords(harmony, ["C", "Dm", "G", "C"], 3, 240, velocity_zero_off=False)
    harmony.append(Message("control_change", control=64, value=0, time=0))
    midi.tracks.extend([conductor, tune, harmony])
    save("format1-waltz.mid", midi)

    # Format 2: two independent patterns.
    midi = MidiFile(type=2, ticks_per_beat=96)
    for names in (["Am", "F"], ["C", "G"]):
        track = MidiTrack()
        track.append(MetaMessage("set_tempo", tempo=mido.bpm2tempo(140), time=0))
        chords(track, names, 2, 96)
        midi.tracks.append(track)
    save("format2-patterns.mid", midi)

    # Sysex, texts, a key signature, pitch bend and pressure between notes.
    midi = MidiFile(type=1, ticks_per_beat=480)
    track = MidiTrack()
    track.append(Message("sysex", data=[0x7E, 0x7F, 0x09, 0x01], time=0))
    track.append(MetaMessage("text", text="seed", time=0))
    track.append(MetaMessage("key_signature", key="Eb", time=0))
    track.append(MetaMessage("marker", text="A", time=0))
    track.append(Message("note_on", note=63, velocity=80, time=0))
    track.append(Message("pitchwheel", pitch=2000, time=120))
    track.append(Message("aftertouch", value=40, time=120))
    track.append(Message("polytouch", note=63, value=30, time=0))
    track.append(Message("sysex", data=[0x41, 0x10, 0x42, 0x12], time=0))
    track.append(Message("note_on", note=67, velocity=70, time=0))
    track.append(Message("note_on", note=70, velocity=70, time=0))
    track.append(Message("note_off", note=63, time=1680))
    track.append(Message("note_off", note=67, time=0))
    track.append(Message("note_off", note=70, time=0))
    midi.tracks.append(track)
    save("sysex-and-meta.mid", midi)

    # 6/8 at 96 ticks a quarter with three tempi, and notes never released.
    midi = MidiFile(type=1, ticks_per_beat=96)
    track = MidiTrack()
    track.append(MetaMessage("time_signature", numerator=6, denominator=8, time=0))
    for bpm in (60, 90, 180):
        track.append(MetaMessage("set_tempo", tempo=mido.bpm2tempo(bpm), time=0))
        chords(track, ["Dm", "Am"], 3, 96)
    track.append(Message("note_on", note=50, velocity=60, time=0))
    track.append(Message("note_on", note=57, velocity=60, time=0))
    track.append(MetaMessage("end_of_track", time=96 * 6))
    midi.tracks.append(track)
    save("six-eight-hanging.mid", midi)

    # One note struck on two channels and again before its release.
    midi = MidiFile(type=0, ticks_per_beat=480)
    track = MidiTrack()
    for channel, time in ((0, 0), (1, 100), (0, 100)):
        track.append(Message("note_on", note=60, velocity=90, channel=channel, time=time))
    track.append(Message("note_off", note=60, channel=1, time=200))
    track.append(Message("note_on", note=64, velocity=90, channel=2, time=0))
    track.append(Message("note_on", note=64, velocity=90, channel=2, time=480))
    track.append(Message("note_off", note=64, channel=2, time=480))
    track.append(Message("note_off", note=60, channel=0, time=0))
    midi.tracks.append(track)
    save("restruck-notes.mid", midi)

    # A piano line: an arpeggio bar, then chords over sixteen bars.
    midi = MidiFile(type=1, ticks_per_beat=480)
    track = MidiTrack()
    track.append(MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    melody(track, [65, 68, 72, 77], 480)
    chords(track, ["F", "Dm", "Am", "G", "C"] * 3, 4, 480)
    midi.tracks.append(track)
    save("arpeggio-then-chords.mid", midi)

    # A one-line melody to harmonize.
    midi = MidiFile(type=0, ticks_per_beat=480)
    track = MidiTrack()
    track.append(MetaMessage("set_tempo", tempo=mido.bpm2tempo(120), time=0))
    melody(track, [72, 76, 79, 76, 77, 81, 84, 81, 79, 83, 86, 83, 84, 79, 76, 72], 480, length=0.95)
    midi.tracks.append(track)
    save("melody.mid", midi)

    # By hand: an F7 escape before a triad.
    raw("f7-escape.mid", [header(0, 1, 480), (b"MTrk", [0x00, 0xF7, 0x03, 0x90, 0x30, 0x40] + TRIAD_BODY)])

    # By hand: SMPTE time (25 frames of 40 subframes).
    raw("smpte.mid", [header(0, 1, 0xE728), (b"MTrk", TRIAD_BODY)])

    # By hand: a foreign chunk between the header and the track, bytes after it.
    raw("foreign-chunk.mid", [header(1, 1, 480), (b"XFIH", [0x01, 0x02, 0x03]), (b"MTrk", TRIAD_BODY),
                              (b"XFKM", [0x00])])


if __name__ == "__main__":
    main()
