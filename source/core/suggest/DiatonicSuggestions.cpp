// The key's diatonic palette and its scores after the last chord.

#include "core/suggest/SuggestionHelpers.h"

#include <map>

namespace sorvane
{
namespace MusicTheory
{
namespace
{
const std::vector<int>& majorScale()
{
    static const std::vector<int> steps { 0, 2, 4, 5, 7, 9, 11 };
    return steps;
}

const std::vector<int>& minorScale()
{
    static const std::vector<int> steps { 0, 2, 3, 5, 7, 8, 10 };
    return steps;
}

// A minor key offers the natural, harmonic and melodic forms of its degrees
// and a few borrowed chords side by side. Row: semitones above the tonic,
// quality, numeral, function, spelling sign (used when the key has none).
struct MinorPaletteRow
{
    int semitones;
    juce::String quality, numeral, function;
    int sign;
};

const std::vector<MinorPaletteRow>& minorPaletteRows()
{
    static const std::vector<MinorPaletteRow> rows = [] {
        const auto& b = sym::flat;
        const juce::String tonic ("tonic"), sub ("subdominant"), modalSub ("modal subdominant"),
            dominant ("dominant"), modalDominant ("modal dominant");
        return std::vector<MinorPaletteRow> {
            { 0, qual::min, "i", tonic, 0 },
            { 0, qual::min7, "i7", tonic, 0 },
            { 0, qual::min6, "i6", tonic, 0 },
            { 0, qual::minmaj7, "i(maj7)", tonic, 0 },
            { 3, qual::maj, b + "III", tonic, -1 },
            { 3, qual::maj7, b + "IIImaj7", tonic, -1 },
            { 9, qual::m7b5, "vi" + sym::halfDim + "7", tonic, 1 },
            { 2, qual::m7b5, "ii" + sym::halfDim + "7", sub, 0 },
            { 5, qual::min, "iv", sub, 0 },
            { 5, qual::min7, "iv7", sub, 0 },
            { 5, qual::min6, "iv6", sub, 0 },
            { 5, qual::minmaj7, "iv(maj7)", modalSub, 0 },
            { 8, qual::maj, b + "VI", sub, -1 },
            { 8, qual::maj7, b + "VImaj7", sub, -1 },
            { 10, qual::maj, b + "VII", sub, -1 },
            { 10, qual::dom7, b + "VII7", sub, -1 },
            { 1, qual::maj7, b + "IImaj7", sub, -1 },
            { 2, qual::min, "ii", modalSub, 0 },
            { 2, qual::min7, "ii7", modalSub, 0 },
            { 5, qual::maj, "IV", modalSub, 0 },
            { 5, qual::dom7, "IV7", modalSub, 0 },
            { 10, qual::maj7, b + "VIImaj7", modalSub, -1 },
            { 7, qual::maj, "V", dominant, 0 },
            { 7, qual::dom7, "V7", dominant, 0 },
            { 11, qual::dim7, "vii" + sym::dim + "7", dominant, 1 },
            { 7, qual::min, "v", modalDominant, 0 },
            { 7, qual::min7, "v7", modalDominant, 0 },
        };
    }();
    return rows;
}

// Score of a candidate by the numeral of the chord it follows: outer key the
// last numeral, inner key the candidate numeral. A value replaces the base
// score.
using MoveRow = std::map<juce::String, double>;
using MoveTable = std::map<juce::String, MoveRow>;

const MoveTable& majorMoves()
{
    static const MoveTable table = [] {
        const auto& b = sym::flat;
        const auto viio = "vii" + sym::dim;
        return MoveTable {
            { "I", { { "IV", 0.95 }, { "V", 0.9 }, { "vi", 0.85 }, { "ii", 0.8 }, { "iii", 0.55 }, { viio, 0.72 } } },
            { "ii", { { "V", 0.95 }, { "IV", 0.6 }, { viio, 0.78 } } },
            { "iii", { { "vi", 0.9 }, { "IV", 0.7 }, { "I", 0.6 } } },
            { "IV", { { "V", 0.95 }, { "I", 0.9 }, { "ii", 0.6 }, { "vi", 0.7 }, { viio, 0.8 } } },
            { "V", { { "I", 0.98 }, { "vi", 0.75 }, { "IV", 0.5 }, { "iii", 0.75 } } },
            { "vi", { { "IV", 0.9 }, { "ii", 0.85 }, { "V", 0.7 }, { "I", 0.55 } } },
            { viio, { { "I", 0.9 }, { "vi", 0.6 }, { "iii", 0.72 } } },
            { "iv", { { "I", 0.9 }, { "V", 0.85 }, { "iii", 0.75 }, { b + "VI", 0.65 } } },
            { b + "VII", { { "I", 0.9 }, { b + "III", 0.75 } } },
            { b + "VI", { { "V", 0.9 }, { "I", 0.8 }, { b + "II", 0.65 } } },
            { b + "III", { { b + "VI", 0.85 }, { "I", 0.75 } } },
            { "IV7", { { "I", 0.9 }, { "iii", 0.8 } } },
            { "ii" + sym::dim, { { "V", 0.95 }, { "I", 0.75 } } },
        };
    }();
    return table;
}

const MoveTable& minorMoves()
{
    static const MoveTable table = [] {
        const auto& b = sym::flat;
        const auto viio = "vii" + sym::dim;
        return MoveTable {
            { "i", { { "iv", 0.9 }, { b + "VI", 0.9 }, { b + "VII", 0.85 }, { "v", 0.7 }, { "V7", 0.85 },
                     { "V", 0.8 }, { b + "III", 0.65 }, { "ii", 0.7 }, { "ii7", 0.7 },
                     { "ii" + sym::halfDim + "7", 0.8 }, { b + "VIImaj7", 0.7 }, { "IV", 0.6 },
                     { "II", 0.72 }, { viio, 0.65 } } },
            { "ii" + sym::dim, { { "V7", 0.9 }, { "V", 0.85 }, { viio, 0.75 }, { "i", 0.7 }, { "iv", 0.65 },
                                 { b + "VI", 0.6 } } },
            { "vi" + sym::dim, { { "V7", 0.9 }, { "V", 0.85 }, { viio, 0.75 }, { "i", 0.75 }, { "iv", 0.7 },
                                 { b + "VI", 0.65 }, { b + "III", 0.65 } } },
            { "iv", { { b + "VII", 0.85 }, { "i", 0.85 }, { "v", 0.8 }, { "V7", 0.9 }, { "V", 0.85 },
                      { b + "VI", 0.7 }, { "ii", 0.75 }, { "II", 0.7 }, { viio, 0.72 } } },
            { "v", { { "i", 0.95 }, { b + "VI", 0.7 } } },
            { "V", { { "i", 0.95 }, { b + "VI", 0.72 }, { b + "III", 0.62 }, { "vi", 0.55 } } },
            { "V7", { { "i", 0.98 }, { b + "VI", 0.75 }, { b + "III", 0.62 }, { "vi", 0.55 } } },
            { b + "VI", { { b + "VII", 0.9 }, { "iv", 0.7 }, { "V7", 0.85 }, { "V", 0.8 }, { b + "III", 0.65 },
                          { "IV", 0.8 }, { "ii", 0.7 } } },
            { b + "VII", { { "i", 0.9 }, { b + "III", 0.75 }, { "V7", 0.8 }, { "V", 0.75 }, { "iv", 0.7 },
                           { b + "VI", 0.7 }, { "ii", 0.65 }, { "II", 0.6 }, { "IV", 0.8 }, { viio, 0.7 } } },
            { b + "III", { { b + "VI", 0.85 }, { "iv", 0.6 }, { "i", 0.7 }, { "vi" + sym::halfDim + "7", 0.7 } } },
            { viio, { { "i", 0.9 }, { b + "VI", 0.72 }, { b + "III", 0.72 }, { "vi", 0.55 } } },
        };
    }();
    return table;
}

// Strips one seventh or sixth suffix so that a numeral without a row of its
// own falls back on its triad. The last chord's ø7 becomes ° (iiø7 reads as
// the row ii°); a candidate's ø7 just goes (viø7 is looked up as vi).
bool reduceNumeral (juce::String& numeral, bool halfDimToDim)
{
    if (numeral.endsWith ("(maj7)"))
        numeral = numeral.dropLastCharacters (6);
    else if (numeral.endsWith ("maj7"))
        numeral = numeral.dropLastCharacters (4);
    else if (numeral.endsWith (sym::halfDim + "7"))
        numeral = numeral.dropLastCharacters (2) + (halfDimToDim ? sym::dim : juce::String());
    else if (numeral.endsWith (sym::dim + "7") || numeral.endsWith ("7") || numeral.endsWith ("6"))
        numeral = numeral.dropLastCharacters (1);
    else
        return false;
    return true;
}

// The numeral the move tables know the last chord by.
juce::String lastNumeral (const Chord& last, const KeyInfo& key)
{
    juce::String numeral;
    if (last.type == "polychord")
        numeral = romanFor (last, key).numeral;
    else if (last.numeral == "Hyb V7")
        numeral = "V7";
    else if (last.numeral == "Hyb IV")
        numeral = isMajorKey (key) ? "IV" : "iv";
    else
        numeral = numeralFor (last, key).numeral;

    // The minor table's own v is minor: a major or dominant chord stored as v
    // still acts as the dominant.
    if (key.mode == "minor" && numeral == "v")
    {
        if (last.quality == qual::dom7)
            numeral = "V7";
        else if (last.quality == qual::maj)
            numeral = "V";
    }
    return numeral;
}

const MoveRow* findMoveRow (const MoveTable& table, const juce::String& numeral)
{
    auto it = table.find (numeral);
    if (it != table.end())
        return &it->second;

    auto reduced = numeral;
    if (! reduceNumeral (reduced, true))
        return nullptr;
    it = table.find (reduced);
    return it != table.end() ? &it->second : nullptr;
}

bool lookUpMove (const MoveRow& row, const juce::String& numeral, double& score)
{
    const auto it = row.find (numeral);
    if (it == row.end())
        return false;
    score = it->second;
    return true;
}

double moveScore (const MoveRow& row, const juce::String& candidate, double base)
{
    double score = base;
    if (lookUpMove (row, candidate, score))
        return score;

    auto reduced = candidate;
    if (reduceNumeral (reduced, false) && lookUpMove (row, reduced, score))
        return score;

    // A borrowed flat degree falls back on the natural degree's entry
    // (♭IImaj7 reads as ♭II, then as II).
    if (reduced.startsWith (sym::flat) && lookUpMove (row, reduced.substring (1), score))
        return score;
    return base;
}

void addPaletteEntry (std::vector<DiatonicEntry>& palette, int tonic, int keySign, int semitones,
                      const juce::String& quality, const juce::String& numeral,
                      const juce::String& function, int rowSign)
{
    const int sign = keySign != 0 ? keySign : rowSign;
    palette.push_back ({ spellRoot (wrapPc (tonic + semitones), sign), quality, numeral, function, true });
}
} // namespace

std::vector<DiatonicEntry> diatonicPalette (const KeyInfo& key)
{
    const int tonic = noteIndex (key.root);
    const int keySign = keySignatureHint (key);
    std::vector<DiatonicEntry> palette;

    if (key.mode == "minor")
    {
        palette.reserve (minorPaletteRows().size());
        for (const auto& row : minorPaletteRows())
            addPaletteEntry (palette, tonic, keySign, row.semitones, row.quality, row.numeral, row.function, row.sign);
        return palette;
    }

    const auto& table = romanTableFor (key);
    const auto& scale = isMajorKey (key) ? majorScale() : minorScale();
    palette.reserve (2 * table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];

        // A degree a semitone off the major scale spells its root that way.
        const int offset = wrapPc (row.semitones - majorScale()[i]);
        const int rowSign = offset == 1 ? 1 : offset == 11 ? -1 : 0;
        addPaletteEntry (palette, tonic, keySign, row.semitones, row.quality, row.numeral, row.function, rowSign);

        // The seventh is the scale step six degrees up, an octave higher when
        // the count wraps.
        const size_t k = (i + 6) % 7;
        const int octave = 12 * static_cast<int> ((i + 6) / 7);
        const int seventh = scale[k] + octave - row.semitones;

        juce::String seventhQuality;
        if (row.quality == qual::maj && seventh == 11)
            seventhQuality = qual::maj7;
        else if (row.quality == qual::maj && seventh == 10)
            seventhQuality = qual::dom7;
        else if (row.quality == qual::min && seventh == 10)
            seventhQuality = qual::min7;
        if (seventhQuality.isEmpty())
            continue;

        const auto numeral = row.numeral + (seventhQuality == qual::maj7 ? "maj7" : "7");
        addPaletteEntry (palette, tonic, keySign, row.semitones, seventhQuality, numeral, row.function, rowSign);
    }
    return palette;
}

std::vector<ChordSuggestion> diatonicSuggestions (const std::vector<Chord>& progression, const KeyInfo& key)
{
    const bool major = isMajorKey (key);
    const auto palette = diatonicPalette (key);

    const Chord last = progression.empty() ? Chord() : progression.back();
    const MoveRow* row = nullptr;
    if (! progression.empty())
        row = findMoveRow (major ? majorMoves() : minorMoves(), lastNumeral (last, key));

    std::vector<ChordSuggestion> list;
    list.reserve (palette.size() + 1);
    for (const auto& entry : palette)
    {
        double score = 0.0;
        if (progression.empty())
        {
            score = entry.numeral == (major ? "I" : "i") ? 0.9 : 0.55;
        }
        else
        {
            // A repeat of the last chord starts below zero, so it ends at 0
            // unless the move table names it.
            const bool repeat = entry.root == last.root && entry.quality == last.quality;
            score = repeat ? 0.4 - 0.5 : 0.4;
            if (row != nullptr)
                score = moveScore (*row, entry.numeral, score);
            score = juce::jlimit (0.0, 1.0, score);
        }

        auto s = makeSuggestion (entry.root, entry.quality, entry.numeral, entry.function, "diatonic", score);
        s.fromPalette = entry.fromPalette;
        list.push_back (std::move (s));
    }

    // The cadential six-four: the tonic over the dominant in the bass.
    auto sixFour = makeSuggestion (key.root, major ? qual::maj : qual::min, major ? "I(6-4)" : "i(6-4)",
                                   "dominant", "diatonic", 0.55);
    sixFour.fromPalette = true;
    sixFour.inversion = 2;
    list.push_back (std::move (sixFour));
    return list;
}

} // namespace MusicTheory
} // namespace sorvane
