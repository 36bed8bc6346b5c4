/*
 * Checks generateSecondaryDominants. For each degree a key tonicises it yields a V7, then that
 * degree's vii°7, and last a V7 of the Neapolitan with no seventh partner: eleven rows in all. The
 * tests pin the rows and scores for major and minor, how the key signature picks sharp or flat
 * root names, the score cap when the progression is empty, and that every row is a fresh value
 * with its own id.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// Built on use: chords made during static initialisation would read the
// vocabulary tables before they exist.
std::vector<Chord> someProgression() { return { chord ("C", "maj") }; }

// Major targets ii, iii, IV, V and vi. In C the V7/N is Ab7, a fifth above the Neapolitan Db.
TEST (SecondaryDominants, majorKeyTonicisesFiveDegreesThenTheNeapolitan)
{
    expectRows (generateSecondaryDominants (key ("C", "major"), someProgression()),
                {
                    { "A", "7", "V7/ii", "secondary", "secondary_dominant", 0.7 },
                    { "C#", "dim7", "vii°7/ii", "secondary", "secondary_dominant", 0.6 },
                    { "B", "7", "V7/iii", "secondary", "secondary_dominant", 0.5 },
                    { "D#", "dim7", "vii°7/iii", "secondary", "secondary_dominant", 0.5 },
                    { "C", "7", "V7/IV", "secondary", "secondary_dominant", 0.75 },
                    { "E", "dim7", "vii°7/IV", "secondary", "secondary_dominant", 0.65 },
                    { "D", "7", "V7/V", "secondary", "secondary_dominant", 0.85 },
                    { "F#", "dim7", "vii°7/V", "secondary", "secondary_dominant", 0.75 },
                    { "E", "7", "V7/vi", "secondary", "secondary_dominant", 0.8 },
                    { "G#", "dim7", "vii°7/vi", "secondary", "secondary_dominant", 0.7 },
                    { "Ab", "7", "V7/N", "secondary", "secondary_dominant", 0.7 },
                });
}

TEST (SecondaryDominants, minorKeyUsesItsOwnTargetsAndFlatHints)
{
    const std::vector<Row> expected {
        { "G", "7", "V7/♭III", "secondary", "secondary_dominant", 0.75 },
        { "B", "dim7", "vii°7/♭III", "secondary", "secondary_dominant", 0.65 },
        { "A", "7", "V7/iv", "secondary", "secondary_dominant", 0.75 },
        { "C#", "dim7", "vii°7/iv", "secondary", "secondary_dominant", 0.65 },
        { "B", "7", "V7/v", "secondary", "secondary_dominant", 0.8 },
        { "D#", "dim7", "vii°7/v", "secondary", "secondary_dominant", 0.7 },
        { "C", "7", "V7/♭VI", "secondary", "secondary_dominant", 0.7 },
        { "E", "dim7", "vii°7/♭VI", "secondary", "secondary_dominant", 0.6 },
        { "D", "7", "V7/♭VII", "secondary", "secondary_dominant", 0.65 },
        { "F#", "dim7", "vii°7/♭VII", "secondary", "secondary_dominant", 0.55 },
        { "F", "7", "V7/N", "secondary", "secondary_dominant", 0.7 },
    };
    // In the minor rows each vii°7 scores 0.1 below its V7, e.g. 0.75 and 0.65 for ♭III.
    expectRows (generateSecondaryDominants (key ("A", "minor"), someProgression()), expected);

    // Any mode text but "major" takes the minor targets.
    expectRows (generateSecondaryDominants (key ("A", "aeolian"), someProgression()), expected);
}

TEST (SecondaryDominants, keySignOverridesRowHints)
{
    struct Case
    {
        const char* root;
        const char* mode;
        // Expected roots in row order, V7 and vii°7 alternating, with V7/N last.
        std::vector<const char*> roots;
    };
    const Case cases[] = {
        // Flat key: Gb, not F#, leads to ii.
        { "F", "major", { "D", "Gb", "E", "Ab", "F", "A", "G", "B", "A", "Db", "Db" } },
        // Sharp key: the Neapolitan's dominant is D#.
        { "G", "major", { "E", "G#", "F#", "A#", "G", "B", "A", "C#", "B", "D#", "D#" } },
        // No key sign in minor: the flat rows give flat names.
        { "A", "minor", { "G", "B", "A", "C#", "B", "D#", "C", "E", "D", "F#", "F" } },
        { "E", "minor", { "D", "F#", "E", "G#", "F#", "A#", "G", "B", "A", "C#", "C" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.root) + " " + c.mode);
        const auto list = generateSecondaryDominants (key (c.root, c.mode), someProgression());
        ASSERT_EQ (list.size(), c.roots.size());
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ (list[i].root, juce::String (c.roots[i])) << "position " << i;
    }
}

// With no progression, every score above 0.75 drops to 0.75: V7/V at 0.85 and V7/vi at 0.8 both
// become 0.75, while vii°7/V at 0.75 and the lower rows keep their scores.
TEST (SecondaryDominants, emptyProgressionCapsScoresAtThreeQuarters)
{
    // The key is the same as in the first test, so the scores differ from it only where capped.
    const auto list = generateSecondaryDominants (key ("C", "major"), {});
    const double expected[] = { 0.7, 0.6, 0.5, 0.5, 0.75, 0.65, 0.75, 0.75, 0.75, 0.7, 0.7 };
    ASSERT_EQ (list.size(), std::size (expected));
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_DOUBLE_EQ (list[i].score, expected[i]) << list[i].numeral;
}

// The generator sets no palette flag, insert flag, inversion or variants, and every id differs
// from every earlier one.
TEST (SecondaryDominants, suggestionsAreFreshPlainValues)
{
    const auto list = generateSecondaryDominants (key ("C", "major"), someProgression());
    for (size_t i = 0; i < list.size(); ++i)
    {
        SCOPED_TRACE (list[i].numeral);
        EXPECT_FALSE (list[i].fromPalette);
        EXPECT_FALSE (list[i].insertBefore);
        EXPECT_EQ (list[i].inversion, 0);
        EXPECT_TRUE (list[i].variants.empty());
        // Comparing only with earlier rows checks each pair once.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE (list[i].id, list[j].id);
    }
}
} // namespace
} // namespace sorvane
