/*
 * Checks generatePolychords, which proposes polychords from the last chord of a progression and
 * the key: an upper triad over a lower chord. The rows depend on that chord's function. A tonic,
 * IV, ii7 or iv gets fixed rows. A resolving dominant seventh gets five shared rows, plus v|V7 and
 * II|V7 when its target is major, or v°|V7 when the target is minor. expectPolychords compares
 * each row with a Poly and with the fields every polychord shares; overG7 and overE7ToMinor hold
 * the shared dominant rows.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// The lower chord (root, quality) under the upper triad, with the numeral.
struct Poly
{
    const char* lowerRoot;
    const char* lowerQuality;
    const char* upperRoot;
    const char* upperQuality;
    // Upper numeral, then lower: G over Cmaj7 in C major is "V|Imaj7".
    const char* numeral;
};

// The lower chord goes in root and quality, the upper triad in upperRoot and upperQuality.
void expectPolychords (const std::vector<ChordSuggestion>& actual, const std::vector<Poly>& expected)
{
    // Fatal on a count mismatch, so the loop never indexes past the actual list.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("position " + std::to_string (i));
        const auto& a = actual[i];
        const auto& e = expected[i];
        EXPECT_EQ (a.root, e.lowerRoot);
        EXPECT_EQ (a.quality, e.lowerQuality);
        EXPECT_EQ (a.upperRoot, e.upperRoot);
        EXPECT_EQ (a.upperQuality, e.upperQuality);
        EXPECT_EQ (a.numeral, u8 (e.numeral));
        // Upper chord first: G major over C maj7 displays as formatChord(G, maj) + " | " +
        // formatChord(C, maj7).
        EXPECT_EQ (a.display, formatChord (e.upperRoot, e.upperQuality, {}) + " | "
                                  + formatChord (e.lowerRoot, e.lowerQuality, {}));
        EXPECT_EQ (a.category, "polychord");
        EXPECT_EQ (a.type, "polychord");
        // Every polychord row scores 0.85 whatever the last chord.
        EXPECT_DOUBLE_EQ (a.score, 0.85);
        EXPECT_TRUE (a.bass.isEmpty() && a.variants.empty());
        EXPECT_EQ (a.inversion, 0);
    }
}

// The five rows every resolving dominant on G gets.
const std::vector<Poly> overG7 {
    { "G", "7", "Ab", "min", "♭ii|V7" },
    { "G", "7", "E", "min", "vi|V7" },
    { "G", "7", "E", "maj", "VI|V7" },
    { "G", "7", "Eb", "maj", "♭VI|V7" },
    { "G", "7", "Db", "maj", "♭V|V7" },
};

// A dominant on E whose target is minor: the five rows, then v°.
const std::vector<Poly> overE7ToMinor {
    { "E", "7", "F", "min", "♭ii|V7" },
    { "E", "7", "C#", "min", "vi|V7" },
    { "E", "7", "C#", "maj", "VI|V7" },
    { "E", "7", "C", "maj", "♭VI|V7" },
    { "E", "7", "Bb", "maj", "♭V|V7" },
    { "E", "7", "B", "dim", "v°|V7" },
};

// Each case's progression has at most one chord, so that chord is the last one; an empty
// progression gives no rows.
TEST (PolychordSuggestions, rowsByTheLastChordsFunction)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        std::vector<Chord> progression;
        std::vector<Poly> expected;
    };
    // The target is a fifth below the dominant's root. A7 in C major points at D, the minor ii, so
    // it gets v°|V7 (E dim). Ab7 points at Db, no degree of C major, so it counts as not minor and
    // gets v|V7 and II|V7. A numeral such as V7/♭VI names a major target, so Eb7 gets the major
    // rows. The type matters: E7 typed as a secondary dominant gets the minor-target rows, untyped
    // E7 in C major gets none, and an untyped E7 in A minor is the key's V7.
    const Case cases[] = {
        { "empty progression", key ("C", "major"), {}, {} },
        { "C major tonic: maj7 and 6 under V", key ("C", "major"), { chord ("C", "maj") },
          { { "C", "maj7", "G", "maj", "V|Imaj7" }, { "C", "6", "G", "maj", "V|I6" } } },
        { "C major, Cmaj7 counts as the tonic too", key ("C", "major"), { chord ("C", "maj7") },
          { { "C", "maj7", "G", "maj", "V|Imaj7" }, { "C", "6", "G", "maj", "V|I6" } } },
        { "C major IV", key ("C", "major"), { chord ("F", "maj") }, { { "F", "maj7", "G", "maj", "II|IVmaj7" } } },
        { "C major ii7", key ("C", "major"), { chord ("D", "min7") }, { { "D", "min7", "A", "min", "v|ii7" } } },
        { "C major vi: nothing", key ("C", "major"), { chord ("A", "min") }, {} },
        { "C minor tonic: v over it, and ♭VII with the flat name", key ("C", "minor"), { chord ("C", "min") },
          { { "C", "min7", "G", "min", "v|i7" }, { "C", "min7", "Bb", "maj", "♭VII|i7" } } },
        { "C minor iv", key ("C", "minor"), { chord ("F", "min7") }, { { "F", "min7", "G", "min", "ii|iv7" } } },
        { "a mode text other than major takes the minor rows", key ("C", "Major"), { chord ("C", "min") },
          { { "C", "min7", "G", "min", "v|i7" }, { "C", "min7", "Bb", "maj", "♭VII|i7" } } },
        { "C major V7: the major-target rows", key ("C", "major"), { chord ("G", "7", "diatonic") },
          join (overG7, { { "G", "7", "D", "min", "v|V7" }, { "G", "7", "A", "maj", "II|V7" } }) },
        { "A minor V7: the diminished row, no II|V7", key ("A", "minor"), { chord ("E", "7") },
          overE7ToMinor },
        { "V7/vi: the target vi is minor", key ("C", "major"), { chord ("E", "7", "secondary_dominant", "V7/vi") },
          overE7ToMinor },
        { "V7/V: the target is major", key ("C", "major"), { chord ("D", "7", "secondary_dominant", "V7/V") },
          {
              { "D", "7", "Eb", "min", "♭ii|V7" },
              { "D", "7", "B", "min", "vi|V7" },
              { "D", "7", "B", "maj", "VI|V7" },
              { "D", "7", "Bb", "maj", "♭VI|V7" },
              { "D", "7", "Ab", "maj", "♭V|V7" },
              { "D", "7", "A", "min", "v|V7" },
              { "D", "7", "E", "maj", "II|V7" },
          } },
        { "V7/♭VI in minor: the accidental is ignored, ♭VI is major", key ("C", "minor"),
          { chord ("Eb", "7", "secondary_dominant", "V7/♭VI") },
          {
              { "Eb", "7", "E", "min", "♭ii|V7" },
              { "Eb", "7", "C", "min", "vi|V7" },
              { "Eb", "7", "C", "maj", "VI|V7" },
              { "Eb", "7", "B", "maj", "♭VI|V7" },
              { "Eb", "7", "A", "maj", "♭V|V7" },
              { "Eb", "7", "A#", "min", "v|V7" },
              { "Eb", "7", "F", "maj", "II|V7" },
          } },
        { "a polychord over the key's V7 targets the tonic", key ("C", "minor"), { chord ("G", "7", "polychord") },
          join (overG7, { { "G", "7", "D", "dim", "v°|V7" } }) },
        { "a polychord over V7 of ii: ii is minor", key ("C", "major"), { chord ("A", "7", "polychord") },
          {
              { "A", "7", "Bb", "min", "♭ii|V7" },
              { "A", "7", "F#", "min", "vi|V7" },
              { "A", "7", "F#", "maj", "VI|V7" },
              { "A", "7", "F", "maj", "♭VI|V7" },
              { "A", "7", "Eb", "maj", "♭V|V7" },
              { "A", "7", "E", "dim", "v°|V7" },
          } },
        { "a polychord a fifth above no degree: not minor", key ("C", "major"), { chord ("Ab", "7", "polychord") },
          {
              { "Ab", "7", "A", "min", "♭ii|V7" },
              { "Ab", "7", "F", "min", "vi|V7" },
              { "Ab", "7", "F", "maj", "VI|V7" },
              { "Ab", "7", "E", "maj", "♭VI|V7" },
              { "Ab", "7", "D", "maj", "♭V|V7" },
              { "Ab", "7", "D#", "min", "v|V7" },
              { "Ab", "7", "A#", "maj", "II|V7" },
          } },
        { "E7 with no type is no resolving dominant in C", key ("C", "major"), { chord ("E", "7") }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        expectPolychords (generatePolychords (c.progression, c.key), c.expected);
    }
}

TEST (PolychordSuggestions, suggestNextOffersThemAfterADominant)
{
    // End to end the seven rows over G7 survive: the context passes leave
    // polychords alone, so all stay at 0.85 in table order.
    const auto list = suggestNext ({ chord ("C", "maj"), chord ("G", "7", "diatonic", "V7") }, key ("C", "major"),
                                   "polychord");
    expectPolychords (list, join (overG7, { { "G", "7", "D", "min", "v|V7" }, { "G", "7", "A", "maj", "II|V7" } }));
}
} // namespace
} // namespace sorvane
