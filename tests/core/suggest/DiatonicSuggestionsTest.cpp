/*
 * Pins two generators. diatonicPalette lists a key's fixed chord rows with root, quality, numeral
 * and function, and diatonicSuggestions scores those rows against the last chord of a progression
 * and appends a cadential six-four. The palette tests fix row order and spelling for major, minor
 * and dorian keys. The suggestion tests fix the list length, the six-four row and every score,
 * case by case. The score vectors follow palette order, so adding, removing or reordering palette
 * rows shifts the expected vectors here too.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// One expected palette row as C strings; each field is converted before comparing, and the numeral
// goes through u8 because it may hold signs such as ♭, ♯, ° and ø.
struct PaletteRow
{
    const char* root;
    const char* quality;
    const char* numeral;
    const char* function;
};

// ASSERT_EQ on the sizes stops the check before the loop can index past a short actual list. Each
// row must also be flagged fromPalette.
void expectPalette (const std::vector<DiatonicEntry>& actual, const std::vector<PaletteRow>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].numeral);
        EXPECT_EQ (actual[i].root, juce::String (expected[i].root));
        EXPECT_EQ (actual[i].quality, juce::String (expected[i].quality));
        EXPECT_EQ (actual[i].numeral, u8 (expected[i].numeral));
        EXPECT_EQ (actual[i].function, juce::String (expected[i].function));
        EXPECT_TRUE (actual[i].fromPalette);
    }
}

TEST (DiatonicPalette, majorKeyHasSevenTriadsAndSixSevenths)
{
    expectPalette (diatonicPalette (key ("C", "major")),
                   {
                       { "C", "maj", "I", "tonic" },
                       { "C", "maj7", "Imaj7", "tonic" },
                       { "D", "min", "ii", "subdominant" },
                       { "D", "min7", "ii7", "subdominant" },
                       { "E", "min", "iii", "tonic" },
                       { "E", "min7", "iii7", "tonic" },
                       { "F", "maj", "IV", "subdominant" },
                       { "F", "maj7", "IVmaj7", "subdominant" },
                       { "G", "maj", "V", "dominant" },
                       { "G", "7", "V7", "dominant" },
                       { "A", "min", "vi", "tonic" },
                       { "A", "min7", "vi7", "tonic" },
                       { "B", "dim", "vii°", "dominant" },
                   });
}

// The rows are not in scale order. Tonic rows come first, then subdominant rows, with iv(maj7)
// marked modal subdominant among them, then the modal subdominant rows, then E major, E7 and
// G#dim7 as dominant, and E minor and Em7 as modal dominant. The index tests below rely on these
// positions: 6 is viø7, 16 is ♭IImaj7 and 24 is vii°7.
TEST (DiatonicPalette, minorKeyHasTwentySevenFixedRows)
{
    expectPalette (diatonicPalette (key ("A", "minor")),
                   {
                       { "A", "min", "i", "tonic" },
                       { "A", "min7", "i7", "tonic" },
                       { "A", "min6", "i6", "tonic" },
                       { "A", "minmaj7", "i(maj7)", "tonic" },
                       { "C", "maj", "♭III", "tonic" },
                       { "C", "maj7", "♭IIImaj7", "tonic" },
                       { "F#", "m7b5", "viø7", "tonic" },
                       { "B", "m7b5", "iiø7", "subdominant" },
                       { "D", "min", "iv", "subdominant" },
                       { "D", "min7", "iv7", "subdominant" },
                       { "D", "min6", "iv6", "subdominant" },
                       { "D", "minmaj7", "iv(maj7)", "modal subdominant" },
                       { "F", "maj", "♭VI", "subdominant" },
                       { "F", "maj7", "♭VImaj7", "subdominant" },
                       { "G", "maj", "♭VII", "subdominant" },
                       { "G", "7", "♭VII7", "subdominant" },
                       { "Bb", "maj7", "♭IImaj7", "subdominant" },
                       { "B", "min", "ii", "modal subdominant" },
                       { "B", "min7", "ii7", "modal subdominant" },
                       { "D", "maj", "IV", "modal subdominant" },
                       { "D", "7", "IV7", "modal subdominant" },
                       { "G", "maj7", "♭VIImaj7", "modal subdominant" },
                       { "E", "maj", "V", "dominant" },
                       { "E", "7", "V7", "dominant" },
                       { "G#", "dim7", "vii°7", "dominant" },
                       { "E", "min", "v", "modal dominant" },
                       { "E", "min7", "v7", "modal dominant" },
                   });
}

// Dorian gets thirteen rows on the A natural minor scale. Each degree has a triad and a seventh
// except ii°, which is a triad only. v and ♭VII are the dominant rows.
TEST (DiatonicPalette, otherModeTextsTakeTheMinorTableAndMinorScale)
{
    expectPalette (diatonicPalette (key ("A", "dorian")),
                   {
                       { "A", "min", "i", "tonic" },
                       { "A", "min7", "i7", "tonic" },
                       { "B", "dim", "ii°", "subdominant" },
                       { "C", "maj", "♭III", "tonic" },
                       { "C", "maj7", "♭IIImaj7", "tonic" },
                       { "D", "min", "iv", "subdominant" },
                       { "D", "min7", "iv7", "subdominant" },
                       { "E", "min", "v", "dominant" },
                       { "E", "min7", "v7", "dominant" },
                       { "F", "maj", "♭VI", "subdominant" },
                       { "F", "maj7", "♭VImaj7", "subdominant" },
                       { "G", "maj", "♭VII", "dominant" },
                       { "G", "7", "♭VII7", "dominant" },
                   });
}

// Each case reads one palette row by index and checks only its root spelling.
TEST (DiatonicPalette, rootsTakeTheKeysSignElseTheRowsSign)
{
    struct Case
    {
        const char* root;
        const char* mode;
        size_t index;
        const char* expected;
    };
    // Flat keys (F, Db, C minor) spell with flats and sharp keys (G, B minor) with sharps. A minor
    // has no sign, so the ♭IImaj7 row falls back on its own flat and gives Bb. In B minor the same
    // row gives C, not a flat spelling.
    const Case cases[] = {
        { "F", "major", 6, "Bb" },      // IV, flat key
        { "G", "major", 12, "F#" },     // vii°, sharp key
        { "Db", "major", 6, "Gb" },
        { "A", "minor", 16, "Bb" },     // ♭IImaj7: no key sign, flat row
        { "C", "minor", 24, "B" },      // vii°7: the flat key's sign wins over the sharp row
        { "C", "minor", 6, "A" },       // viø7
        { "C", "minor", 16, "Db" },
        { "B", "minor", 24, "A#" },
        { "B", "minor", 6, "G#" },
        { "B", "minor", 16, "C" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.root) + " " + c.mode + " #" + std::to_string (c.index));
        const auto palette = diatonicPalette (key (c.root, c.mode));
        // Stops this case before indexing if the palette is shorter than the index.
        ASSERT_LT (c.index, palette.size());
        EXPECT_EQ (palette[c.index].root, juce::String (c.expected));
    }
}

// With no chords the list must equal cMajorOpening. Every row comes from the palette and has an
// empty bass and no variants. Every row is in root position except I(6-4), which has inversion 2.
TEST (DiatonicSuggestions, emptyProgressionFavoursTheTonicAndEndsWithTheSixFour)
{
    const auto list = diatonicSuggestions ({}, key ("C", "major"));
    expectRows (list, cMajorOpening);
    for (const auto& s : list)
    {
        SCOPED_TRACE (s.numeral);
        EXPECT_TRUE (s.fromPalette);
        EXPECT_EQ (s.inversion, s.numeral == "I(6-4)" ? 2 : 0);
        EXPECT_FALSE (s.insertBefore);
        EXPECT_TRUE (s.bass.isEmpty());
        EXPECT_TRUE (s.variants.empty());
    }
}

// After one G major chord the list is the palette plus the six-four, so 27 + 1 rows in A minor and
// 13 + 1 in Db major and C# dorian.
TEST (DiatonicSuggestions, sixFourKeepsTheKeysSpellingAndMode)
{
    struct Case
    {
        const char* root;
        const char* mode;
        const char* quality;
        const char* numeral;
        size_t count;
    };
    const Case cases[] = {
        { "A", "minor", "min", "i(6-4)", 28 },
        { "Db", "major", "maj", "I(6-4)", 14 },
        { "C#", "dorian", "min", "i(6-4)", 14 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.root) + " " + c.mode);
        const auto list = diatonicSuggestions ({ chord ("G", "maj") }, key (c.root, c.mode));
        ASSERT_EQ (list.size(), c.count);
        // The six-four is always last. It keeps the key's own root text, so Db stays Db and C#
        // stays C#. It is minor with a lower-case i in any mode other than major, and is
        // categorised as dominant with inversion 2 and score 0.55.
        const auto& sixFour = list.back();
        EXPECT_EQ (sixFour.root, juce::String (c.root));
        EXPECT_EQ (sixFour.quality, juce::String (c.quality));
        EXPECT_EQ (sixFour.numeral, juce::String (c.numeral));
        EXPECT_EQ (sixFour.category, "dominant");
        EXPECT_EQ (sixFour.inversion, 2);
        EXPECT_TRUE (sixFour.fromPalette);
        EXPECT_DOUBLE_EQ (sixFour.score, 0.55);
    }
}

// Only the i triad rises to 0.9. i7, i6, i(maj7) and the six-four all score 0.55, so the raise
// does not reach the tonic's seventh-chord rows.
TEST (DiatonicSuggestions, minorKeyWithEmptyProgressionRaisesOnlyTheTonicTriad)
{
    const auto list = diatonicSuggestions ({}, key ("A", "minor"));
    ASSERT_EQ (list.size(), 28u);
    for (const auto& s : list)
    {
        SCOPED_TRACE (s.numeral);
        EXPECT_DOUBLE_EQ (s.score, s.numeral == "i" ? 0.9 : 0.55);
    }
}

// Scores in palette order, the cadential six-four last, each worked out from
// the move tables: the last numeral picks the row (reduced once when it has
// none), the candidate's numeral its entry (reduced, then without ♭).
TEST (DiatonicSuggestions, scoresFollowTheMoveTableOfTheLastNumeral)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        std::vector<double> scores;
    };
    const Case cases[] = {
        { "C major after G7: row V; Imaj7 read as I; the repeat V7 at 0",
          key ("C", "major"), chord ("G", "7", "diatonic", "V7"),
          { 0.98, 0.98, 0.4, 0.4, 0.75, 0.75, 0.5, 0.5, 0.4, 0.0, 0.75, 0.75, 0.4, 0.55 } },
        { "C major after a polychord on G7: judged by its root and quality",
          key ("C", "major"), chord ("G", "7", "polychord", "D/G7"),
          { 0.98, 0.98, 0.4, 0.4, 0.75, 0.75, 0.5, 0.5, 0.4, 0.0, 0.75, 0.75, 0.4, 0.55 } },
        { "C major after Hyb IV (G over F): row IV, and V is a repeat the row names",
          key ("C", "major"), chord ("G", "maj", "hybrid", "Hyb IV"),
          { 0.9, 0.9, 0.6, 0.6, 0.4, 0.4, 0.4, 0.4, 0.95, 0.95, 0.7, 0.7, 0.8, 0.55 } },
        { "C major after Hyb V7 (F over G): row V; IV is a repeat the row names",
          key ("C", "major"), chord ("F", "maj", "hybrid", "Hyb V7"),
          { 0.98, 0.98, 0.4, 0.4, 0.75, 0.75, 0.5, 0.5, 0.4, 0.4, 0.75, 0.75, 0.4, 0.55 } },
        { "C major after V7/V: no row, no reducing suffix",
          key ("C", "major"), chord ("D", "7", "secondary_dominant", "V7/V"),
          { 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.55 } },
        { "F major after A#: roots compare as text, so IV is no repeat",
          key ("F", "major"), chord ("A#", "maj"),
          { 0.9, 0.9, 0.6, 0.6, 0.4, 0.4, 0.4, 0.4, 0.95, 0.95, 0.7, 0.7, 0.8, 0.55 } },
        { "F major after Bb: IV is a repeat",
          key ("F", "major"), chord ("Bb", "maj"),
          { 0.9, 0.9, 0.6, 0.6, 0.4, 0.4, 0.0, 0.4, 0.95, 0.95, 0.7, 0.7, 0.8, 0.55 } },
        { "A minor after E major: row V; viø7 read as vi; the repeat V at 0",
          key ("A", "minor"), chord ("E", "maj"),
          { 0.95, 0.95, 0.95, 0.95, 0.62, 0.62, 0.55, 0.4, 0.4, 0.4, 0.4, 0.4, 0.72, 0.72,
            0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.0, 0.4, 0.4, 0.4, 0.4, 0.55 } },
        { "A minor after A minor: ♭IImaj7 read as ♭II, then II",
          key ("A", "minor"), chord ("A", "min"),
          { 0.0, 0.4, 0.4, 0.4, 0.65, 0.65, 0.4, 0.8, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9,
            0.85, 0.85, 0.72, 0.7, 0.7, 0.6, 0.6, 0.7, 0.8, 0.85, 0.65, 0.7, 0.7, 0.55 } },
        { "A minor after Bm7b5 (iiø7): row ii°; vii°7 read as vii°",
          key ("A", "minor"), chord ("B", "m7b5"),
          { 0.7, 0.7, 0.7, 0.7, 0.4, 0.4, 0.4, 0.0, 0.65, 0.65, 0.65, 0.65, 0.6, 0.6,
            0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.85, 0.9, 0.75, 0.4, 0.4, 0.55 } },
        { "A minor after a dominant seventh stored as v: row V7",
          key ("A", "minor"), chord ("E", "7", "modal", "v"),
          { 0.98, 0.98, 0.98, 0.98, 0.62, 0.62, 0.55, 0.4, 0.4, 0.4, 0.4, 0.4, 0.75, 0.75,
            0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.0, 0.4, 0.4, 0.4, 0.55 } },
        { "A dorian after the same chord: only \"minor\" turns v into V7",
          key ("A", "dorian"), chord ("E", "7", "modal", "v"),
          { 0.95, 0.95, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.7, 0.7, 0.4, 0.4, 0.55 } },
    };
    // The six-four ends every vector at 0.55 whatever the last chord is.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The same C major chord always comes first, so the scores differ only through c.last and
        // the key.
        const auto list = diatonicSuggestions ({ chord ("C", "maj"), c.last }, c.key);
        // The palette size plus one: 14 for the major and dorian cases and 28 for the A minor
        // cases.
        ASSERT_EQ (list.size(), c.scores.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            // This nested trace joins the case label, so a failure names both the case and the
            // row's numeral.
            SCOPED_TRACE (list[i].numeral);
            EXPECT_DOUBLE_EQ (list[i].score, c.scores[i]);
        }
    }
}
} // namespace
} // namespace sorvane
