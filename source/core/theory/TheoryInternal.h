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
    /** `name` with `root` at its head replaced by `newRoot` ("Emaj7" to "Fbmaj7"); unchanged
        when it does not start with that root. */
    juce::String renamedRoot (const juce::String& name, const juce::String& root, const juce::String& newRoot);
    /** (semitones, degree) of every tone of the chord, as intervalsFor walks them. */
    std::vector<std::pair<int, int>> intervalDegreesFor (const juce::String& quality,
                                                         const juce::StringArray& extensions);

    /** The tensions among `pitchClasses` above `root` that the tones of
        `quality` leave out, in the order chord names list them ("b9" ... "13"). */
    juce::StringArray extensionsAbove (int root, const std::vector<int>& pitchClasses, const juce::String& quality);

    /** The diatonic Roman tables: seven rows each, ordered by degree. The
        minor table is natural minor (its V is "v"). */
    const std::vector<RomanEntry>& majorRoman();
    const std::vector<RomanEntry>& minorRoman();
    /** Numeral of the chord on each semitone degree 0..11 above the tonic,
        the major column when `mode` is exactly "major"; other degrees give "". */
    juce::String targetNumeralFor (int degree, const juce::String& mode);

    /** Reads a Roman-numeral chord symbol of the tension tables ("bVImaj7",
        "ii-7(b5)", "V7") into (semitones above the tonic 0..11, quality id). */
    std::pair<int, juce::String> parseChordSymbol (const juce::String& symbol);
} // namespace MusicTheory

} // namespace sorvane
