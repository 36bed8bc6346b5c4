/*
 * Tests generateTritoneSubstitutes, which reads only the last chord of the progression. After a
 * dominant seventh analysed as V7 or V7/x, it offers the dominant a tritone away, named SubV7 with
 * the same target. After a chord typed tritone_sub, it offers the ii7 of that substitute's target
 * instead. The first test checks whole lists with expectRows. The second checks where the ii is
 * placed and its two-entry variant menu.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// G7 plus six semitones gives Db7 at 0.85, and D7 as V7/V gives Ab7 as SubV7/V. The related ii
// lies seven semitones above the substitute (Db to Ab, Bb to F) and scores 0.8. It is
// half-diminished when the key is minor or the target is minor, as with vi. With no numeral, the A
// minor case still gets a plain min7.
TEST (TritoneSubstitutes, substituteAndRelatedTwoByLastChord)
{
    struct Case
    {
        // The label is only traced, so a failure shows which case broke.
        const char* label;
        KeyInfo key;
        std::vector<Chord> progression;
        // An empty list means the generator must return nothing at all.
        std::vector<Row> expected;
    };
    const Case cases[] = {
        { "the key's V7, analysed afresh", key ("C", "major"), { chord ("G", "7", "diatonic", "V7") },
          { { "Db", "7", "SubV7", "tritone_sub", "tritone_sub", 0.85 } } },
        { "a secondary dominant keeps its target", key ("C", "major"),
          { chord ("D", "7", "secondary_dominant", "V7/V") },
          { { "Ab", "7", "SubV7/V", "tritone_sub", "tritone_sub", 0.85 } } },
        { "always flat names, also in a sharp key", key ("E", "major"),
          { chord ("B", "7", "diatonic", "V7") },
          { { "F", "7", "SubV7", "tritone_sub", "tritone_sub", 0.85 } } },
        { "a secondary dominant resolving to the tonic falls back on its analysis", key ("C", "major"),
          { chord ("G", "7", "secondary_dominant", "V7/I") },
          { { "Db", "7", "SubV7", "tritone_sub", "tritone_sub", 0.85 } } },
        { "a secondary dominant without V7/ and not V7 gives nothing", key ("C", "major"),
          { chord ("E", "7", "secondary_dominant", "III7") }, {} },
        { "harmonic-minor V7", key ("A", "minor"), { chord ("E", "7") },
          { { "Bb", "7", "SubV7", "tritone_sub", "tritone_sub", 0.85 } } },
        { "after SubV7 the ii of its target I", key ("C", "major"),
          { chord ("Db", "7", "tritone_sub", "SubV7") },
          { { "Ab", "min7", "ii7", "sub_related_ii7", "sub_related_ii7", 0.8 } } },
        { "after SubV7 in minor the half-diminished ii", key ("A", "minor"),
          { chord ("Bb", "7", "tritone_sub", "SubV7") },
          { { "F", "m7b5", "iiø7", "sub_related_ii7", "sub_related_ii7", 0.8 } } },
        { "after SubV7/vi: a minor target", key ("C", "major"),
          { chord ("Bb", "7", "tritone_sub", "SubV7/vi") },
          { { "F", "m7b5", "iiø7", "sub_related_ii7", "sub_related_ii7", 0.8 } } },
        { "after SubV7/V: a major target", key ("C", "major"),
          { chord ("Ab", "7", "tritone_sub", "SubV7/V") },
          { { "Eb", "min7", "ii7", "sub_related_ii7", "sub_related_ii7", 0.8 } } },
        { "a sharp-spelled substitute gives a sharp ii", key ("C", "major"),
          { chord ("C#", "7", "tritone_sub", "SubV7") },
          { { "G#", "min7", "ii7", "sub_related_ii7", "sub_related_ii7", 0.8 } } },
        { "a substitute with neither numeral form still gets ii7", key ("A", "minor"),
          { chord ("Bb", "7", "tritone_sub", "") },
          { { "F", "min7", "ii7", "sub_related_ii7", "sub_related_ii7", 0.8 } } },
        { "a substitute of any quality gets its ii", key ("C", "major"),
          { chord ("Db", "maj", "tritone_sub", "SubV7") },
          { { "Ab", "min7", "ii7", "sub_related_ii7", "sub_related_ii7", 0.8 } } },
        { "a dominant that is not V7 gives nothing", key ("C", "major"), { chord ("C", "7") }, {} },
        { "no seventh, no substitute", key ("C", "major"), { chord ("G", "maj") }, {} },
        { "empty progression", key ("C", "major"), {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        expectRows (generateTritoneSubstitutes (c.progression, c.key), c.expected);
    }
}

// The ii is flagged insertBefore and not fromPalette. Its variants are the triad first, then the
// seventh itself.
TEST (TritoneSubstitutes, relatedTwoGoesBeforeTheSubstituteWithTriadAndSeventhVariants)
{
    struct Case
    {
        KeyInfo key;
        Chord last;
        const char* root;
        std::vector<VariantRow> variants; // the triad, then the seventh itself
    };
    const Case cases[] = {
        { key ("C", "major"), chord ("Db", "7", "tritone_sub", "SubV7"), "Ab", { { "min", "ii" }, { "min7", "ii7" } } },
        { key ("A", "minor"), chord ("Bb", "7", "tritone_sub", "SubV7"), "F", { { "dim", "ii°" }, { "m7b5", "iiø7" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.displayName());
        const auto list = generateTritoneSubstitutes ({ c.last }, c.key);
        ASSERT_EQ (list.size(), 1u);
        const auto& ii = list[0];
        EXPECT_TRUE (ii.insertBefore);
        EXPECT_FALSE (ii.fromPalette);
        EXPECT_EQ (ii.root, c.root);
        expectVariants (ii, c.variants);
        // An ASSERT inside expectVariants only returns from that helper, so the size is asserted
        // again before variants[1] is indexed.
        ASSERT_EQ (ii.variants.size(), 2u);
        EXPECT_EQ (ii.variants[1].display, ii.display);
    }
}
} // namespace
} // namespace sorvane
