#pragma once

// How Harmonize Melody's search weighs a chord for a span of melody: the
// cues a musician reads (how well the chord holds the melody, the chord's
// own habits, where the phrase stands, which chord comes before) each count
// by a weight of the table in MelodyChoiceWeights.cpp; melodyChoiceCues
// (MelodyHarmony.h) lists them. Included only by source/core/suggest, by
// tests and by the tools that measure the choice.

#include <array>

namespace sorvane::melodychoice
{
/** The chords the search weighs apart: the major key's eight, then the
    minor key's seven (see candidatesFor in MelodyHarmony.cpp; the dominants
    of vi and ii take the weights of iii and vi, the chords on their roots). */
inline constexpr int kCandidates = 15;

/** Where a span stands: one of the first five at most, and the tune's start. */
enum Place { tuneEnd, strainEndHome, strainEndAway, phraseEnd, beforeStrainEnd, tuneStart, kPlaces };

inline constexpr int kBarsOfStrain = 8;

// Where each cue's weights sit in the table.
inline constexpr int kFit = 0;                                          // the melody's fit, -1..1
inline constexpr int kPrior = kFit + 1;                                 // [chord]
inline constexpr int kPlace = kPrior + kCandidates;                     // [place][chord]
inline constexpr int kBarOfStrain = kPlace + kPlaces * kCandidates;     // [bar of an eight-bar strain][chord]
inline constexpr int kSecondHalf = kBarOfStrain + kBarsOfStrain * kCandidates; // [chord] for a span in a bar's second half
inline constexpr int kFollow = kSecondHalf + kCandidates;              // [minor key][root before][root], roots above the tonic
inline constexpr int kChangeInBar = kFollow + 2 * 12 * 12;              // a change within a bar, out of a cadence bar
inline constexpr int kResolvesAtBarLine = kChangeInBar + 1;             // the dominant resolving where the melody steps into the tonic at a bar line
inline constexpr int kFlatSeventh = kResolvesAtBarLine + 1;             // [chord] in a tune whose seventh degree is mostly flat
inline constexpr int kRelativeMajor = kFlatSeventh + kCandidates;        // the relative major where a minor tune's melody sits on its tones, not the tonic
inline constexpr int kChangeMidPairOfBars = kRelativeMajor + 1;     // in a waltz, a change on the second bar of a pair of bars
inline constexpr int kWeights = kChangeMidPairOfBars + 1;

using Weights = std::array<double, kWeights>;

/** The weights Harmonize Melody chooses by. */
const Weights& weights();

} // namespace sorvane::melodychoice
