#pragma once

// Dense material for the audio callback, shared by the real-time test and
// the processor benchmark: a four-chord loop at 240 BPM under a 16th-note
// pattern with the sustain pedal, and a melody of overlapping 16th notes.
// With the pedal down the chord notes pile up past the chord synthesizer's
// 16 voices, and the melody's long notes past the melody synthesizer's 8,
// so both steal voices all the time.

#include "engine/support/TestChords.h"
#include "engine/playback/PlaybackEngine.h"

#include <vector>

namespace sorvane::test::dense
{

constexpr float kTempo = 240.0f;

/** Cmaj9, Am11, Dm9, G13: four beats each, with plenty of notes. */
inline std::vector<Chord> fourChordLoop()
{
    return { chord ("C", "maj7", { "9" }), chord ("A", "min7", { "11" }), chord ("D", "min7", { "9" }),
             chord ("G", "7", { "13" }) };
}

/** Sixteen 16th notes over four voices, the pedal pressed at the start and
    pressed again halfway through. `shift` moves the notes, so a second
    pattern differs from the first. */
inline CapturedPattern sixteenthNotePattern (int shift = 0)
{
    std::vector<PatternNote> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back (patternNote (i * 0.25, 0.25, 48 + shift + (i * 7) % 24, 70 + (i * 13) % 50, (i + shift) % 4));

    return pattern (4.0, std::move (notes), { { 0.0, 64, 127 }, { 1.9, 64, 0 }, { 2.0, 64, 127 } });
}

/** 16th notes on channel 2 over the loop's 16 beats, each lasting two beats. */
inline std::vector<PlaybackEngine::MelodyEvent> melody()
{
    std::vector<PlaybackEngine::MelodyEvent> events;
    for (int i = 0; i < 64; ++i)
    {
        const int note = 67 + (i * 5) % 19;
        events.push_back ({ i * 0.25, juce::MidiMessage::noteOn (2, note, (juce::uint8) (80 + i % 40)) });
        events.push_back ({ i * 0.25 + 2.0, juce::MidiMessage::noteOff (2, note) });
    }
    return events;
}

} // namespace sorvane::test::dense
