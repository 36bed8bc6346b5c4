/*
 * Checks the semitone lists MusicTheory::intervalsFor builds from a quality id and a list of
 * extension ids, and the (semitone, degree) pairs intervalDegreesFor builds from the same input.
 * One case table feeds both the direct check and a second test that keeps only the semitones of
 * each pair, so the two functions must list the same tones in the same order. The remaining tests
 * pin the degree paired with each tone. They also show that an extension written as its display
 * label, rather than its id, adds no tone.
 */
#include "core/theory/TheoryInternal.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    struct Case
    {
        const char* label;
        const char* quality;
        juce::StringArray extensions;
        // Expected semitones above the root, in the exact order returned: the quality's tones
        // first, then each new extension in the order listed.
        std::vector<int> semitones;
    };

    // Shared by IntervalsFor and DegreesWalkTheSameTones, so a row added here is checked against
    // both functions.
    const Case cases[] = {
        { "major triad", "maj", {}, { 0, 4, 7 } },
        { "dominant seventh", "7", {}, { 0, 4, 7, 10 } },
        { "sus2", "sus2", {}, { 0, 2, 7 } },
        { "min6", "min6", {}, { 0, 3, 7, 9 } },
        { "augmaj7", "augmaj7", {}, { 0, 4, 8, 11 } },
        { "min9", "min9", {}, { 0, 3, 7, 10, 14 } },
        { "italian sixth", "it6", {}, { 0, 4, 10 } },
        { "french sixth", "fr6", {}, { 0, 4, 6, 10 } },
        { "dim7", "dim7", {}, { 0, 3, 6, 9 } },
        { "7b5", "7b5", {}, { 0, 4, 6, 10 } },
        // Extensions append in the order given; nothing is sorted.
        { "b9 then 9", "7", { "b9", "9" }, { 0, 4, 7, 10, 13, 14 } },
        { "9 then b9", "7", { "9", "b9" }, { 0, 4, 7, 10, 14, 13 } },
        { "all seven", "maj7", { "13", "#11", "b13", "11", "#9", "b9", "9" }, { 0, 4, 7, 11, 21, 18, 20, 17, 15, 13, 14 } },
        // An extension already sounding adds nothing.
        { "add9 with 9", "add9", { "9" }, { 0, 4, 7, 14 } },
        { "m9 with 9", "m9", { "9" }, { 0, 3, 7, 10, 14 } },
        { "repeated extension", "7", { "13", "13" }, { 0, 4, 7, 10, 21 } },
        // Unknown texts fall back: the quality to a major triad, the extension to nothing.
        { "extension id as quality", "13", {}, { 0, 4, 7 } },
        { "empty quality", "", { "9" }, { 0, 4, 7, 14 } },
        { "case matters", "Min", {}, { 0, 4, 7 } },
        { "unknown extension", "maj", { "x" }, { 0, 4, 7 } },
        { "padded extension", "maj", { " 9" }, { 0, 4, 7 } },
    };
}

TEST (ChordIntervals, IntervalsFor)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (MusicTheory::intervalsFor (c.quality, c.extensions), c.semitones);
    }
}

TEST (ChordIntervals, LabelTextIsNotAnExtensionId)
{
    // The flat sign followed by 9 is the extension's label, not its id b9, so it adds nothing and
    // only the dominant seventh's four tones come back.
    const juce::StringArray labels { MusicTheory::sym::flat + "9" };
    EXPECT_EQ (MusicTheory::intervalsFor (qual::dom7, labels), (std::vector<int> { 0, 4, 7, 10 }));
}

TEST (ChordIntervals, DegreesWalkTheSameTones)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<int> semitones;
        // Keeps only the first member of each pair, the semitone, and drops the degree.
        for (const auto& p : MusicTheory::intervalDegreesFor (c.quality, c.extensions))
            semitones.push_back (p.first);
        EXPECT_EQ (semitones, c.semitones);
    }
}

TEST (ChordIntervals, IntervalDegreesFor)
{
    using Pairs = std::vector<std::pair<int, int>>;
    struct DegreeCase { const char* quality; juce::StringArray extensions; Pairs pairs; };
    // Each pair is {semitones, degree}. An altered extension keeps its natural degree, so the b9
    // in the add9 row is {13, 9}, appended after the 9 already there at {14, 9}.
    const DegreeCase degreeCases[] = {
        { "maj", { "9" }, { { 0, 1 }, { 4, 3 }, { 7, 5 }, { 14, 9 } } },
        { "sus4", {}, { { 0, 1 }, { 5, 4 }, { 7, 5 } } },
        { "fr6", {}, { { 0, 1 }, { 4, 3 }, { 6, 4 }, { 10, 6 } } },
        { "ger6", {}, { { 0, 1 }, { 4, 3 }, { 7, 5 }, { 10, 6 } } },
        { "dim7", { "#11", "b13" }, { { 0, 1 }, { 3, 3 }, { 6, 5 }, { 9, 7 }, { 18, 11 }, { 20, 13 } } },
        { "add9", { "b9" }, { { 0, 1 }, { 4, 3 }, { 7, 5 }, { 14, 9 }, { 13, 9 } } },
    };

    for (const auto& c : degreeCases)
    {
        SCOPED_TRACE (c.quality);
        EXPECT_EQ (MusicTheory::intervalDegreesFor (c.quality, c.extensions), c.pairs);
    }
}
