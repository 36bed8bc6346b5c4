"""What the charts played by a band share (scripts/import-eval-jazz, scripts/import_eval_pop.py):
reading a chart, and writing the band's parts as a Standard MIDI File."""
import mido

TPQ = 480


def read_chart(bars, chord_of):
    """[(beat, length, chord)] of a chart, "C7 | Dm7 G7 | ..." (a bar's chords share it
    alike), each symbol read by chord_of; a chord repeated in the next bar goes on."""
    out, beat = [], 0.0
    for bar in bars.split("|"):
        symbols = bar.split()
        length = 4.0 / len(symbols)
        for symbol in symbols:
            if out and out[-1][2]["symbol"] == symbol:
                out[-1] = (out[-1][0], out[-1][1] + length, out[-1][2])
            else:
                out.append((beat, length, chord_of(symbol)))
            beat += length
    return out


def write_band(path, name, tempo, parts):
    """A file of format 1 in 4/4: a conductor track, then a track per part
    (title, channel, program, notes); a note is (beat, length, pitch[, velocity 80]).
    Notes of no length, or before the file's start, are left out."""
    midi = mido.MidiFile(type=1, ticks_per_beat=TPQ)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("track_name", name=name, time=0))
    conductor.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(tempo), time=0))
    conductor.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    midi.tracks.append(conductor)
    for title, channel, program, notes in parts:
        events = [(0, 0, mido.Message("program_change", channel=channel, program=program))]
        for at, length, note, *loud in notes:
            if length <= 0.0 or at < 0.0:
                continue
            events.append((round(at * TPQ), 2, mido.Message("note_on", channel=channel, note=note,
                                                              velocity=loud[0] if loud else 80)))
            events.append((round((at + length) * TPQ), 1, mido.Message("note_off", channel=channel, note=note, velocity=0)))
        track = mido.MidiTrack()
        track.append(mido.MetaMessage("track_name", name=title, time=0))
        now = 0
        for tick, _, message in sorted(events, key=lambda e: (e[0], e[1])):
            track.append(message.copy(time=tick - now))
            now = tick
        midi.tracks.append(track)
    midi.save(str(path))
