// The "secondary" category: the dominant seventh and the leading-tone
// diminished seventh of each diatonic degree that can be tonicised, and the
// dominant of the Neapolitan.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{
namespace
{
// One degree a secondary dominant resolves to. The hints spell the roots
// when the key itself has no sign; the scores rank how idiomatic the
// tonicisation is.
struct SecondaryTarget
{
    int semitones;
    juce::String numeral;
    int dominantHint;
    double dominantScore;
    int diminishedHint;
    double diminishedScore;
};

const std::vector<SecondaryTarget>& majorTargets()
{
    static const std::vector<SecondaryTarget> rows {
        { 2, "ii", 0, 0.7, 1, 0.6 },
        { 4, "iii", 0, 0.5, 1, 0.5 },
        { 5, "IV", 0, 0.75, 0, 0.65 },
        { 7, "V", 0, 0.85, 1, 0.75 },
        { 9, "vi", 0, 0.8, 1, 0.7 },
    };
    return rows;
}

const std::vector<SecondaryTarget>& minorTargets()
{
    static const std::vector<SecondaryTarget> rows = [] {
        const auto& b = sym::flat;
        return std::vector<SecondaryTarget> {
            { 3, b + "III", -1, 0.75, 0, 0.65 },
            { 5, "iv", 0, 0.75, 0, 0.65 },
            { 7, "v", 0, 0.8, 1, 0.7 },
            { 8, b + "VI", -1, 0.7, 0, 0.6 },
            { 10, b + "VII", -1, 0.65, 0, 0.55 },
        };
    }();
    return rows;
}

// With nothing played yet no tonicisation is more than medium-strong.
constexpr double emptyProgressionCap = 0.75;
} // namespace

std::vector<ChordSuggestion> generateSecondaryDominants (const KeyInfo& key, const std::vector<Chord>& progression)
{
    const int tonic = noteIndex (key.root);
    const int sign = keySignatureHint (key);
    const auto& targets = isMajorKey (key) ? majorTargets() : minorTargets();

    std::vector<ChordSuggestion> list;
    list.reserve (2 * targets.size() + 1);
    for (const auto& t : targets)
    {
        // The dominant lies a fifth above the target, the leading tone a
        // semitone below it.
        const int dominantHint = sign != 0 ? sign : t.dominantHint;
        list.push_back (makeSuggestion (spellRoot (wrapPc (tonic + t.semitones + 7), dominantHint), qual::dom7,
                                        "V7/" + t.numeral, "secondary", "secondary_dominant", t.dominantScore));

        const int diminishedHint = sign != 0 ? sign : t.diminishedHint;
        list.push_back (makeSuggestion (spellRoot (wrapPc (tonic + t.semitones + 11), diminishedHint), qual::dim7,
                                        "vii" + sym::dim + "7/" + t.numeral, "secondary", "secondary_dominant",
                                        t.diminishedScore));
    }

    // The Neapolitan's dominant sits on ♭VI and is spelled flat unless the
    // key uses sharps.
    list.push_back (makeSuggestion (spellRoot (wrapPc (tonic + 8), sign > 0 ? 1 : -1), qual::dom7, "V7/N",
                                    "secondary", "secondary_dominant", 0.7));

    if (progression.empty())
        for (auto& s : list)
            s.score = juce::jmin (s.score, emptyProgressionCap);
    return list;
}

} // namespace MusicTheory
} // namespace sorvane
