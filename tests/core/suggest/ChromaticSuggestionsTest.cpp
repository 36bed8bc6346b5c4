/*
 * Checks the chromatic generators. generateChromaticChords returns a fixed block of fifteen rows
 * for the key (Neapolitan, three augmented sixths, four mediants, seven diminished sevenths), then
 * two planing chords when the progression ends on a sounding chord, then ten hybrid rows, giving
 * 25 or 27 rows in all. generateHybridChords is also checked on its own. expectChromatic compares
 * whole lists row by row, down to spelling, bass, inversion and display. The remaining tests pick
 * rows by these fixed indices to check variants, hybrid spelling, planing, and scoring in modes
 * other than minor.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// One expected chromatic suggestion; hybrids add their bass.
struct ChromaticRow
{
    const char* root;
    const char* quality;
    const char* numeral;
    const char* category;
    double score;
    // Expected slash bass. Empty means no bass and no "/" suffix on the display.
    const char* bass = "";
    // Expected inversion; only the Neapolitan rows use 1.
    int inversion = 0;
};

// Asserts equal length first so the loop never reads past actual. Every row must then have type
// chromatic, no upper chord, and neither fromPalette nor insertBefore set. Its display must be
// formatChord of the expected root and quality, plus "/bass" when a bass is given; for example, A
// min over G is formatChord ("A", "min", {}) + "/G".
void expectChromatic (const std::vector<ChordSuggestion>& actual, const std::vector<ChromaticRow>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Traced by position, since rows are matched by order and several share a root.
        SCOPED_TRACE ("position " + std::to_string (i));
        const auto& a = actual[i];
        const auto& e = expected[i];
        EXPECT_EQ (a.root, e.root);
        EXPECT_EQ (a.quality, e.quality);
        EXPECT_EQ (a.numeral, u8 (e.numeral));
        EXPECT_EQ (a.category, e.category);
        EXPECT_EQ (a.type, "chromatic");
        EXPECT_DOUBLE_EQ (a.score, e.score);
        EXPECT_EQ (a.bass, e.bass);
        EXPECT_EQ (a.inversion, e.inversion);
        const juce::String slash = juce::String (e.bass).isEmpty() ? juce::String() : "/" + juce::String (e.bass);
        EXPECT_EQ (a.display, formatChord (e.root, e.quality, {}) + slash);
        EXPECT_TRUE (a.upperRoot.isEmpty() && a.upperQuality.isEmpty());
        EXPECT_FALSE (a.fromPalette || a.insertBefore);
    }
}

// Five upper chords over the dominant bass G, then five over the subdominant bass F, all at 0.55.
// The C minor case reuses these rows, so the hybrids do not depend on the mode.
const std::vector<ChromaticRow> cMajorHybrids {
    { "A", "min", "Hyb V7", "hybrid_v7", 0.55, "G" },
    { "D", "min", "Hyb V7", "hybrid_v7", 0.55, "G" },
    { "D", "min7", "Hyb V7", "hybrid_v7", 0.55, "G" },
    { "F", "maj", "Hyb V7", "hybrid_v7", 0.55, "G" },
    { "F", "maj7", "Hyb V7", "hybrid_v7", 0.55, "G" },
    { "C", "maj", "Hyb IV", "hybrid_iv", 0.55, "F" },
    { "E", "min", "Hyb IV", "hybrid_iv", 0.55, "F" },
    { "G", "maj", "Hyb IV", "hybrid_iv", 0.55, "F" },
    { "C", "maj7", "Hyb IV", "hybrid_iv", 0.55, "F" },
    { "E", "min7", "Hyb IV", "hybrid_iv", 0.55, "F" },
};

TEST (ChromaticSuggestions, wholeListsWithTheirSpellings)
{
    // The seven diminished sevenths on C, the same in major and minor.
    const std::vector<ChromaticRow> cDiminished {
        { "C#", "dim7", "♯i°7", "diminished_ascending", 0.45 },
        { "D#", "dim7", "♯ii°7", "diminished_ascending", 0.45 },
        { "F#", "dim7", "♯iv°7", "diminished_ascending", 0.45 },
        { "G#", "dim7", "♯v°7", "diminished_ascending", 0.45 },
        { "Eb", "dim7", "♭iii°7", "diminished_descending", 0.45 },
        { "C", "dim7", "i°7", "diminished_embellishing", 0.45 },
        { "G", "dim7", "v°7", "diminished_embellishing", 0.45 },
    };
    // The major block scores the Neapolitan at 0.5 with inversion 1 and the augmented sixths at
    // 0.45, with major-triad mediants. The minor block below raises these to 0.75 and 0.7 and uses
    // minor-triad mediants, while the diminished sevenths are shared.
    const auto cMajorFixed = join ({
        { "Db", "maj", "N", "neapolitan", 0.5, "", 1 },
        { "Ab", "it6", "It⁺⁶", "augmented_sixth", 0.45 },
        { "Ab", "fr6", "Fr⁺⁶", "augmented_sixth", 0.45 },
        { "Ab", "ger6", "Ger⁺⁶", "augmented_sixth", 0.45 },
        { "Eb", "maj", "♭III", "chromatic_mediant", 0.45 },
        { "E", "maj", "III", "chromatic_mediant", 0.45 },
        { "Ab", "maj", "♭VI", "chromatic_mediant", 0.45 },
        { "A", "maj", "VI", "chromatic_mediant", 0.45 },
    }, cDiminished);
    const auto cMinorFixed = join ({
        { "Db", "maj", "N", "neapolitan", 0.75, "", 1 },
        { "Ab", "it6", "It⁺⁶", "augmented_sixth", 0.7 },
        { "Ab", "fr6", "Fr⁺⁶", "augmented_sixth", 0.7 },
        { "Ab", "ger6", "Ger⁺⁶", "augmented_sixth", 0.7 },
        { "Eb", "min", "♭iii", "chromatic_mediant", 0.45 },
        { "E", "min", "iii", "chromatic_mediant", 0.45 },
        { "Ab", "min", "♭vi", "chromatic_mediant", 0.45 },
        { "A", "min", "vi", "chromatic_mediant", 0.45 },
    }, cDiminished);
    // E major: ascending sevenths from the sharp table, the descending one
    // from the flat table, embellishing ones by the key (sharps).
    const std::vector<ChromaticRow> eMajorFixed {
        { "F", "maj", "N", "neapolitan", 0.5, "", 1 },
        { "C", "it6", "It⁺⁶", "augmented_sixth", 0.45 },
        { "C", "fr6", "Fr⁺⁶", "augmented_sixth", 0.45 },
        { "C", "ger6", "Ger⁺⁶", "augmented_sixth", 0.45 },
        { "G", "maj", "♭III", "chromatic_mediant", 0.45 },
        { "G#", "maj", "III", "chromatic_mediant", 0.45 },
        { "C", "maj", "♭VI", "chromatic_mediant", 0.45 },
        { "C#", "maj", "VI", "chromatic_mediant", 0.45 },
        { "F", "dim7", "♯i°7", "diminished_ascending", 0.45 },
        { "G", "dim7", "♯ii°7", "diminished_ascending", 0.45 },
        { "A#", "dim7", "♯iv°7", "diminished_ascending", 0.45 },
        { "C", "dim7", "♯v°7", "diminished_ascending", 0.45 },
        { "G", "dim7", "♭iii°7", "diminished_descending", 0.45 },
        { "E", "dim7", "i°7", "diminished_embellishing", 0.45 },
        { "B", "dim7", "v°7", "diminished_embellishing", 0.45 },
    };
    // E major's hybrids keep the key's sharps: the upper chords over B, then over A.
    const std::vector<ChromaticRow> eMajorHybrids {
        { "C#", "min", "Hyb V7", "hybrid_v7", 0.55, "B" },
        { "F#", "min", "Hyb V7", "hybrid_v7", 0.55, "B" },
        { "F#", "min7", "Hyb V7", "hybrid_v7", 0.55, "B" },
        { "A", "maj", "Hyb V7", "hybrid_v7", 0.55, "B" },
        { "A", "maj7", "Hyb V7", "hybrid_v7", 0.55, "B" },
        { "E", "maj", "Hyb IV", "hybrid_iv", 0.55, "A" },
        { "G#", "min", "Hyb IV", "hybrid_iv", 0.55, "A" },
        { "B", "maj", "Hyb IV", "hybrid_iv", 0.55, "A" },
        { "E", "maj7", "Hyb IV", "hybrid_iv", 0.55, "A" },
        { "G#", "min7", "Hyb IV", "hybrid_iv", 0.55, "A" },
    };

    struct Case
    {
        const char* label;
        KeyInfo key;
        std::vector<Chord> progression;
        std::vector<ChromaticRow> expected;
    };
    // Planing appears only when the last chord sounds. After C, F it gives F major chords a half
    // step above and below F, spelled F# and E in C major. After G7 in C minor it gives Ab7 and
    // Gb7 by the key's flats. An empty progression or a final Chord() leaves the 25-row list.
    const Case cases[] = {
        { "C major after C, F: planing F# and E", key ("C", "major"), { chord ("C", "maj"), chord ("F", "maj") },
          join (join (cMajorFixed, { { "F#", "maj", "", "planing", 0.5 }, { "E", "maj", "", "planing", 0.5 } }),
                cMajorHybrids) },
        { "C major, empty progression: no planing", key ("C", "major"), {}, join (cMajorFixed, cMajorHybrids) },
        { "C major after a rest: no planing", key ("C", "major"), { chord ("C", "maj"), Chord() },
          join (cMajorFixed, cMajorHybrids) },
        { "C minor: minor scores and mediants; planing by the key's flats", key ("C", "minor"), { chord ("G", "7") },
          join (join (cMinorFixed, { { "Ab", "7", "", "planing", 0.5 }, { "Gb", "7", "", "planing", 0.5 } }),
                cMajorHybrids) },
        { "E major", key ("E", "major"), {}, join (eMajorFixed, eMajorHybrids) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        expectChromatic (generateChromaticChords (c.key, c.progression), c.expected);
    }
}

// Indices point into the fixed block, which stays at the front with an empty progression: 4 is
// ♭III or ♭iii, 7 is VI or vi, 10 is ♯iv°7, 12 is ♭iii°7 and 14 is v°7. Each row lists the triad
// first and the seventh second, even when the row itself is the seventh.
TEST (ChromaticSuggestions, variantsOfMediantsAndDiminishedSevenths)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        size_t index;
        std::vector<VariantRow> variants;
    };
    const Case cases[] = {
        { "major ♭III: the triad, then maj7", key ("C", "major"), 4, { { "maj", "♭III" }, { "maj7", "♭IIImaj7" } } },
        { "major VI", key ("C", "major"), 7, { { "maj", "VI" }, { "maj7", "VImaj7" } } },
        { "minor ♭iii: the triad, then min7", key ("C", "minor"), 4, { { "min", "♭iii" }, { "min7", "♭iii7" } } },
        { "minor vi", key ("C", "minor"), 7, { { "min", "vi" }, { "min7", "vi7" } } },
        { "♯iv°7: the triad, then itself", key ("C", "major"), 10, { { "dim", "♯iv°" }, { "dim7", "♯iv°7" } } },
        { "♭iii°7", key ("C", "major"), 12, { { "dim", "♭iii°" }, { "dim7", "♭iii°7" } } },
        { "v°7", key ("C", "major"), 14, { { "dim", "v°" }, { "dim7", "v°7" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // .at throws rather than reading out of range if the list were shorter.
        expectVariants (generateChromaticChords (c.key, {}).at (c.index), c.variants);
    }
}

TEST (ChromaticSuggestions, hybridSpellingFollowsTheBassKey)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        std::vector<ChromaticRow> expected;
    };
    const Case cases[] = {
        // Over C the upper chords take C major's sharps, but the seventh
        // above the dominant's bass is Bb, never A#; over Bb they take flats.
        { "F major", key ("F", "major"),
          {
              { "D", "min", "Hyb V7", "hybrid_v7", 0.55, "C" },
              { "G", "min", "Hyb V7", "hybrid_v7", 0.55, "C" },
              { "G", "min7", "Hyb V7", "hybrid_v7", 0.55, "C" },
              { "Bb", "maj", "Hyb V7", "hybrid_v7", 0.55, "C" },
              { "Bb", "maj7", "Hyb V7", "hybrid_v7", 0.55, "C" },
              { "F", "maj", "Hyb IV", "hybrid_iv", 0.55, "Bb" },
              { "A", "min", "Hyb IV", "hybrid_iv", 0.55, "Bb" },
              { "C", "maj", "Hyb IV", "hybrid_iv", 0.55, "Bb" },
              { "F", "maj7", "Hyb IV", "hybrid_iv", 0.55, "Bb" },
              { "A", "min7", "Hyb IV", "hybrid_iv", 0.55, "Bb" },
          } },
        // Bb major: over F the upper chords follow F major's flats, over Eb
        // the flat in the bass's own name.
        { "Bb major", key ("Bb", "major"),
          {
              { "G", "min", "Hyb V7", "hybrid_v7", 0.55, "F" },
              { "C", "min", "Hyb V7", "hybrid_v7", 0.55, "F" },
              { "C", "min7", "Hyb V7", "hybrid_v7", 0.55, "F" },
              { "Eb", "maj", "Hyb V7", "hybrid_v7", 0.55, "F" },
              { "Eb", "maj7", "Hyb V7", "hybrid_v7", 0.55, "F" },
              { "Bb", "maj", "Hyb IV", "hybrid_iv", 0.55, "Eb" },
              { "D", "min", "Hyb IV", "hybrid_iv", 0.55, "Eb" },
              { "F", "maj", "Hyb IV", "hybrid_iv", 0.55, "Eb" },
              { "Bb", "maj7", "Hyb IV", "hybrid_iv", 0.55, "Eb" },
              { "D", "min7", "Hyb IV", "hybrid_iv", 0.55, "Eb" },
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        expectChromatic (generateHybridChords (c.key), c.expected);
    }
}

// The planing pair sits at indices 15 and 16, right after the fixed block: the half step up first,
// then the half step down. Extensions such as G7's added 9 are dropped and only the quality is
// copied. A mode text other than minor spells by its own hint: G dorian gives Db and B, while G
// major gives C# and B.
TEST (ChromaticSuggestions, planingCopiesTheLastQualityWithoutExtensions)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        const char* up;
        const char* down;
        const char* quality;
    };
    Chord ninth = chord ("G", "7");
    ninth.extensions = { "9" };
    // A chord with an empty quality, which planing must copy as empty.
    Chord noQuality = chord ("D", "");
    const Case cases[] = {
        { "G7(9) in C major", key ("C", "major"), ninth, "G#", "F#", "7" },
        { "a mode text other than minor is spelled by its own hint", key ("G", "dorian"), chord ("C", "maj"), "Db", "B",
          "maj" },
        { "the same chord in G major takes sharps", key ("G", "major"), chord ("C", "maj"), "C#", "B", "maj" },
        { "an empty quality is copied as it is", key ("C", "major"), noQuality, "D#", "C#", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto list = generateChromaticChords (c.key, { c.last });
        // With one sounding chord the list holds 15 fixed, 2 planing and 10 hybrid rows; asserting
        // 27 guards the reads at indices 15 and 16.
        ASSERT_EQ (list.size(), 27u);
        const ChordSuggestion* planing[] = { &list[15], &list[16] };
        EXPECT_EQ (planing[0]->root, c.up);
        EXPECT_EQ (planing[1]->root, c.down);
        for (const auto* s : planing)
        {
            EXPECT_EQ (s->category, "planing");
            EXPECT_EQ (s->quality, c.quality);
            EXPECT_EQ (s->display, formatChord (s->root, c.quality, {}));
            EXPECT_TRUE (s->numeral.isEmpty());
            EXPECT_DOUBLE_EQ (s->score, 0.5);
        }
    }
}

// G dorian is scored as a major key. The Neapolitan on Ab keeps the major 0.5 rather than the
// minor 0.75, and the mediant at index 4 is a Bb major triad.
TEST (ChromaticSuggestions, aModeOtherThanMinorScoresAsMajor)
{
    const auto list = generateChromaticChords (key ("G", "dorian"), {});
    // No progression means no planing, so the list is 15 fixed rows plus 10 hybrids.
    ASSERT_EQ (list.size(), 25u);
    EXPECT_DOUBLE_EQ (list[0].score, 0.5);
    EXPECT_EQ (list[0].root, "Ab");
    EXPECT_EQ (list[4].quality, "maj");
    EXPECT_EQ (list[4].root, "Bb"); // ♭III
}
} // namespace
} // namespace sorvane
