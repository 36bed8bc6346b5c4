#pragma once

// Pattern mode's conversions between MIDI and patterns: the events captured
// while the user played become a CapturedPattern over the tones of the
// progression's first chord, and a recorded pattern becomes the event list
// the processor replays as its preview. Pure functions, message thread.

#include "engine/processor/PluginProcessor.h"

#include <optional>
#include <vector>

namespace sorvane
{

/** The tempo a recording counts with: at least 20 beats per minute. */
double patternTempo (float bpm);

/** The chord a pattern is recorded over: the first chord with a root, or
    none when the progression has only rests (or nothing). */
std::optional<Chord> patternReferenceChord (const std::vector<Chord>& progression);

/** The beat grouping the metronome accents: the chosen one, else the meter's
    default. */
TimeSigGrouping metronomeGrouping (const PatternRecordSettings& settings);

/** The metronome's accents: bit p is set for every group start p (the
    downbeat always), positions 31 and above dropped. */
int metronomeAccentMask (const PatternRecordSettings& settings);

/** Turns the events of one recording into a pattern.

    With `preCount`, the capture began two bars before the first downbeat:
    those bars are counted off, and only notes within half a beat of the
    downbeat are kept (moved onto it). The earliest note is snapped to the
    nearest quarter or third of its beat, and every note moves with it. Notes
    whose pitch class is not in the reference chord are left out and counted
    in `excludedNoteCount`. One or two bars (`bars`) are kept from the bar of
    the first chord tone on; controller events before that bar carry their
    last value onto beat 0, and a pedal still down at the end is released just
    before it. Each note records the chord tone it was played on
    (`voiceIndex`, in the ascending notes of the reference chord) and the
    whole octaves it lies away from it.

    Returns a pattern without notes (and totalBeats 0) when the sample rate is
    not positive, nothing was played, or no chord tone was played. */
CapturedPattern processPatternCapture (const std::vector<SorvaneAudioProcessor::CapturedMidiEvent>& events,
                                       const PatternRecordSettings& settings,
                                       double sampleRate,
                                       const Chord& referenceChord,
                                       bool openVoicing);

/** A pattern as the processor's preview replay plays it once. */
struct PatternPreview
{
    std::vector<SorvaneAudioProcessor::PreviewEvent> events; // by sample position
    juce::int64 lengthSamples = 1;                           // the replay runs at least this long
};

/** The notes at their recorded pitches on MIDI channel 1, their velocities
    scaled by chordVelocity / 100, and the pattern's pedal events over one
    pattern length (released before its end when left down), at the pattern's
    own tempo. Events are sorted by sample position; at equal positions
    note-offs go first and the rest keep their order, so a note repeated
    without a gap is released before it strikes again. */
PatternPreview patternPreviewFor (const CapturedPattern& pattern, double sampleRate, int chordVelocity);

} // namespace sorvane
