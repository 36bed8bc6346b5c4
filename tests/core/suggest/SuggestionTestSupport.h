#pragma once

// Builders and list comparison shared by the suggestion-engine tests.

#include "core/suggest/SuggestionHelpers.h"

#include <gtest/gtest.h>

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

/** Score of the first entry with this numeral; -1 when the list has none. */
inline double scoreOf (const std::vector<ChordSuggestion>& list, const char* numeral)
{
    for (const auto& s : list)
        if (s.numeral == u8 (numeral))
            return s.score;
    return -1.0;
}
} // namespace sorvane::suggesttest
