// suggestNext: which generator starts the list, the fixed order of the
// passes, and the final ordering.

#include "core/suggest/SuggestionHelpers.h"

#include <algorithm>

namespace sorvane
{
namespace MusicTheory
{
namespace
{
std::vector<ChordSuggestion> generateForCategory (const juce::String& category,
                                                  const std::vector<ChordSuggestion>& diatonic,
                                                  const std::vector<Chord>& progression, const KeyInfo& key)
{
    if (category == "diatonic")
        return diatonic;
    if (category == "secondary")
        return generateSecondaryDominants (key, progression);
    if (category == "modal")
        return generateModalSuggestions (progression, key);
    if (category == "chromatic")
        return generateChromaticChords (key, progression);
    if (category == "tritone")
        return generateTritoneSubstitutes (progression, key);
    if (category == "deceptive")
        return generateDeceptiveResolutions (progression, key);
    if (category == "polychord")
        return generatePolychords (progression, key);
    return diatonic;
}

/** Each suggestion's root, in its name and its variants' names, on the letter
    of the degree its numeral names (Fbmaj7 as bVImaj7 in Ab major). */
void spellRootsByNumeral (std::vector<ChordSuggestion>& suggestions, const KeyInfo& key)
{
    for (auto& s : suggestions)
    {
        if (s.upperRoot.isNotEmpty())
            continue;
        const auto name = rootNameForNumeral (s.root, s.numeral, key);
        if (name.isEmpty() || name == s.root)
            continue;

        s.display = renamedRoot (s.display, s.root, name);
        for (auto& variant : s.variants)
            variant.display = renamedRoot (variant.display, s.root, name);
        s.root = name;
    }
}
} // namespace

void sortByScore (std::vector<ChordSuggestion>& suggestions)
{
    // Many scores tie; a stable sort keeps the tables' order among them.
    std::stable_sort (suggestions.begin(), suggestions.end(),
                      [] (const ChordSuggestion& a, const ChordSuggestion& b) { return a.score > b.score; });
}

std::vector<ChordSuggestion> pairLeadingToneSevenths (const std::vector<ChordSuggestion>& sorted)
{
    const auto leadingToneSlash = "vii" + sym::dim + "7/";

    std::vector<ChordSuggestion> out;
    out.reserve (sorted.size());
    std::vector<bool> used (sorted.size(), false);
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        if (used[i])
            continue;
        used[i] = true;
        out.push_back (sorted[i]);

        const auto& s = sorted[i];
        if (s.type != "secondary_dominant" || ! s.numeral.startsWith ("V7/"))
            continue;

        // Only a seventh sorted below its dominant moves up; one sorted above
        // keeps its place.
        const auto partner = leadingToneSlash + s.numeral.substring (3);
        for (size_t j = i + 1; j < sorted.size(); ++j)
        {
            if (! used[j] && sorted[j].numeral == partner && sorted[j].type == "secondary_dominant")
            {
                used[j] = true;
                out.push_back (sorted[j]);
                break;
            }
        }
    }
    return out;
}

std::vector<ChordSuggestion> suggestNext (const std::vector<Chord>& progression, const KeyInfo& key,
                                          const juce::String& category)
{
    const bool hasLast = ! progression.empty();
    const Chord last = hasLast ? progression.back() : Chord();

    // The diatonic list is built for every category: the dispatch may copy
    // it and the hybrid sections read its scores.
    const auto diatonic = diatonicSuggestions (progression, key);
    auto list = generateForCategory (category, diatonic, progression, key);
    alignHybridScores (list, diatonic);

    const auto context = contextChordFor (progression, key);
    applySecondaryDominantContext (list, context, key, category);

    if (hasLast)
    {
        applyChromaticNeighbours (list, context, key, category);
        applyDominantPairs (list, context);
    }
    applyChromaticContext (list, last, key);
    if (hasLast)
    {
        raiseTonicAfterTritoneSub (list, last, key);
        applyFlatSixInMinor (list, last, key);
    }
    respellLeadingTone (list, key);
    spellRootsByNumeral (list, key);
    applyKeyColorContext (list, context, key);
    if (hasLast)
        capRepeatOfLast (list, last);

    sortByScore (list);
    return pairLeadingToneSevenths (list);
}

} // namespace MusicTheory
} // namespace sorvane
