/*
 * Tests for generateModalSuggestions, which is called with a progression and a key and is expected
 * to return 42 modal-interchange entries. The entries come as six modes of seven degrees each, in
 * the order of the C major and C minor tables above. The major and minor tables give the base
 * scores. Each remaining test starts from those tables and checks one more thing: how the root is
 * spelled, the chord variants of each entry, how the last chord raises some scores, and whether
 * suggestNext keeps every mode section when filtered to "modal".
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// Major key on C: every mode but ionian, degrees in order.
const std::vector<Row> cMajorModal {
    { "C", "min7", "i7", "dorian", "modal", 0.35 },
    { "D", "min7", "ii7", "dorian", "modal", 0.35 },
    { "Eb", "maj7", "♭IIImaj7", "dorian", "modal", 0.65 },
    { "F", "7", "IV7", "dorian", "modal", 0.6 },
    { "G", "min7", "v7", "dorian", "modal", 0.35 },
    { "A", "dim", "vi°", "dorian", "modal", 0.35 },
    { "Bb", "maj7", "♭VIImaj7", "dorian", "modal", 0.6 },
    { "C", "min7", "i7", "phrygian", "modal", 0.35 },
    { "Db", "maj7", "♭IImaj7", "phrygian", "modal", 0.5 },
    { "Eb", "7", "♭III7", "phrygian", "modal", 0.35 },
    { "F", "min7", "iv7", "phrygian", "modal", 0.7 },
    { "G", "dim", "v°", "phrygian", "modal", 0.35 },
    { "Ab", "maj7", "♭VImaj7", "phrygian", "modal", 0.7 },
    { "Bb", "min7", "♭vii7", "phrygian", "modal", 0.35 },
    { "C", "maj7", "Imaj7", "lydian", "modal", 0.35 },
    { "D", "7", "II7", "lydian", "modal", 0.5 },
    { "E", "min7", "iii7", "lydian", "modal", 0.35 },
    { "F#", "dim", "♯iv°", "lydian", "modal", 0.35 },
    { "G", "maj7", "Vmaj7", "lydian", "modal", 0.35 },
    { "A", "min7", "vi7", "lydian", "modal", 0.35 },
    { "B", "min7", "vii7", "lydian", "modal", 0.35 },
    { "C", "7", "I7", "mixolydian", "modal", 0.55 },
    { "D", "min7", "ii7", "mixolydian", "modal", 0.35 },
    { "E", "dim", "iii°", "mixolydian", "modal", 0.35 },
    { "F", "maj7", "IVmaj7", "mixolydian", "modal", 0.35 },
    { "G", "min7", "v7", "mixolydian", "modal", 0.35 },
    { "A", "min7", "vi7", "mixolydian", "modal", 0.35 },
    { "Bb", "maj7", "♭VIImaj7", "mixolydian", "modal", 0.6 },
    { "C", "min7", "i7", "aeolian", "modal", 0.35 },
    { "D", "dim", "ii°", "aeolian", "modal", 0.6 },
    { "Eb", "maj7", "♭IIImaj7", "aeolian", "modal", 0.65 },
    { "F", "min7", "iv7", "aeolian", "modal", 0.7 },
    { "G", "min7", "v7", "aeolian", "modal", 0.35 },
    { "Ab", "maj7", "♭VImaj7", "aeolian", "modal", 0.7 },
    { "Bb", "7", "♭VII7", "aeolian", "modal", 0.5 },
    { "C", "dim", "i°", "locrian", "modal", 0.35 },
    { "Db", "maj7", "♭IImaj7", "locrian", "modal", 0.5 },
    { "Eb", "min7", "♭iii7", "locrian", "modal", 0.35 },
    { "F", "min7", "iv7", "locrian", "modal", 0.7 },
    { "Gb", "maj7", "♭Vmaj7", "locrian", "modal", 0.35 },
    { "Ab", "7", "♭VI7", "locrian", "modal", 0.35 },
    { "Bb", "min7", "♭vii7", "locrian", "modal", 0.35 },
};

// Minor key on C: every mode but aeolian.
const std::vector<Row> cMinorModal {
    { "C", "maj7", "Imaj7", "ionian", "modal", 0.55 },
    { "D", "min7", "ii7", "ionian", "modal", 0.35 },
    { "E", "min7", "iii7", "ionian", "modal", 0.35 },
    { "F", "maj7", "IVmaj7", "ionian", "modal", 0.55 },
    { "G", "7", "V7", "ionian", "modal", 0.35 },
    { "A", "min7", "vi7", "ionian", "modal", 0.55 },
    { "B", "dim", "vii°", "ionian", "modal", 0.35 },
    { "C", "min7", "i7", "dorian", "modal", 0.35 },
    { "D", "min7", "ii7", "dorian", "modal", 0.35 },
    { "Eb", "maj7", "♭IIImaj7", "dorian", "modal", 0.35 },
    { "F", "7", "IV7", "dorian", "modal", 0.35 },
    { "G", "min7", "v7", "dorian", "modal", 0.35 },
    { "A", "dim", "vi°", "dorian", "modal", 0.35 },
    { "Bb", "maj7", "♭VIImaj7", "dorian", "modal", 0.35 },
    { "C", "min7", "i7", "phrygian", "modal", 0.35 },
    { "Db", "maj7", "♭IImaj7", "phrygian", "modal", 0.35 },
    { "Eb", "7", "♭III7", "phrygian", "modal", 0.35 },
    { "F", "min7", "iv7", "phrygian", "modal", 0.35 },
    { "G", "dim", "v°", "phrygian", "modal", 0.35 },
    { "Ab", "maj7", "♭VImaj7", "phrygian", "modal", 0.35 },
    { "Bb", "min7", "♭vii7", "phrygian", "modal", 0.35 },
    { "C", "maj7", "Imaj7", "lydian", "modal", 0.55 },
    { "D", "7", "II7", "lydian", "modal", 0.35 },
    { "E", "min7", "iii7", "lydian", "modal", 0.35 },
    { "F#", "dim", "♯iv°", "lydian", "modal", 0.35 },
    { "G", "maj7", "Vmaj7", "lydian", "modal", 0.35 },
    { "A", "min7", "vi7", "lydian", "modal", 0.55 },
    { "B", "min7", "vii7", "lydian", "modal", 0.35 },
    { "C", "7", "I7", "mixolydian", "modal", 0.35 },
    { "D", "min7", "ii7", "mixolydian", "modal", 0.35 },
    { "E", "dim", "iii°", "mixolydian", "modal", 0.35 },
    { "F", "maj7", "IVmaj7", "mixolydian", "modal", 0.55 },
    { "G", "min7", "v7", "mixolydian", "modal", 0.35 },
    { "A", "min7", "vi7", "mixolydian", "modal", 0.55 },
    { "Bb", "maj7", "♭VIImaj7", "mixolydian", "modal", 0.35 },
    { "C", "dim", "i°", "locrian", "modal", 0.35 },
    { "Db", "maj7", "♭IImaj7", "locrian", "modal", 0.35 },
    { "Eb", "min7", "♭iii7", "locrian", "modal", 0.35 },
    { "F", "min7", "iv7", "locrian", "modal", 0.35 },
    { "Gb", "maj7", "♭Vmaj7", "locrian", "modal", 0.35 },
    { "Ab", "7", "♭VI7", "locrian", "modal", 0.35 },
    { "Bb", "min7", "♭vii7", "locrian", "modal", 0.35 },
};

TEST (ModalInterchangeSuggestions, baseTablesWithoutALastChord)
{
    // Each case names the key and progression to pass in and the table the output must match row
    // for row.
    struct Case
    {
        const char* label;
        KeyInfo key;
        std::vector<Chord> progression;
        // A reference is enough here because every case binds to one of the namespace-scope
        // tables, which outlive the cases array.
        const std::vector<Row>& expected;
    };
    // The two rest cases show that an empty progression and a trailing rest chord both give the
    // base scores. The last two cases show that only the mode text "major" selects the major
    // table, and that an unparsed root falls back to C.
    const Case cases[] = {
        { "C major, empty progression", key ("C", "major"), {}, cMajorModal },
        { "C major, the last chord is a rest", key ("C", "major"), { Chord() }, cMajorModal },
        { "C minor, empty progression", key ("C", "minor"), {}, cMinorModal },
        { "a mode text other than major takes the minor table", key ("C", "dorian"), {}, cMinorModal },
        { "a root that does not parse is C", key ("H", "major"), {}, cMajorModal },
    };
    // SCOPED_TRACE tags any failure with the case label, since all the cases share one loop.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto list = generateModalSuggestions (c.progression, c.key);
        expectRows (list, c.expected);
        // Plain modal entries carry no palette flag, no inversion, and no bass or upper-structure
        // fields; every entry is checked, not just the first.
        for (const auto& s : list)
        {
            EXPECT_FALSE (s.fromPalette);
            EXPECT_EQ (s.inversion, 0);
            EXPECT_TRUE (s.bass.isEmpty() && s.upperRoot.isEmpty() && s.upperQuality.isEmpty());
        }
    }
}

TEST (ModalInterchangeSuggestions, rootsFollowTheDegreeNotTheKeySignature)
{
    // F dorian: F G Ab Bb C D Eb. The natural fourth degree's black key is
    // spelled sharp even in a flat key; the lowered third takes a flat.
    const auto list = generateModalSuggestions ({}, key ("F", "major"));
    // ASSERT rather than EXPECT, because the indexing below would go out of range on a shorter
    // list. 42 is six modes of seven degrees.
    ASSERT_EQ (list.size(), 42u);
    // Index 2 is the dorian third degree (dorian comes first, degrees in order). On F it is the
    // lowered third, so it takes the flat spelling Ab.
    EXPECT_EQ (list[2].root, "Ab");
    EXPECT_EQ (list[2].numeral, u8 ("♭IIImaj7"));
    // Index 3 is the dorian IV7 row. The test expects that root spelled A# in this flat key.
    EXPECT_EQ (list[3].root, "A#");
    EXPECT_EQ (list[3].quality, "7");
    // display must be built from the same sharp spelling, so the root text and the rendered chord
    // stay in agreement.
    EXPECT_EQ (list[3].display, formatChord ("A#", "7", {}));
}

TEST (ModalInterchangeSuggestions, variantsRepeatTheMainChord)
{
    struct Case
    {
        const char* label;
        // With seven entries per mode and the modes in table order (dorian, phrygian, lydian,
        // mixolydian, aeolian, locrian), the index is modeIndex*7 + degree. For example, 17 = 2*7
        // + 3 is the lydian ♯iv°, and 21 = 3*7 + 0 is the mixolydian I7.
        size_t index; // position in the C major list
        const char* root;
        std::vector<VariantRow> variants;
    };
    // The phrygian iv case lists only two variants, so a major sixth must not be added to that
    // row.
    const Case cases[] = {
        { "dorian ♭III: triad, sixth, seventh", 2, "Eb", { { "maj", "♭III" }, { "6", "♭III6" }, { "maj7", "♭IIImaj7" } } },
        { "dorian vi°: triad, half-diminished", 5, "A", { { "dim", "vi°" }, { "m7b5", "viø7" } } },
        { "dorian i: triad, minor sixth, seventh", 0, "C", { { "min", "i" }, { "min6", "i6" }, { "min7", "i7" } } },
        { "phrygian iv has no major sixth: triad, seventh", 10, "F", { { "min", "iv" }, { "min7", "iv7" } } },
        { "lydian ♯iv°: triad, half-diminished", 17, "F#", { { "dim", "♯iv°" }, { "m7b5", "♯ivø7" } } },
        { "mixolydian I7: triad, sixth, seventh", 21, "C", { { "maj", "I" }, { "6", "I6" }, { "7", "I7" } } },
    };

    const auto list = generateModalSuggestions ({}, key ("C", "major"));
    ASSERT_EQ (list.size(), 42u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Taken by reference into list, which lives for the whole test.
        const auto& s = list[c.index];
        EXPECT_EQ (s.root, c.root);
        // The expected variant lists end with the main chord's own quality and numeral, so the
        // main chord repeats among its variants.
        expectVariants (s, c.variants);
    }
}

TEST (ModalInterchangeSuggestions, lastChordRaisesWhatFollowsWell)
{
    // Expected scores by (mode, numeral); every entry not listed keeps its
    // base score from the tables above.
    struct Raised
    {
        // Matched against row.category, which holds the mode name.
        const char* mode;
        const char* numeral;
        double score;
    };
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        std::vector<Raised> raised;
    };
    // In the "after V7" major case, mixolydian I7 is not listed, so it must stay at its base 0.55
    // while lydian Imaj7 rises to 0.7. The "nothing" cases must equal the base table exactly.
    const Case cases[] = {
        { "major, after V: the borrowed major tonic", key ("C", "major"), chord ("G", "maj"),
          { { "lydian", "Imaj7", 0.7 } } },
        { "major, after V7: mixolydian I7 keeps 0.55", key ("C", "major"), chord ("G", "7"),
          { { "lydian", "Imaj7", 0.7 } } },
        { "major, after Gm: nothing", key ("C", "major"), chord ("G", "min"), {} },
        { "minor, after a major tonic", key ("C", "minor"), chord ("C", "6"),
          { { "dorian", "IV7", 0.75 }, { "phrygian", "iv7", 0.8 }, { "phrygian", "♭VImaj7", 0.8 },
            { "locrian", "iv7", 0.8 }, { "dorian", "♭IIImaj7", 0.75 } } },
        { "minor, after IV major", key ("C", "minor"), chord ("F", "maj"),
          { { "phrygian", "iv7", 0.8 }, { "locrian", "iv7", 0.8 } } },
        { "minor, after ii minor", key ("C", "minor"), chord ("D", "min7"),
          { { "phrygian", "iv7", 0.8 }, { "locrian", "iv7", 0.8 } } },
        { "minor, after iv: ♭VImaj7 but no iv7", key ("C", "minor"), chord ("F", "min"),
          { { "phrygian", "♭VImaj7", 0.75 } } },
        { "minor, after V7: the borrowed major sevenths", key ("C", "minor"), chord ("G", "7"),
          { { "dorian", "♭IIImaj7", 0.85 }, { "dorian", "♭VIImaj7", 0.85 }, { "phrygian", "♭IImaj7", 0.85 },
            { "phrygian", "♭VImaj7", 0.85 }, { "mixolydian", "♭VIImaj7", 0.85 }, { "locrian", "♭IImaj7", 0.85 } } },
        { "minor, after Gmaj7: nothing", key ("C", "minor"), chord ("G", "maj7"), {} },
        { "minor, after a G triad: nothing", key ("C", "minor"), chord ("G", "maj"), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Mirrors the rule from the first test: mode text "major" picks the major table and
        // anything else picks the minor one.
        const auto& base = c.key.mode == "major" ? cMajorModal : cMinorModal;
        // A copy, so raising scores here never changes the shared tables that later cases start
        // from.
        auto expected = base;
        for (const auto& r : c.raised)
        {
            bool found = false;
            for (auto& row : expected)
            {
                // Wrapping in juce::String compares the mode as text rather than as pointers. Both
                // numerals pass through u8, so ones carrying ♭ or ♯ compare by content.
                if (juce::String (row.category) == r.mode && u8 (row.numeral) == u8 (r.numeral))
                {
                    // Every matching row is set, not just the first. Within one mode the numerals
                    // in the tables are distinct, so each (mode, numeral) pair hits at most one
                    // row.
                    row.score = r.score;
                    found = true;
                }
            }
            // Fails the case if a raised entry names a (mode, numeral) pair that is not in the
            // table, so a typo cannot pass silently as an unraised row.
            ASSERT_TRUE (found) << r.mode << " " << r.numeral;
        }
        // The D minor chord before c.last is the same in every case, so the differences between
        // cases come from the last chord alone.
        expectRows (generateModalSuggestions ({ chord ("D", "min"), c.last }, c.key), expected);
    }
}

TEST (ModalInterchangeSuggestions, suggestNextListsEveryModeSection)
{
    // End to end the sections survive the passes: six modes, 42 entries,
    // all typed "modal".
    const auto list = suggestNext ({ chord ("C", "maj", "diatonic", "I") }, key ("C", "major"), "modal");
    // Still 42 after going through suggestNext, so no modal entry is dropped or merged along the
    // way.
    ASSERT_EQ (list.size(), 42u);
    juce::StringArray modesSeen;
    for (const auto& s : list)
    {
        EXPECT_EQ (s.type, "modal");
        // Collects each distinct mode name once, whatever order the sections arrive in.
        modesSeen.addIfNotAlreadyThere (s.category);
    }
    // JUCE's sort(false) is case-sensitive. Sorting makes the comparison below independent of
    // section order.
    modesSeen.sort (false);
    // Ionian is absent because the key is C major; this matches the major table, which lists every
    // mode but ionian.
    EXPECT_EQ (modesSeen, (juce::StringArray { "aeolian", "dorian", "locrian", "lydian", "mixolydian", "phrygian" }));
}
} // namespace
} // namespace sorvane
