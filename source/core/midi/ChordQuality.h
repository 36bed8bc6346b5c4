#pragma once

// A chord's quality as the reading weighs it: a type compared as such, its
// names (the ones a Chord stores) from one table.

#include "core/theory/MusicTheory.h"

namespace sorvane
{

enum class ChordQuality
{
    other, // any quality the reading does not single out
    major,
    minor,
    diminished,
    augmented,
    dominantSeventh,
    majorSeventh,
    minorSeventh,
    halfDiminishedSeventh,
    diminishedSeventh,
    majorSixth,
    minorSixth,
    suspendedFourth,
};

/** The quality a stored name stands for ("7": dominantSeventh); `other` for any name not in the table. */
ChordQuality chordQualityOf (const juce::String& name) noexcept;

inline ChordQuality chordQualityOf (const Chord& chord) noexcept { return chordQualityOf (chord.quality); }

/** The name a Chord stores for the quality; empty for `other`. */
const char* chordQualityName (ChordQuality quality) noexcept;

} // namespace sorvane
