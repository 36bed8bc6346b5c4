#pragma once

// Reading a chord symbol typed by a musician ("Dm7", "F#m7b5", "Bb/D",
// "C7(b9)") into the parts the chord picker builds a chord from.

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{

/** A chord symbol's parts: the root and bass as typed (ASCII accidentals,
    the letter upper case), a quality id of the picker's (qual::...) and the
    tensions in tension order. */
struct ChordSymbolParts
{
    juce::String root;
    juce::String quality;
    juce::StringArray extensions;
    juce::String bass; // empty without a slash bass

    bool operator== (const ChordSymbolParts& other) const
    {
        return root == other.root && quality == other.quality && extensions == other.extensions && bass == other.bass;
    }
};

/** The parts of `symbol`, or nothing when it is not a chord symbol the
    picker can build. Reads ASCII and the music signs (♯ ♭ ° ø Δ), the
    common spellings of each quality ("m7", "min7", "-7"; "maj7", "M7";
    "m7b5", "ø"), a ninth, eleventh or thirteenth naming a seventh chord
    ("G9", "Cmaj9", "Dm11", "C69"), tensions after the quality, bare or in
    parentheses ("C7b9", "C7(b9,#11)", "Cadd9"), and a slash bass ("Bb/D").
    Spaces are ignored. A tension twice, or two of one group (9 and b9),
    is not read. Every name formatChord gives a chord of the picker's
    qualities (but the augmented sixths) reads back as that chord. */
std::optional<ChordSymbolParts> readChordSymbol (const juce::String& symbol);

} // namespace sorvane
