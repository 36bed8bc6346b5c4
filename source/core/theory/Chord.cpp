#include "core/theory/MusicTheory.h"

namespace sorvane
{

// A default juce::Uuid is a new random id, so each chord built this way gets its own identity.
Chord::Chord (juce::String rootName, juce::String qualityName, juce::StringArray extensionList, juce::String displayText)
    : Chord (juce::Uuid(), std::move (rootName), std::move (qualityName), std::move (extensionList), std::move (displayText))
{
}

Chord::Chord (juce::Uuid chordId, juce::String rootName, juce::String qualityName, juce::StringArray extensionList, juce::String displayText)
    : id (chordId),
      root (std::move (rootName)),
      quality (std::move (qualityName)),
      extensions (std::move (extensionList)),
      display (std::move (displayText))
{
    // Only an empty display text is derived from root, quality and extensions; any given text is
    // kept as it is.
    if (display.isEmpty())
        display = MusicTheory::formatChord (root, quality, extensions);
}

bool Chord::sameVoicingAs (const Chord& other) const noexcept
{
    // String and vector equality compare in place, so nothing here allocates:
    // the tie logic of playback calls this on the audio thread.
    if (root != other.root || quality != other.quality)
        return false;

    if (extensions.size() != other.extensions.size())
        return false;

    // Extensions are compared position by position, so the same names in another order count as a
    // different voicing.
    for (int i = 0; i < extensions.size(); ++i)
        if (extensions.getReference (i) != other.extensions.getReference (i))
            return false;

    // The id and the display text take no part in the comparison, so two chords with different ids
    // still match when they sound the same.
    return inversion == other.inversion
        && octave == other.octave
        && bass == other.bass
        && upperRoot == other.upperRoot
        && upperQuality == other.upperQuality
        && voicing == other.voicing;
}

juce::String KeyInfo::displayName() const
{
    // The mode text is used as stored, e.g. "C" and "major" give "C major".
    return root + " " + mode;
}

} // namespace sorvane
