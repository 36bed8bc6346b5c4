/*
 * Checks three suggestion-category predicates (tritone, deceptive, polychord) against the last
 * chord of a progression in a given key, using table rows whose labels name the case being
 * covered. The first test pins each predicate's expected answer per row. The second ties the
 * deceptive predicate to generateDeceptiveResolutions: the category must be available exactly when
 * that list is non-empty. It also requires the table to produce both outcomes.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

TEST (CategoryAvailability, byTheLastChord)
{
    // One table row: the label names the row in failure output, and the three flags are the
    // expected results for that key and progression.
    struct Case
    {
        const char* label;
        KeyInfo key;
        std::vector<Chord> progression;
        // Flag order matches the expectation order in the loop: tritone, deceptive, polychord.
        bool tritone, deceptive, polychord;
    };
    // Rows compare neighbouring inputs. For example, G7 alone expects true for all three flags,
    // but G7 followed by Am expects all false, so only the final chord decides. E7 marked as a
    // secondary dominant with numeral V7/vi expects all true, while E7 with no type, or one stored
    // as III7, expects all false.
    const Case cases[] = {
        { "empty progression", key ("C", "major"), {}, false, false, false },
        { "a tritone substitute of any quality offers its related ii", key ("C", "major"),
          { chord ("Db", "maj", "tritone_sub", "SubV7") }, true, false, false },
        { "a dominant-seventh tritone substitute", key ("C", "major"), { chord ("Db", "7", "tritone_sub", "SubV7") },
          true, true, false },
        { "a stored V7/vi", key ("C", "major"), { chord ("E", "7", "secondary_dominant", "V7/vi") }, true, true, true },
        { "E7 without a type is no dominant of the key", key ("C", "major"), { chord ("E", "7") }, false, false, false },
        { "the key's V7", key ("C", "major"), { chord ("G", "7", "diatonic", "V7") }, true, true, true },
        { "V7 by its analysis, whatever the stored numeral", key ("C", "major"), { chord ("G", "7") }, true, true, true },
        { "V7 of a minor key", key ("A", "minor"), { chord ("E", "7") }, true, true, true },
        { "a secondary dominant stored without V7/", key ("C", "major"),
          { chord ("E", "7", "secondary_dominant", "III7") }, false, false, false },
        { "a dominant-seventh polychord", key ("C", "major"), { chord ("A", "7", "polychord", "vi|V7") }, false, false,
          true },
        { "a V7 polychord is also the key's V7", key ("C", "major"), { chord ("G", "7", "polychord") }, true, true,
          true },
        { "only the last chord counts", key ("C", "major"), { chord ("G", "7"), chord ("A", "min") }, false, false,
          false },
        { "Cmaj7 in C major", key ("C", "major"), { chord ("C", "maj7") }, false, false, true },
        { "C6 in C major", key ("C", "major"), { chord ("C", "6") }, false, false, true },
        { "IV and ii7 in C major", key ("C", "major"), { chord ("F", "maj"), chord ("D", "min7") }, false, false, true },
        { "iii in C major", key ("C", "major"), { chord ("E", "min") }, false, false, false },
        { "Cm7 in C minor", key ("C", "minor"), { chord ("C", "min7") }, false, false, true },
        { "iv7 in C minor", key ("C", "minor"), { chord ("F", "min7") }, false, false, true },
        { "Ebmaj7 in C minor", key ("C", "minor"), { chord ("Eb", "maj7") }, false, false, false },
        { "a mode text Major is minor: C is no tonic", key ("C", "Major"), { chord ("C", "maj") }, false, false,
          false },
        { "a mode text Major is minor: Cm is", key ("C", "Major"), { chord ("C", "min") }, false, false, true },
    };
    for (const auto& c : cases)
    {
        // Adds the row label to any failing expectation, because EXPECT_EQ keeps going after a
        // mismatch and the output would otherwise not say which row failed.
        SCOPED_TRACE (c.label);
        EXPECT_EQ (tritoneCategoryAvailable (c.progression, c.key), c.tritone);
        EXPECT_EQ (deceptiveCategoryAvailable (c.progression, c.key), c.deceptive);
        EXPECT_EQ (polychordCategoryAvailable (c.progression, c.key), c.polychord);
    }
}

TEST (CategoryAvailability, deceptiveExactlyWhenItsListIsNotEmpty)
{
    // Over the resolving dominants of several keys, including ones whose
    // target has no deceptive rows, the test must agree with the list.
    const std::vector<std::pair<KeyInfo, Chord>> dominants {
        { key ("C", "major"), chord ("G", "7") },
        { key ("C", "minor"), chord ("G", "7") },
        { key ("C", "major"), chord ("E", "7", "secondary_dominant", "V7/vi") },
        { key ("C", "major"), chord ("A", "7", "secondary_dominant", "V7/ii") },
        { key ("C", "major"), chord ("D", "7", "secondary_dominant", "V7/V") },
        { key ("C", "major"), chord ("B", "7", "secondary_dominant", "V7/iii") },
        { key ("C", "major"), chord ("C", "7", "secondary_dominant", "V7/IV") },
        { key ("C", "major"), chord ("Ab", "7", "secondary_dominant", "V7/N") },
        { key ("C", "major"), chord ("F#", "7", "secondary_dominant", "V7/vii°") },
        { key ("C", "minor"), chord ("C", "7", "secondary_dominant", "V7/iv") },
        { key ("C", "minor"), chord ("Eb", "7", "secondary_dominant", "V7/♭VI") },
        { key ("C", "major"), chord ("Db", "7", "tritone_sub", "SubV7") },
        { key ("C", "major"), chord ("Eb", "7", "tritone_sub", "SubV7/V") },
        { key ("A", "dorian"), chord ("E", "7") },
    };
    // Records which outcomes the table produced, so the equality check cannot pass while covering
    // only one side.
    bool sawEmpty = false, sawNonEmpty = false;
    for (const auto& [k, last] : dominants)
    {
        // Chords built without a numeral show an empty numeral in this trace text.
        SCOPED_TRACE ((last.root + " " + last.numeral + " in " + k.root + " " + k.mode).toStdString());
        // The dominant goes last, after a C major chord, because the first test shows that only
        // the final chord is read.
        const std::vector<Chord> progression { chord ("C", "maj"), last };
        // The list generated for the same progression and key is the reference for the predicate's
        // answer.
        const bool listed = ! generateDeceptiveResolutions (progression, k).empty();
        EXPECT_EQ (deceptiveCategoryAvailable (progression, k), listed);
        (listed ? sawNonEmpty : sawEmpty) = true;
    }
    EXPECT_TRUE (sawNonEmpty);
    // The streamed message is printed only if no dominant in the table gave an empty deceptive
    // list.
    EXPECT_TRUE (sawEmpty) << "no dominant in the table has an empty deceptive list";
}
} // namespace
} // namespace sorvane
