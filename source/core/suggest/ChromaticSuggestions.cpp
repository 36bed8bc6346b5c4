// The "chromatic" category: the Neapolitan, the augmented sixths, chromatic
// mediants, passing and embellishing diminished sevenths, planing by a half
// step, and the hybrid slash chords over the bass of V and IV.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{
namespace
{
// A chromatic mediant: offset above the tonic, numeral, spelling sign.
struct MediantRow
{
    int offset;
    juce::String numeral;
    int spelling;
};

// A major key borrows major mediants, a minor key minor ones.
struct MediantSet
{
    std::vector<MediantRow> rows;
    juce::String triad, seventh, seventhSuffix;
};

const MediantSet& mediantsFor (bool minor)
{
    static const MediantSet major {
        { { 3, sym::flat + "III", -1 }, { 4, "III", 1 }, { 8, sym::flat + "VI", -1 }, { 9, "VI", 1 } },
        qual::maj, qual::maj7, "maj7"
    };
    static const MediantSet minorSet {
        { { 3, sym::flat + "iii", -1 }, { 4, "iii", 1 }, { 8, sym::flat + "vi", -1 }, { 9, "vi", 1 } },
        qual::min, qual::min7, "7"
    };
    return minor ? minorSet : major;
}

// Diminished sevenths that pass upwards into the next degree: offset above
// the tonic and numeral.
struct AscendingDimRow
{
    int offset;
    juce::String numeral;
};

const std::vector<AscendingDimRow>& ascendingDiminished()
{
    static const std::vector<AscendingDimRow> rows {
        { 1, sym::sharp + "i" + sym::dim + "7" },
        { 3, sym::sharp + "ii" + sym::dim + "7" },
        { 6, sym::sharp + "iv" + sym::dim + "7" },
        { 8, sym::sharp + "v" + sym::dim + "7" },
    };
    return rows;
}

ChordSuggestion chromatic (const juce::String& root, const juce::String& quality, const juce::String& numeral,
                           const char* category, double score)
{
    return makeSuggestion (root, quality, numeral, category, "chromatic", score);
}

ChordSuggestion diminishedSeventh (const juce::String& root, const juce::String& numeral, const char* category)
{
    auto s = chromatic (root, qual::dim7, numeral, category, 0.45);
    attachDimTriadVariant (s);
    return s;
}

// One hybrid section: an upper triad or seventh per table row over the bass
// `bassOffset` above the tonic.
void appendHybridSection (std::vector<ChordSuggestion>& list, const KeyInfo& key, int bassOffset,
                          const std::vector<HybridUpperStructure>& structures, const char* numeral,
                          const char* category, bool flatSeventh)
{
    const int bassPc = wrapPc (noteIndex (key.root) + bassOffset);
    const auto bassName = spellRoot (bassPc, keySignatureHint (key));

    // The upper chords are spelled as in the major key on the bass; the
    // minor seventh above the dominant's bass is always a flat (Bb over C,
    // never A#).
    KeyInfo bassKey;
    bassKey.root = bassName;
    bassKey.mode = "major";
    const int bassHint = keySignatureHint (bassKey);

    for (const auto& row : structures)
    {
        const int upperPc = bassPc + row.interval;
        const auto upperRoot = spellRoot (upperPc, flatSeventh && row.interval == 10 ? -1 : bassHint);

        auto s = chromatic (upperRoot, row.quality, numeral, category, 0.55);
        s.display = formatChord (upperRoot, row.quality, {}) + "/" + bassName;
        s.bass = bassName;
        list.push_back (std::move (s));
    }
}
} // namespace

const std::vector<HybridUpperStructure>& hybridV7Structures()
{
    static const std::vector<HybridUpperStructure> rows {
        { 2, qual::min }, { 7, qual::min }, { 7, qual::min7 }, { 10, qual::maj }, { 10, qual::maj7 },
    };
    return rows;
}

