/*
 * Converts between ChordQuality values and the quality names a Chord stores, in both directions,
 * by a linear search of one twelve-row table.
 */
#include "core/midi/ChordQuality.h"

#include <array>
#include <utility>

namespace sorvane
{
namespace
{
    // Each quality except `other` has exactly one row, so either lookup finds at most one match;
    // `other` has no row, which is why both functions fall back.
    constexpr std::array<std::pair<ChordQuality, const char*>, 12> kQualityNames { {
        { ChordQuality::major, "maj" },
        { ChordQuality::minor, "min" },
        { ChordQuality::diminished, "dim" },
        { ChordQuality::augmented, "aug" },
        { ChordQuality::dominantSeventh, "7" },
        { ChordQuality::majorSeventh, "maj7" },
        { ChordQuality::minorSeventh, "min7" },
        { ChordQuality::halfDiminishedSeventh, "m7b5" },
        { ChordQuality::diminishedSeventh, "dim7" },
        { ChordQuality::majorSixth, "6" },
        { ChordQuality::minorSixth, "min6" },
        { ChordQuality::suspendedFourth, "sus4" },
    } };
} // namespace

ChordQuality chordQualityOf (const juce::String& name) noexcept
{
    for (const auto& [quality, text] : kQualityNames)
        if (name == text)
            return quality;
    // Matching is exact, so a name like "Maj7" or "m7" gives other.
    return ChordQuality::other;
}

const char* chordQualityName (ChordQuality quality) noexcept
{
    for (const auto& [each, text] : kQualityNames)
        if (each == quality)
            return text;
    // Only `other` reaches here, and it gets an empty name.
    return "";
}

} // namespace sorvane
