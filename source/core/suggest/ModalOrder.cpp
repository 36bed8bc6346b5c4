// The order of the mode sections of a modal-interchange list: the modes
// with more strong suggestions first, then the modes nearest the key's own.

#include "core/suggest/SuggestionHelpers.h"

#include <algorithm>

namespace sorvane
{
namespace MusicTheory
{
namespace
{
struct Section
{
    juce::String key;
    int weight = 0;
    int sharedSteps = 0;
};

// How many of the mode's steps the parent mode also has: the closer the
// mode, the less a borrowed chord from it surprises. 0 for no mode id.
int sharedStepsWithParent (const juce::String& modeId, const ModeDef& parent)
{
    for (const auto& mode : modes())
    {
        if (mode.id != modeId)
            continue;

        int shared = 0;
        for (const int step : mode.intervals)
            if (std::find (parent.intervals.begin(), parent.intervals.end(), step) != parent.intervals.end())
                ++shared;
        return shared;
    }
    return 0;
}

const ModeDef& parentModeOf (const KeyInfo& key)
{
    const juce::String parentId (isMajorKey (key) ? "ionian" : "aeolian");
    for (const auto& mode : modes())
        if (mode.id == parentId)
            return mode;
    return modes().front();
}
} // namespace

juce::StringArray orderModalSections (const std::vector<ChordSuggestion>& suggestions, const KeyInfo& key)
{
    std::vector<Section> sections;
    for (const auto& s : suggestions)
    {
        auto it = std::find_if (sections.begin(), sections.end(),
                                [&] (const Section& section) { return section.key == s.category; });
        if (it == sections.end())
        {
            sections.push_back ({ s.category });
            it = sections.end() - 1;
        }

        // A strong suggestion counts three times a medium one; distant ones
        // do not count.
        if (s.score > 0.75)
            it->weight += 3;
        else if (s.score > 0.5)
            it->weight += 1;
    }

    const auto& parent = parentModeOf (key);
    for (auto& section : sections)
        section.sharedSteps = sharedStepsWithParent (section.key, parent);

    std::stable_sort (sections.begin(), sections.end(), [] (const Section& a, const Section& b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        return a.sharedSteps > b.sharedSteps;
    });

    juce::StringArray order;
    for (const auto& section : sections)
        order.add (section.key);
    return order;
}

} // namespace MusicTheory
} // namespace sorvane