const std::vector<HybridUpperStructure>& hybridIVStructures()
{
    static const std::vector<HybridUpperStructure> rows {
        { 7, qual::maj }, { 11, qual::min }, { 2, qual::maj }, { 7, qual::maj7 }, { 11, qual::min7 },
    };
    return rows;
}

std::vector<ChordSuggestion> generateHybridChords (const KeyInfo& key)
{
    std::vector<ChordSuggestion> list;
    appendHybridSection (list, key, 7, hybridV7Structures(), "Hyb V7", "hybrid_v7", true);
    appendHybridSection (list, key, 5, hybridIVStructures(), "Hyb IV", "hybrid_iv", false);
    return list;
}

std::vector<ChordSuggestion> generateChromaticChords (const KeyInfo& key, const std::vector<Chord>& progression)
{
    const int t = noteIndex (key.root);
    const bool minor = key.mode == "minor";
    const int h = keySignatureHint (key);

    // The Neapolitan and the augmented sixths are the pre-dominants of minor;
    // in major they are borrowed and start lower.
    const double neapolitanScore = minor ? 0.75 : 0.5;
    const double augmentedSixthScore = minor ? 0.7 : 0.45;
    const auto augmentedSixth = sym::supPlus + sym::sup6;

    std::vector<ChordSuggestion> list;

    // The Neapolitan, the augmented sixths and the descending diminished
    // seventh sit on lowered degrees: always flat names, whatever the key.
    auto neapolitan = chromatic (spellRoot (t + 1, -1), qual::maj, "N", "neapolitan", neapolitanScore);
    neapolitan.inversion = 1;
    list.push_back (std::move (neapolitan));

    const auto sixthRoot = spellRoot (t + 8, -1);
    list.push_back (chromatic (sixthRoot, qual::it6, "It" + augmentedSixth, "augmented_sixth", augmentedSixthScore));
    list.push_back (chromatic (sixthRoot, qual::fr6, "Fr" + augmentedSixth, "augmented_sixth", augmentedSixthScore));
    list.push_back (chromatic (sixthRoot, qual::ger6, "Ger" + augmentedSixth, "augmented_sixth", augmentedSixthScore));

    const auto& mediants = mediantsFor (minor);
    for (const auto& row : mediants.rows)
    {
        const auto root = spellRoot (t + row.offset, row.spelling);
        auto s = chromatic (root, mediants.triad, row.numeral, "chromatic_mediant", 0.45);
        s.variants.push_back ({ mediants.triad, s.display, s.numeral });
        s.variants.push_back ({ mediants.seventh, formatChord (root, mediants.seventh, {}),
                                row.numeral + mediants.seventhSuffix });
        list.push_back (std::move (s));
    }

    // Ascending passing chords lead up by a raised degree: sharp names.
    for (const auto& row : ascendingDiminished())
        list.push_back (diminishedSeventh (spellRoot (t + row.offset, 1), row.numeral, "diminished_ascending"));

    list.push_back (diminishedSeventh (spellRoot (t + 3, -1), sym::flat + "iii" + sym::dim + "7",
                                       "diminished_descending"));
    list.push_back (diminishedSeventh (spellRoot (t, h), "i" + sym::dim + "7", "diminished_embellishing"));
    list.push_back (diminishedSeventh (spellRoot (t + 7, h), "v" + sym::dim + "7", "diminished_embellishing"));

    // Planing slides the last chord, as it is, a half step up, then down.
    if (! progression.empty() && ! progression.back().isRest())
    {
        const auto& last = progression.back();
        const int r = noteIndex (last.root);
        for (const int step : { 1, 11 })
            list.push_back (chromatic (spellRoot (r + step, h), last.quality, {}, "planing", 0.5));
    }

    for (auto& hybrid : generateHybridChords (key))
        list.push_back (std::move (hybrid));

    return list;
}

} // namespace MusicTheory
} // namespace sorvane
