#!/usr/bin/env python3
"""Prints a MIDI file as text, one event per line, read by mido (an
independent reader), so tests can check what other programs will see.

    header <type> <ticks per quarter> <track count>
    track <index>
    <absolute tick> <event> <fields...>

Channels are printed 1-based, as musicians count them.
"""
import sys

import mido


def describe(msg):
    if msg.type in ("note_on", "note_off"):
        return f"{msg.type} {msg.channel + 1} {msg.note} {msg.velocity}"
    if msg.type == "control_change":
        return f"control_change {msg.channel + 1} {msg.control} {msg.value}"
    if msg.type == "set_tempo":
        return f"set_tempo {msg.tempo}"
    if msg.type == "time_signature":
        return (f"time_signature {msg.numerator}/{msg.denominator} "
                f"{msg.clocks_per_click} {msg.notated_32nd_notes_per_beat}")
    if msg.type == "track_name":
        return f"track_name {msg.name}"
    if msg.type == "key_signature":
        return f"key_signature {msg.key}"
    if msg.type == "end_of_track":
        return "end_of_track"
    return str(msg)


def main(path):
    midi = mido.MidiFile(path)
    print(f"header {midi.type} {midi.ticks_per_beat} {len(midi.tracks)}")
    for index, track in enumerate(midi.tracks):
        print(f"track {index}")
        tick = 0
        for msg in track:
            tick += msg.time
            print(f"{tick} {describe(msg)}")


if __name__ == "__main__":
    main(sys.argv[1])
