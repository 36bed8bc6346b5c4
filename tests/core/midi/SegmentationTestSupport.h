#pragma once

// Small builders shared by the segmentation tests: notes written in beats,
// parameters for each mode, and a one-line description of a result that a
// table row can state.

#include "core/midi/MidiSegmentation.h"

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace sorvane::test
{

using DetectedNote = MidiSegmentation::DetectedNote;
using SegmentationParams = MidiSegmentation::Params;

constexpr int kTicksPerQuarter = 960;

inline double ticks (double beats) { return beats * kTicksPerQuarter; }

/** Notes struck together and released together, times in beats. */
struct Voice
{
    std::vector<int> notes;
    double fromBeats = 0.0;
    double toBeats = 0.0;
};

inline std::vector<DetectedNote> notesOf (std::initializer_list<Voice> voices)
{
    std::vector<DetectedNote> result;
    for (const auto& voice : voices)
        for (const int note : voice.notes)
            result.push_back ({ note, ticks (voice.fromBeats), ticks (voice.toBeats) });
    return result;
}

/** One note per eighth, in order, starting at `fromBeats`. */
inline std::vector<DetectedNote> eighthNotes (std::initializer_list<int> notes, double fromBeats = 0.0)
{
    std::vector<DetectedNote> result;
    double at = fromBeats;
    for (const int note : notes)
    {
        result.push_back ({ note, ticks (at), ticks (at + 0.5) });
        at += 0.5;
    }
    return result;
}

inline SegmentationParams fixedParams (float chordBeats, double endBeats)
{
    SegmentationParams params;
    params.ticksPerQuarter = kTicksPerQuarter;
    params.chordBeats = chordBeats;
    params.endTick = ticks (endBeats);
    return params;
}

/** Automatic mode read by the bar-by-bar rules, which these tests pin; the
    chord model's own reading is tested in model/ChordModelTest. */
inline SegmentationParams automaticParams (int numerator, int denominator, double endBeats)
{
    SegmentationParams params;
    params.modelReading = false;
    params.ticksPerQuarter = kTicksPerQuarter;
    params.tsNum = numerator;
    params.tsDen = denominator;
    params.endTick = ticks (endBeats);
    return params;
}

/** "C:maj(9)/1 4~": root:quality, extensions, inversion, duration, ~ when tied. */
inline std::string describe (const Chord& chord)
{
    std::ostringstream out;
    if (chord.root.isEmpty())
        out << "rest";
    else
        out << chord.root << ":" << chord.quality;
    if (! chord.extensions.isEmpty())
        out << "(" << chord.extensions.joinIntoString (",") << ")";
    if (chord.inversion != 0)
        out << "/" << chord.inversion;
    out << " " << chord.duration;
    if (chord.tied)
        out << "~";
    return out.str();
}

inline std::string describe (const std::vector<Chord>& chords)
{
    std::string text;
    for (const auto& chord : chords)
        text += (text.empty() ? "" : " | ") + describe (chord);
    return text;
}

} // namespace sorvane::test
