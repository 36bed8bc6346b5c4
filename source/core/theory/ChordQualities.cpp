/*
 * Holds the quality and extension tables the chord picker shows, and turns a root, quality id and
 * extension ids into a chord name. The tables are built once as function-local statics and
 * returned by reference. formatChord takes the quality's symbol from the qualities table, or from
 * fixed symbols for qualities the picker lacks. It names a lone natural 9, 11 or 13 on a 7, maj7
 * or min7 chord directly, and otherwise lists the extension symbols in parentheses. polychordName
 * joins two formatted chords with " | ".
 */
#include "core/theory/TheoryInternal.h"

namespace sorvane
{

namespace qual
{
    const juce::String maj { "maj" }, min { "min" }, dom7 { "7" }, maj7 { "maj7" }, min7 { "min7" },
        sus4 { "sus4" }, sus2 { "sus2" }, six { "6" }, aug { "aug" }, dim { "dim" }, m7b5 { "m7b5" },
        dim7 { "dim7" }, it6 { "it6" }, fr6 { "fr6" }, ger6 { "ger6" }, minmaj7 { "minmaj7" },
        min6 { "min6" }, augmaj7 { "augmaj7" }, dom7b5 { "7b5" }, min9 { "min9" }, m9 { "m9" },
        add9 { "add9" };
}

namespace MusicTheory
{

const std::vector<QualityDef>& qualities()
{
    // Rows: id, picker label, symbol appended to the root, mood word. Picker order.
    static const std::vector<QualityDef> table = []
    {
        // The three augmented sixths share one symbol after the root, so only their picker labels
        // tell them apart.
        const auto augSixth = sym::supPlus + sym::sup6;

        // "maj" has an empty symbol, so a major chord prints as its bare root, e.g. "C".
        return std::vector<QualityDef> {
            { "maj",  "maj",   {},                        "bright" },
            { "min",  "min",   "m",                       "melancholy" },
            { "7",    "7",     "7",                       "tense" },
            { "maj7", "maj7",  "maj7",                    "bright" },
            { "min7", "min7",  "m7",                      "melancholy" },
            { "sus4", "sus4",  "sus4",                    "open" },
            { "sus2", "sus2",  "sus2",                    "open" },
            { "6",    "6",     "6",                       "bright" },
            { "aug",  "aug",   "+",                       "tense" },
            { "dim",  "dim",   sym::dim,                  "tense" },
            { "m7b5", "m7b5",  "m7" + sym::flat + "5",    "tense" },
            { "dim7", "dim7",  sym::dim + "7",            "tense" },
            { "it6",  "It+6",  augSixth,                  "tense" },
            { "fr6",  "Fr+6",  augSixth,                  "tense" },
            { "ger6", "Ger+6", augSixth,                  "tense" },
        };
    }();

    return table;
}

const std::vector<ExtensionDef>& extensions()
{
    // Rows: id (ASCII accidentals), picker label, symbol, semitones above the root.
    static const std::vector<ExtensionDef> table {
        { "9",   "9",                    "9",                    14 },
        { "b9",  sym::flat + "9",        sym::flat + "9",        13 },
        { "#9",  sym::sharp + "9",       sym::sharp + "9",       15 },
        { "11",  "11",                   "11",                   17 },
        { "#11", sym::sharp + "11",      sym::sharp + "11",      18 },
        { "13",  "13",                   "13",                   21 },
        { "b13", sym::flat + "13",       sym::flat + "13",       20 },
    };

    return table;
}

const std::vector<juce::StringArray>& exclusiveGroups()
{
    // A chord carries at most one ninth, one eleventh and one thirteenth.
    static const std::vector<juce::StringArray> groups {
        juce::StringArray { "9", "b9", "#9" },
        juce::StringArray { "11", "#11" },
        juce::StringArray { "13", "b13" },
    };

    return groups;
}

namespace
{
    juce::String qualitySymbol (const juce::String& quality)
    {
        // Picker qualities are found first; "min9" and "m9" both print "m9", and an unknown id
        // gives an empty symbol, so the name is the root alone.
        for (const auto& row : qualities())
            if (row.id == quality)
                return row.symbol;

        // Qualities the picker does not offer but analysis and detection produce.
        if (quality == qual::min6)     return "m6";
        if (quality == qual::minmaj7)  return "m(maj7)";
        if (quality == qual::augmaj7)  return "+(maj7)";
        if (quality == qual::dom7b5)   return "7" + sym::flat + "5";
        if (quality == qual::min9 || quality == qual::m9) return "m9";
        if (quality == qual::add9)     return "add9";

        return {};
    }

    juce::String extensionSymbol (const juce::String& id)
    {
        for (const auto& row : extensions())
            if (row.id == id)
                return row.symbol;

        // An unknown extension id is printed as it stands rather than dropped.
        return id;
    }
}

juce::String formatChord (const juce::String& root, const juce::String& quality,
                          const juce::StringArray& extensionList)
{
    const auto symbol = qualitySymbol (quality);

    // With no extensions the name is root plus symbol, e.g. "F#" and "min7" give "F#m7".
    if (extensionList.isEmpty())
        return root + symbol;

    // A lone natural 9, 11 or 13 on a seventh chord names the chord itself (G9, Cmaj9, Dm11).
    if (extensionList.size() == 1)
    {
        const auto& ext = extensionList.getReference (0);

        // G with "7" and ["9"] gives "G9", C with "maj7" and ["11"] gives "Cmaj11"; an altered
        // tension, any other quality or two or more extensions take the parenthesised form below.
        if (ext == "9" || ext == "11" || ext == "13")
        {
            if (quality == qual::dom7) return root + ext;
            if (quality == qual::maj7) return root + "maj" + ext;
            if (quality == qual::min7) return root + "m" + ext;
        }
    }

    juce::StringArray symbols;

    for (const auto& ext : extensionList)
        symbols.add (extensionSymbol (ext));

    // Extensions keep the order of extensionList, e.g. C, "7", ["9", "13"] gives "C7(9,13)".
    return root + symbol + "(" + symbols.joinIntoString (",") + ")";
}

juce::String polychordName (const juce::String& upperRoot, const juce::String& upperQuality,
                            const juce::String& lowerRoot, const juce::String& lowerQuality,
                            const juce::StringArray& lowerExtensions)
{
    // The upper chord is always formatted without extensions, e.g. "D | Cmaj7".
    return formatChord (upperRoot, upperQuality, {}) + " | " + formatChord (lowerRoot, lowerQuality, lowerExtensions);
}

} // namespace MusicTheory
} // namespace sorvane
