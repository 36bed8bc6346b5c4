#pragma once

// The MIDI the audio callback makes itself. Shared by the callback's stage
// files only. Only notes 0..127 are ever sent; note-offs go out as status
// 0x80 with velocity 0. Nothing here allocates while the buffer has room.

#include "engine/playback/PlaybackEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace sorvane::generated
{

inline bool isSendable (int note) noexcept { return note >= 0 && note < 128; }

inline void noteOn (juce::MidiBuffer& midi, int channel, int note, int velocity, int offset)
{
    if (isSendable (note))
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) clampVelocity (velocity)), offset);
}

inline void noteOff (juce::MidiBuffer& midi, int channel, int note, int offset)
{
    if (isSendable (note))
        midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0), offset);
}

inline void controller (juce::MidiBuffer& midi, int channel, int number, int value, int offset)
{
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), offset);
}

inline void noteOffs (juce::MidiBuffer& midi, const std::vector<int>& notes, int channel, int offset)
{
    for (int note : notes)
        noteOff (midi, channel, note, offset);
}

inline void noteOffs (juce::MidiBuffer& midi, const SoundingNotes& notes, int channel, int offset)
{
    notes.forEach ([&] (int note) { noteOff (midi, channel, note, offset); });
}

/** Samples from the beat clock's position `fromBeat` to an event at `beat`.
    The clock sums each run's beats, whose rounding would otherwise put an
    event that falls exactly on a run boundary one sample early: a distance
    within a thousandth of a whole sample counts as that whole sample. */
inline double samplesUntil (double beat, double fromBeat, double samplesPerBeat) noexcept
{
    constexpr double tolerance = 1.0e-3;
    const double samples = (beat - fromBeat) * samplesPerBeat;
    const double nearest = std::round (samples);
    return std::abs (samples - nearest) < tolerance ? nearest : samples;
}

/** Block offset of an event `samplesAhead` of sample `pos`: never before pos
    (late events go out at once), never past the block's last sample. */
inline int offsetFor (double samplesAhead, int pos, int n) noexcept
{
    const double offset = pos + std::trunc (std::max (samplesAhead, 0.0));
    return offset < (double) (n - 1) ? (int) offset : n - 1;
}

/** Note-on with a velocity above 0. */
inline bool startsNote (const juce::MidiMessage& m) noexcept { return m.isNoteOn (false); }

/** Note-off, or note-on with velocity 0. */
inline bool endsNote (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }

/** Sends the events of a beat-timed sequence (a pattern slot or a pattern
    preview) that fall within the next `run` samples, starting at block
    sample `pos`, and keeps `sounding` up to date with the notes they leave
    on. `index` is the next event to send; returns the beat at the run's end. */
inline double playSequence (juce::MidiBuffer& midi, const std::vector<PlaybackEngine::MelodyEvent>& events,
                            int& index, double beat, int run, int pos, int n, double samplesPerBeat,
                            SoundingNotes& sounding)
{
    while (index < (int) events.size())
    {
        const auto& event = events[(size_t) index];
        const double ahead = samplesUntil (event.time, beat, samplesPerBeat);
        if (ahead >= run) // from the next run on
            break;

        midi.addEvent (event.message, offsetFor (ahead, pos, n));

        if (startsNote (event.message))
            sounding.add (event.message.getNoteNumber());
        else if (endsNote (event.message))
            sounding.removeOne (event.message.getNoteNumber());
        ++index;
    }

    return beat + run / samplesPerBeat;
}

} // namespace sorvane::generated
