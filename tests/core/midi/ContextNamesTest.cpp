// Names the harmony after a chord gives it: a diminished chord spelled on
// the tone that leads into the next root.

#include "core/midi/SegmentationRun.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using segmentation::ContextNames;

// Display names are joined with single spaces so a whole case compares as one string.
juce::String cardNamesOf (const std::vector<Chord>& chords)
{
    juce::StringArray names;
    for (const auto& chord : chords)
        names.add (chord.display);
    return names.joinIntoString (" ");
}

TEST (ContextNames, ALeadingToneTriadIsSpelledOnTheToneThatLeadsIntoTheNextRootTiedOrNot)
{
    // The key is G major; the same names object serves every case.
    const ContextNames names ({ "G", "major", 1.0 }, {}, {}, {}, 240.0, 8);
    const struct
    {
        const char* label;
        std::vector<Chord> chords;
        const char* expected;
    } cases[] {
        { "struck once", { Chord ("Ab", qual::dim, {}, {}), Chord ("A", qual::min, {}, {}) }, "G#° Am" },
        { "held over into a second card", { Chord ("Ab", qual::dim, {}, {}), Chord ("Ab", qual::dim, {}, {}), Chord ("A", qual::min, {}, {}) },
          "G#° G#° Am" },
        { "not before another root", { Chord ("Ab", qual::dim, {}, {}), Chord ("G", qual::maj, {}, {}) }, "Ab° G" },
    };
    for (const auto& c : cases)
    {
        auto chords = c.chords;
        // Ab° before A minor is respelled G#°, the tone a semitone below the next root, and a held
        // second Ab° card is respelled too; before G it stays Ab°.
        names.nameDiminishedSevenths (chords);
        EXPECT_EQ (cardNamesOf (chords), c.expected) << c.label;
    }
}

} // namespace
} // namespace sorvane
