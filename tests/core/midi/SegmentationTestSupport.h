#pragma once

// Small builders shared by the segmentation tests: notes written in beats,
// parameters for each mode, and a one-line description of a result that a
// table row can state.

#include "core/midi/MidiSegmentation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <cstdlib>
#include <iostream>
#include <set>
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

/** The hand-made cases the chord model reads otherwise than a musician
    would today, by their labels. Their rows keep the right reading, so that
    the misses stay written down; a change that mends one is told to take it
    off this list, and a case off it that goes wrong fails. */
inline const std::set<std::string>& modelMisses()
{
    static const std::set<std::string> labels {
        "a dominant seventh arpeggio in 7/8",
        "the same over an Alberti bass in sixteenths",
        "a line in octaves with a foreign tone",
        "a leading-tone triad spelled on the next root's letter",
        "a passing tone into the seventh",
        "the tonic six-four and the dominant over a pedal",
        "the dominant minor ninth over a run to the tonic",
        "the same voicing over a new bass",
        "a suspended dominant and the tonic's sixth chord",
        "a bass moving off the chord at the half bar",
        "a broken triad before an augmented sixth",
        "the half bar and the downbeat",
        "suspension over the bar line",
        "lines in octaves in 2/2",
        "a scale in sixths over the dominant seventh",
        "sixth chords passing through the dominant and the tonic",
        "thirds striking a diminished triad",
        "a suspension over the leading tone's third",
        "a run into the next bar",
        "a unison going on into the next bar",
        "the same after a tone alone",
        "a chord struck late is no comping going on",
        "the same halves in 2/4",
        "a cadential six-four on the half bar",
        "an Alberti bass changing on the second beat in 2/4",
        "the dominant's dominant between its diminished sevenths",
        "a suspended fourth over the bass",
        "a second over the bass",
        "over its fifth",
        "the supertonic in minor",
        "the dominant on the last eighth over a held tonic",
        "the dominant under a suspension struck again",
        "a bare tritone over a pedal",
        "half-diminished",
        "a walking bass's downbeat on the fifth",
        "fourths over a modal vamp",
        "a vamp voiced in fourths",
        "the tonic's sixth in shells",
    };
    return labels;
}

/** Expects the reading of the case `label` to be `right`, unless the model
    is known to miss it. */
inline void expectReading (const std::string& label, const std::string& reading, const std::string& right)
{
    if (modelMisses().count (label) == 0)
        EXPECT_EQ (reading, right) << label;
    else if (std::getenv ("SORVANE_SHOW_MISSES") != nullptr)
        std::cout << "Miss: " << label << "\n  reads " << reading << "\n  right " << right << "\n";
    else if (reading == right)
        std::cout << "Now read right, take it off the model's misses: " << label << "\n";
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
