#pragma once

// Small builders shared by the segmentation tests: notes written in beats,
// parameters for each mode, and a one-line description of a result that a
// table row can state.

#include "core/midi/MidiSegmentation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <cstdlib>
#include <iostream>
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

/** Automatic mode, at 960 ticks a quarter. */
inline SegmentationParams automaticParams (int numerator, int denominator, double endBeats)
{
    SegmentationParams params;
    params.ticksPerQuarter = kTicksPerQuarter;
    params.tsNum = numerator;
    params.tsDen = denominator;
    params.endTick = ticks (endBeats);
    return params;
}

/** A set of hand-made cases, each row with the reading a musician gives.
    How many of them the chord model reads right moves with its fitted
    table, so the set is held to a floor, not row by row: the count it
    reads right today. SORVANE_SHOW_MISSES=1 prints each miss beside the
    right reading. */
class ReadingSet
{
public:
    void check (const std::string& label, const std::string& reading, const std::string& right)
    {
        ++cases;
        if (reading == right)
            ++readRight;
        else
            misses += "  " + label + "\n    reads " + reading + "\n    right " + right + "\n";
    }

    void expectAtLeast (int least) const
    {
        EXPECT_GE (readRight, least) << "of " << cases << " cases; the misses:\n" << misses;
        if (std::getenv ("SORVANE_SHOW_MISSES") != nullptr && ! misses.empty())
            std::cout << readRight << " of " << cases << " read right; the misses:\n" << misses;
        if (readRight > least)
            std::cout << readRight << " of " << cases << " read right, above the floor of " << least << ": raise it\n";
    }

private:
    int cases = 0, readRight = 0;
    std::string misses;
};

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
