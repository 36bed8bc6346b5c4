#include "core/document/KeyChangeAnchors.h"

#include <unordered_map>

namespace sorvane
{

std::vector<const KeyInfo*> keyChangesAnchored (const std::vector<Chord>& chords, const std::vector<KeyChange>& changes)
{
    std::vector<const KeyInfo*> anchored (chords.size(), nullptr);
    if (changes.empty())
        return anchored;

    // The changes by the id their text reads as, earliest first. Several
    // texts may read as one id (upper case, dashes) while only the one spelt
    // as the chord's id counts, so each candidate is compared as text.
    std::unordered_map<juce::Uuid, size_t, RandomIdHash> firstReadingAs;
    std::vector<size_t> nextReadingAs (changes.size(), changes.size());
    for (size_t c = changes.size(); c-- > 0;)
    {
        const auto [entry, added] = firstReadingAs.try_emplace (juce::Uuid (changes[c].afterChordId), c);
        if (! added)
        {
            nextReadingAs[c] = entry->second;
            entry->second = c;
        }
    }

    for (size_t i = 0; i < chords.size(); ++i)
    {
        const auto entry = firstReadingAs.find (chords[i].id);
        if (entry == firstReadingAs.end())
            continue;

        const auto id = chords[i].id.toString();
        for (auto c = entry->second; c < changes.size(); c = nextReadingAs[c])
        {
            if (changes[c].afterChordId == id)
            {
                anchored[i] = &changes[c].key;
                break;
            }
        }
    }
    return anchored;
}

std::vector<const KeyInfo*> keysFromAnchored (const KeyInfo& start, const std::vector<const KeyInfo*>& anchored)
{
    std::vector<const KeyInfo*> keys;
    keys.reserve (anchored.size());

    const auto* key = &start;
    for (const auto* change : anchored)
    {
        keys.push_back (key);
        if (change != nullptr)
            key = change;
    }
    return keys;
}

} // namespace sorvane
