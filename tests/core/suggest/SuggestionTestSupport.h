#pragma once

// Builders and list comparison shared by the suggestion-engine tests.

#include "core/suggest/SuggestionHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sorvane::suggesttest
{
/** Numerals and symbols hold ♭ ♯ ° ø: literals go through UTF-8. */
inline juce::String u8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

inline KeyInfo key (const char* root, const char* mode)
{
    KeyInfo k;
    k.root = root;
    k.mode = mode;
    return k;
}

/** A chord as a producer stores it: root, quality, type and numeral. */
inline Chord chord (const char* root, const char* quality, const char* type = "", const char* numeral = "")
{
    Chord c (root, quality, {}, {});
    c.type = type;
    c.numeral = u8 (numeral);
    return c;
}

inline ChordSuggestion suggestion (const char* root, const char* quality, const char* numeral,
                                   const char* type, double score, const char* category = "")
{
    return MusicTheory::makeSuggestion (root, quality, u8 (numeral), category, type, score);
}

/** One expected suggestion: the fields every fixture is about. */
struct Row
{
    const char* root;
    const char* quality;
    const char* numeral;
    const char* category;
    const char* type;
    double score;
};

//==============================================================================
// Expected lists that both a generator's test and the end-to-end test of
// suggestNext check (the passes leave these lists as generated).

/** C major, nothing played yet: the palette with the tonic first, then the
    cadential six-four. */
inline const std::vector<Row> cMajorOpening {
    { "C", "maj", "I", "tonic", "diatonic", 0.9 },
    { "C", "maj7", "Imaj7", "tonic", "diatonic", 0.55 },
    { "D", "min", "ii", "subdominant", "diatonic", 0.55 },
    { "D", "min7", "ii7", "subdominant", "diatonic", 0.55 },
    { "E", "min", "iii", "tonic", "diatonic", 0.55 },
    { "E", "min7", "iii7", "tonic", "diatonic", 0.55 },
    { "F", "maj", "IV", "subdominant", "diatonic", 0.55 },
    { "F", "maj7", "IVmaj7", "subdominant", "diatonic", 0.55 },
    { "G", "maj", "V", "dominant", "diatonic", 0.55 },
    { "G", "7", "V7", "dominant", "diatonic", 0.55 },
    { "A", "min", "vi", "tonic", "diatonic", 0.55 },
    { "A", "min7", "vi7", "tonic", "diatonic", 0.55 },
    { "B", "dim", "vii°", "dominant", "diatonic", 0.55 },
    { "C", "maj", "I(6-4)", "dominant", "diatonic", 0.55 },
};

/** Deceptive resolutions of G7, the V7 of C major, in table order. */
inline const std::vector<Row> cMajorDeceptivesAfterV7 {
    { "A", "min7", "vi7", "deceptive_resolution", "diatonic", 0.9 },
    { "E", "min7", "iii7", "deceptive_resolution", "diatonic", 0.9 },
    { "F#", "m7b5", "♯ivø7", "deceptive_resolution", "chromatic", 0.9 },
    { "Db", "maj7", "♭IImaj7", "deceptive_resolution", "chromatic", 0.9 },
    { "Ab", "maj7", "♭VImaj7", "deceptive_resolution", "chromatic", 0.9 },
    { "Eb", "maj7", "♭IIImaj7", "deceptive_resolution", "chromatic", 0.9 },
    { "Bb", "maj7", "♭VIImaj7", "deceptive_resolution", "chromatic", 0.9 },
};

/** Deceptive resolutions of G7, the V7 of C minor. */
inline const std::vector<Row> cMinorDeceptivesAfterV7 {
    { "Ab", "maj", "♭VI", "deceptive_resolution", "diatonic", 0.9 },
    { "Ab", "maj7", "♭VImaj7", "deceptive_resolution", "diatonic", 0.9 },
    { "C", "maj", "I", "deceptive_resolution", "chromatic", 0.9 },
    { "C", "maj7", "Imaj7", "deceptive_resolution", "chromatic", 0.9 },
};

/** Deceptive resolutions of Db7 "SubV7" in C minor: the tonic expected is
    minor, so the major tonic is the deceptive one. */
inline const std::vector<Row> cMinorDeceptivesAfterSubV7 {
    { "F#", "maj", "♯IV", "deceptive_resolution", "chromatic", 0.9 },
    { "F#", "maj7", "♯IVmaj7", "deceptive_resolution", "chromatic", 0.9 },
    { "F#", "7", "♯IV7", "deceptive_resolution", "chromatic", 0.9 },
    { "C", "maj", "I", "deceptive_resolution", "chromatic", 0.9 },
    { "C", "maj7", "Imaj7", "deceptive_resolution", "chromatic", 0.9 },
    { "C", "7", "I7", "deceptive_resolution", "chromatic", 0.9 },
};

//==============================================================================
/** Compares the whole list, in order, field by field; the display must be
    the chord name of root and quality. */
inline void expectRows (const std::vector<ChordSuggestion>& actual, const std::vector<Row>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("position " + std::to_string (i));
        const auto& a = actual[i];
        const auto& e = expected[i];
        EXPECT_EQ (a.root, juce::String (e.root));
        EXPECT_EQ (a.quality, juce::String (e.quality));
        EXPECT_EQ (a.numeral, u8 (e.numeral));
        EXPECT_EQ (a.category, juce::String (e.category));
        EXPECT_EQ (a.type, juce::String (e.type));
        EXPECT_DOUBLE_EQ (a.score, e.score);
        EXPECT_EQ (a.display, MusicTheory::formatChord (a.root, a.quality, {}));
    }
}

