// Whether the categories that depend on the last chord's function have
// anything to offer: the panel hides "tritone", "deceptive" and "polychord"
// when they do not.

#include "core/suggest/SuggestionHelpers.h"

namespace sorvane
{
namespace MusicTheory
{
namespace
{
bool isStoredSecondaryDominant (const Chord& chord)
{
    return chord.type == "secondary_dominant" && chord.numeral.startsWith ("V7/");
}

// A dominant seventh that points at a chord: a stored V7/x, or the key's V7.
bool isResolvingDominant (const Chord& chord, const KeyInfo& key)
{
    return chord.quality == qual::dom7
           && (isStoredSecondaryDominant (chord) || romanFor (chord, key).numeral == "V7");
}
} // namespace

bool tritoneCategoryAvailable (const std::vector<Chord>& progression, const KeyInfo& key)
{
    if (progression.empty())
        return false;

    const auto& last = progression.back();
    if (last.type == "tritone_sub")
        return true; // its related ii is still on offer
    return isResolvingDominant (last, key);
}

bool deceptiveCategoryAvailable (const std::vector<Chord>& progression, const KeyInfo& key)
{
    if (progression.empty())
        return false;

    const auto& last = progression.back();
    if (last.quality != qual::dom7)
        return false;
    if (last.type != "tritone_sub" && ! isResolvingDominant (last, key))
        return false;
    return ! generateDeceptiveResolutions (progression, key).empty();
}

bool polychordCategoryAvailable (const std::vector<Chord>& progression, const KeyInfo& key)
{
    if (progression.empty())
        return false;

    const auto& last = progression.back();
    const auto r = romanFor (last, key).numeral;

    if (last.quality == qual::dom7 && (isStoredSecondaryDominant (last) || r == "V7" || last.type == "polychord"))
        return true;

    static const juce::StringArray majorKeyNumerals { "I", "Imaj7", "I6", "IV", "IVmaj7", "ii", "ii7" };
    static const juce::StringArray minorKeyNumerals { "i", "i7", "iv", "iv7" };
    return (isMajorKey (key) ? majorKeyNumerals : minorKeyNumerals).contains (r);
}

} // namespace MusicTheory
} // namespace sorvane
