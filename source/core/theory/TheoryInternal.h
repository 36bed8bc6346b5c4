#pragma once

// Helpers of the music-theory core that the suggestion engine and the tests
// also use. Nothing outside source/core and tests includes this header.

#include "core/theory/MusicTheory.h"

namespace sorvane
{

/** Reduces any integer into a pitch class 0..11 (negative values included). */
constexpr int wrapPc (int x) noexcept { return ((x % 12) + 12) % 12; }

namespace MusicTheory
{
    /** The display signs used in symbols, labels, numerals and category titles. */
    namespace sym
    {
        extern const juce::String sharp, flat, dim, halfDim, arrow, supPlus, sup6;
    }

    /** −1 flats, 0 neither, +1 sharps. */
    int keySignatureHint (const KeyInfo& key);
    /** Root name of a generated chord; reduces its argument into 0..11 itself. */
    juce::String spellRoot (int pitchClass, int hint);
    /** Name of the tone `semitones` above `root` on scale degree `degree`. */
    juce::String spellByFunction (const juce::String& root, int semitones, int degree);
    /** (semitones, degree) of every tone of the chord, as intervalsFor walks them. */
    std::vector<std::pair<int, int>> intervalDegreesFor (const juce::String& quality,
                                                         const juce::StringArray& extensions);
} // namespace MusicTheory

} // namespace sorvane