/** Two lists equal in every field but the ids, in the same order. */
inline void expectSameApartFromIds (const std::vector<ChordSuggestion>& actual,
                                    const std::vector<ChordSuggestion>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("position " + std::to_string (i) + " " + expected[i].numeral.toStdString());
        const auto& a = actual[i];
        const auto& e = expected[i];
        EXPECT_EQ (a.root, e.root);
        EXPECT_EQ (a.quality, e.quality);
        EXPECT_EQ (a.display, e.display);
        EXPECT_EQ (a.numeral, e.numeral);
        EXPECT_EQ (a.category, e.category);
        EXPECT_EQ (a.type, e.type);
        EXPECT_EQ (a.score, e.score);
        EXPECT_EQ (a.fromPalette, e.fromPalette);
        EXPECT_EQ (a.inversion, e.inversion);
        EXPECT_EQ (a.insertBefore, e.insertBefore);
        EXPECT_EQ (a.bass, e.bass);
        EXPECT_EQ (a.upperRoot, e.upperRoot);
        EXPECT_EQ (a.upperQuality, e.upperQuality);
        EXPECT_EQ (a.variants.size(), e.variants.size());
    }
}

/** The score of the first suggestion with this numeral (and this category,
    unless it is empty). */
struct ScoreCheck
{
    const char* numeral;
    const char* category;
    double score;
};

inline void expectScoresOfFirst (const std::vector<ChordSuggestion>& list, const std::vector<ScoreCheck>& checks)
{
    for (const auto& check : checks)
    {
        SCOPED_TRACE (std::string ("numeral ") + check.numeral + " " + check.category);
        const auto found = std::find_if (list.begin(), list.end(), [&] (const ChordSuggestion& s) {
            return s.numeral == u8 (check.numeral) && (*check.category == 0 || s.category == check.category);
        });
        ASSERT_NE (found, list.end());
        EXPECT_DOUBLE_EQ (found->score, check.score);
    }
}

/** One end-to-end fixture: suggestNext for the progression, key and
    category, then the scores of some of its suggestions. */
struct ScoresAfter
{
    const char* label;
    KeyInfo key;
    std::vector<Chord> progression;
    const char* category;
    std::vector<ScoreCheck> expected;
};

inline void expectScoresAfter (const std::vector<ScoresAfter>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        expectScoresOfFirst (MusicTheory::suggestNext (c.progression, c.key, c.category), c.expected);
    }
}

/** One expected menu entry; its display must be the chord name on the
    suggestion's root. */
struct VariantRow
{
    const char* quality;
    const char* numeral;
};

inline void expectVariants (const ChordSuggestion& s, const std::vector<VariantRow>& expected)
{
    ASSERT_EQ (s.variants.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("variant " + std::to_string (i));
        EXPECT_EQ (s.variants[i].quality, juce::String (expected[i].quality));
        EXPECT_EQ (s.variants[i].numeral, u8 (expected[i].numeral));
        EXPECT_EQ (s.variants[i].display, MusicTheory::formatChord (s.root, expected[i].quality, {}));
    }
}

/** `a` followed by `b`: lists of expected rows built from shared parts. */
template <typename T>
std::vector<T> join (std::vector<T> a, const std::vector<T>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace sorvane::suggesttest
