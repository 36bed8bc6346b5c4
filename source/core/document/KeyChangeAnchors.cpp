/*
 * Works out, for a whole progression, which key change is anchored at each chord and which key is
 * in force there. ChangesById indexes the changes once by the Uuid their afterChordId text parses
 * to, so each chord is matched with one hash lookup. keyChangesAnchored gives one pointer per
 * chord, keysFromAnchored turns those pointers into the key in force at each chord, and
 * chordNamesInKey chains the two to respell every chord by its numeral. latestKeyChangeUpTo
 * instead walks backwards from one chord. Every result points into the changes vector or at the
 * start key, so both must outlive it.
 */
#include "core/document/KeyChangeAnchors.h"

#include "core/theory/MusicTheory.h"

#include <algorithm>
#include <unordered_map>

namespace sorvane
{

namespace
{
/** The changes by the id their text reads as, earliest first. Several texts
    may read as one id (upper case, dashes) while only the one spelt as the
    chord's id counts, so each candidate is compared as text. */
class ChangesById
{
public:
    // Every slot of nextReadingAs starts as changes.size(), the value that ends a chain in
    // anchoredAt's loop.
    explicit ChangesById (const std::vector<KeyChange>& c) : changes (c), nextReadingAs (c.size(), c.size())
    {
        // Walking from the last change back leaves each chain's head at the earliest index, with
        // later ones after it: if changes 1 and 4 read as one id, the head is 1, next[1] is 4 and
        // next[4] is size.
        for (size_t i = changes.size(); i-- > 0;)
        {
            const auto [entry, added] = firstReadingAs.try_emplace (juce::Uuid (changes[i].afterChordId), i);
            if (! added)
            {
                // Puts i in front of the chain: the old head becomes its successor.
                nextReadingAs[i] = entry->second;
                entry->second = i;
            }
        }
    }

    /** The key of the first change anchored at this chord, or null. */
    const KeyInfo* anchoredAt (const Chord& chord) const
    {
        const auto entry = firstReadingAs.find (chord.id);
        if (entry == firstReadingAs.end())
            return nullptr;

        // Several texts can parse to this Uuid, so only a change whose text equals the chord id's
        // own spelling counts. The chain is walked in index order, so the earliest such change
        // wins.
        const auto id = chord.id.toString();
        for (auto i = entry->second; i < changes.size(); i = nextReadingAs[i])
            if (changes[i].afterChordId == id)
                return &changes[i].key;
        return nullptr;
    }

private:
    // Held by reference: the vector must outlive this object, and anchoredAt returns pointers into
    // it.
    const std::vector<KeyChange>& changes;
    std::unordered_map<juce::Uuid, size_t, RandomIdHash> firstReadingAs;
    std::vector<size_t> nextReadingAs;
};
} // namespace

std::vector<const KeyInfo*> keyChangesAnchored (const std::vector<Chord>& chords, const std::vector<KeyChange>& changes)
{
    std::vector<const KeyInfo*> anchored (chords.size(), nullptr);
    // With no changes, every chord stays null and no index is built.
    if (changes.empty())
        return anchored;

    const ChangesById byId (changes);
    for (size_t i = 0; i < chords.size(); ++i)
        anchored[i] = byId.anchoredAt (chords[i]);
    return anchored;
}

std::vector<const KeyInfo*> keysFromAnchored (const KeyInfo& start, const std::vector<const KeyInfo*>& anchored)
{
    std::vector<const KeyInfo*> keys;
    keys.reserve (anchored.size());

    const auto* key = &start;
    for (const auto* change : anchored)
    {
        // The key is pushed before the chord's own change is applied, so a change anchored at
        // chord i takes effect from chord i+1: anchored [null, K, null] gives [start, start, K].
        keys.push_back (key);
        if (change != nullptr)
            key = change;
    }
    return keys;
}

const KeyInfo* latestKeyChangeUpTo (const std::vector<Chord>& chords, const std::vector<KeyChange>& changes, int last)
{
    // Clamps last to the final chord: with 10 chords, a last of 50 reads from chord 9. With no
    // chords, last becomes -1 and the call returns null.
    last = std::min (last, (int) chords.size() - 1);
    if (last < 0 || changes.empty())
        return nullptr;

    const ChangesById byId (changes);
    // Going from last backwards, the first chord with an anchored change is the latest one, so the
    // search stops there.
    for (int i = last; i >= 0; --i)
        if (const auto* key = byId.anchoredAt (chords[(size_t) i]))
            return key;
    return nullptr;
}

std::vector<juce::String> chordNamesInKey (const std::vector<Chord>& chords, const std::optional<KeyInfo>& key,
                                           const std::vector<KeyChange>& changes)
{
    // The key passed in wins; without one, the key detected from the chords is the starting key.
    const auto start = key.value_or (MusicTheory::detectKey (chords));
    const auto keys = keysFromAnchored (start, keyChangesAnchored (chords, changes));
    std::vector<juce::String> names;
    names.reserve (chords.size());
    for (size_t i = 0; i < chords.size(); ++i)
        names.push_back (MusicTheory::spelledByNumeral (chords[i], *keys[i]).display);
    return names;
}

} // namespace sorvane
