#pragma once

// Which key change is anchored at which chord, and which key is in force at
// each chord, for a whole progression at once: long imported progressions
// carry a key change every few bars, and asking chord by chord would compare
// every chord with every change.

#include "core/document/DocumentRecords.h"

#include <cstring>
#include <optional>
#include <vector>

namespace sorvane
{

/** Hashes a juce::Uuid made at random by its first eight bytes, which are
    random already (juce::Uuid::hash reads all sixteen one by one). */
struct RandomIdHash
{
    size_t operator() (const juce::Uuid& id) const noexcept
    {
        juce::uint64 bits;
        std::memcpy (&bits, id.getRawData(), sizeof (bits));
        return (size_t) bits;
    }
};

/** For every chord, the key of the first change whose afterChordId is the
    chord's id as juce::Uuid::toString spells it, or null; the pointers are
    into `changes`. One pass over the chords and one over the changes. */
std::vector<const KeyInfo*> keyChangesAnchored (const std::vector<Chord>& chords, const std::vector<KeyChange>& changes);

/** The key in force at every chord, as pointers to `start` or into the
    document's key changes (`anchored` as keyChangesAnchored gives it):
    copying a key per chord would cost a long progression more than the rest
    of an edit. */
std::vector<const KeyInfo*> keysFromAnchored (const KeyInfo& start, const std::vector<const KeyInfo*>& anchored);
/** The key of the change anchored (as keyChangesAnchored anchors them) at the
    latest of chords 0..last, or null when there is none. Reads the chords
    from `last` back only as far as that one: the key after the last chord
    is asked on every edit. */
const KeyInfo* latestKeyChangeUpTo (const std::vector<Chord>& chords, const std::vector<KeyChange>& changes, int last);

/** The chords' names as the progression's cards show them: each spelled by
    its numeral in the key in force at it (`key`, else the key the chords
    give, then the key changes), so that a library entry reads "Bbmaj7"
    where its card does, whatever spelling the chord was stored with. */
std::vector<juce::String> chordNamesInKey (const std::vector<Chord>& chords, const std::optional<KeyInfo>& key,
                                           const std::vector<KeyChange>& changes);

} // namespace sorvane
