// The "tritone" category: the dominant seventh a tritone away from a last
// dominant, and the ii that prepares a last tritone substitute.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{

std::vector<ChordSuggestion> generateTritoneSubstitutes (const std::vector<Chord>& progression, const KeyInfo& key)
{
    std::vector<ChordSuggestion> list;
    if (progression.empty())
        return list;

    const auto& last = progression.back();
    const int tonic = noteIndex (key.root);
    const int lastRoot = noteIndex (last.root);

    juce::String substituteNumeral;
    if (last.quality == qual::dom7)
    {
        // A secondary dominant whose target (a fourth above) is not the tonic
        // keeps its target in the substitute's numeral.
        if (last.type == "secondary_dominant" && wrapPc (lastRoot + 5) != tonic && last.numeral.startsWith ("V7/"))
            substituteNumeral = "SubV7/" + last.numeral.substring (3);
        else if (romanFor (last, key).numeral == "V7")
            substituteNumeral = "SubV7";
    }

    // Substitutes are always written with flats (D♭7 for G7, never C♯7).
    if (substituteNumeral.isNotEmpty())
        list.push_back (makeSuggestion (spellRoot (wrapPc (lastRoot + 6), -1), qual::dom7, substituteNumeral,
                                        "tritone_sub", "tritone_sub", 0.85));

    if (last.type == "tritone_sub")
    {
        juce::String target;
        if (last.numeral == "SubV7")
            target = isMajorKey (key) ? "I" : "i";
        else if (last.numeral.startsWith ("SubV7/"))
            target = last.numeral.substring (6);

        bool minorTarget = false;
        if (target.isNotEmpty())
            if (const auto* row = findRomanRow (romanTableFor (key), target))
                minorTarget = row->quality == qual::min || row->quality == qual::dim;

        list.push_back (makeRelatedTwo (last.root, minorTarget, "sub_related_ii7"));
    }
    return list;
}

} // namespace MusicTheory
} // namespace sorvane
