#pragma once

// Small builders for the chords and patterns the engine tests feed in, so a
// table row reads like the chord it describes.

#include "core/document/PatternRecords.h"
#include "core/theory/MusicTheory.h"

#include <vector>

namespace sorvane::test
{

inline Chord chord (const char* root, const char* quality, juce::StringArray extensions = {})
{
    return Chord (root, quality, std::move (extensions), {});
}

/** A rest: no root, no bass, no upper triad. */
inline Chord rest (float duration = 4.0f)
{
    Chord c;
    c.duration = duration;
    return c;
}

inline Chord inverted (Chord c, int inversion)
{
    c.inversion = inversion;
    return c;
}

inline Chord octaved (Chord c, int octave)
{
    c.octave = octave;
    return c;
}

inline Chord over (Chord c, const char* bass)
{
    c.bass = bass;
    return c;
}

inline Chord under (Chord c, const char* upperRoot, const char* upperQuality)
{
    c.upperRoot = upperRoot;
    c.upperQuality = upperQuality;
    return c;
}

inline Chord numbered (Chord c, const char* numeral)
{
    c.numeral = numeral;
    return c;
}

inline Chord voiced (Chord c, std::vector<int> notes)
{
    c.voicing = std::move (notes);
    return c;
}

inline Chord lasting (Chord c, float beats, bool tied = false)
{
    c.duration = beats;
    c.tied = tied;
    return c;
}

inline PatternNote patternNote (double start, double duration, int midi, int velocity, int voice)
{
    PatternNote n;
    n.start = start;
    n.duration = duration;
    n.midi = midi;
    n.velocity = velocity;
    n.voiceIndex = voice;
    return n;
}

inline CapturedPattern pattern (double totalBeats, std::vector<PatternNote> notes,
                                std::vector<PatternCcEvent> ccs = {}, bool strict = false)
{
    CapturedPattern p;
    p.totalBeats = totalBeats;
    p.notes = std::move (notes);
    p.ccs = std::move (ccs);
    p.strict = strict;
    return p;
}

/** C4 E4 G4 played one beat each on beats 0, 1 and 2 of a four-beat bar:
    the pattern recorded over C major that most pattern tests reuse. */
inline CapturedPattern arpeggio (int velocity = 90)
{
    return pattern (4.0, { patternNote (0, 1, 60, velocity, 0),
                           patternNote (1, 1, 64, velocity, 1),
                           patternNote (2, 1, 67, velocity, 2) });
}

} // namespace sorvane::test
