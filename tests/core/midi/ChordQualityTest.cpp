// The qualities the reading compares, read from the names chords store.

#include "core/midi/ChordQuality.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
// Each stored quality name must map to its enum value and back, and must also be one that
// MusicTheory::intervalsFor gives intervals for.
TEST (ChordQuality, EachNameAChordStoresReadsAsItsQualityAndBack)
{
    const struct
    {
        const char* name;
        ChordQuality quality;
    } cases[] = {
        { "maj", ChordQuality::major },
        { "min", ChordQuality::minor },
        { "dim", ChordQuality::diminished },
        { "aug", ChordQuality::augmented },
        { "7", ChordQuality::dominantSeventh },
        { "maj7", ChordQuality::majorSeventh },
        { "min7", ChordQuality::minorSeventh },
        { "m7b5", ChordQuality::halfDiminishedSeventh },
        { "dim7", ChordQuality::diminishedSeventh },
        { "6", ChordQuality::majorSixth },
        { "min6", ChordQuality::minorSixth },
        { "sus4", ChordQuality::suspendedFourth },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (chordQualityOf (juce::String (c.name)), c.quality);
        // The reverse direction compares C strings, so the name must match exactly, not only
        // case-insensitively.
        EXPECT_STREQ (chordQualityName (c.quality), c.name);
        // Every stored name is one the theory knows.
        EXPECT_FALSE (MusicTheory::intervalsFor (c.name, {}).empty());
    }
    // Names that are not stored qualities fall to other, including "Maj", which differs from "maj"
    // only in case, and the empty name.
    for (const char* other : { "", "sus2", "9", "Maj", "minmaj7" })
        EXPECT_EQ (chordQualityOf (juce::String (other)), ChordQuality::other) << other;
    // The name of other is the empty string, so it does not read back as any named quality.
    EXPECT_STREQ (chordQualityName (ChordQuality::other), "");
    // The overload taking a Chord reads the quality it was built with.
    EXPECT_EQ (chordQualityOf (Chord ("D", "min7", {}, {})), ChordQuality::minorSeventh);
}
} // namespace
} // namespace sorvane
