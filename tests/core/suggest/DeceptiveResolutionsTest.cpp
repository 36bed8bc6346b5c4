/*
 * Pins the output of generateDeceptiveResolutions by giving it single-chord progressions that end
 * on different kinds of dominant and comparing the whole returned row list. A table-driven test
 * covers V7, secondary dominants and tritone substitutes in major and minor keys. It also covers
 * chords and an empty progression that must yield nothing. A second test checks, on one list, the
 * inversion and flag fields of each row. The key, chord and expectRows helpers and the prebuilt
 * row lists such as cMajorDeceptivesAfterV7 come from the shared support header.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// Category text that every expected row in this file carries, so renaming the generator's category
// fails every non-empty case at once.
constexpr const char* cat = "deceptive_resolution";

// Each case names one progression and the exact rows, in order, that the generator must return. An
// empty expected list asserts that the chord gets no deceptive targets at all.
TEST (DeceptiveResolutions, resolutionsByKindOfDominant)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        // Holds at most one chord here; chord takes root and quality, and optionally a kind and a
        // numeral, as the two-argument calls show.
        std::vector<Chord> progression;
        // Each row literal lists root, quality, numeral, the category, a kind and a score; every
        // row in this table scores 0.9.
        std::vector<Row> expected;
    };
    // A G7 in C major, whether marked diatonic V7 or secondary V7/I, expects the same shared list.
    // A SubV7 numbered X, a V7/♭VI, a C7 on the tonic and the qualities maj7, dim7 and 7b5 all
    // expect an empty list.
    const Case cases[] = {
        { "V7 in a major key", key ("C", "major"), { chord ("G", "7", "diatonic", "V7") },
          cMajorDeceptivesAfterV7 },
        { "V7 in a minor key", key ("C", "minor"), { chord ("G", "7") }, cMinorDeceptivesAfterV7 },
        { "a secondary dominant on the tonic's fifth is judged as V7", key ("C", "major"),
          { chord ("G", "7", "secondary_dominant", "V7/I") },
          cMajorDeceptivesAfterV7 },
        { "V7/vi: fixed rows, then the target's deceptives, duplicates dropped", key ("C", "major"),
          { chord ("E", "7", "secondary_dominant", "V7/vi") },
          {
              { "F", "maj", "IV", cat, "diatonic", 0.9 },
              { "F", "maj7", "IVmaj7", cat, "diatonic", 0.9 },
              { "D", "min7", "ii7", cat, "diatonic", 0.9 },
              { "Eb", "maj", "♭III", cat, "chromatic", 0.9 },
              { "Eb", "maj7", "♭IIImaj7", cat, "chromatic", 0.9 },
              { "F#", "min7", "♯iv7", cat, "chromatic", 0.9 },
              { "Db", "min7", "♭ii7", cat, "chromatic", 0.9 },
              { "Eb", "m7b5", "♭iiiø7", cat, "chromatic", 0.9 },
              { "Bb", "maj7", "♭VIImaj7", cat, "chromatic", 0.9 },
              { "C", "maj7", "Imaj7", cat, "chromatic", 0.9 },
              { "G", "maj7", "Vmaj7", cat, "chromatic", 0.9 },
              { "C", "maj", "I", cat, "chromatic", 0.9 },
              { "A", "maj", "VI", cat, "chromatic", 0.9 },
              { "A", "maj7", "VImaj7", cat, "chromatic", 0.9 },
              { "A", "7", "VI7", cat, "chromatic", 0.9 },
          } },
        { "V7/V: the Neapolitan sixth and ♭II differ by inversion only", key ("C", "major"),
          { chord ("D", "7", "secondary_dominant", "V7/V") },
          {
              { "Db", "maj", "N", cat, "chromatic", 0.9 },
              { "Db", "maj", "♭II", cat, "chromatic", 0.9 },
              { "Db", "maj7", "♭IImaj7", cat, "chromatic", 0.9 },
              { "E", "min7", "iii7", cat, "chromatic", 0.9 },
              { "B", "min7", "vii7", cat, "chromatic", 0.9 },
              { "Db", "m7b5", "♭iiø7", cat, "chromatic", 0.9 },
              { "Ab", "maj7", "♭VImaj7", cat, "chromatic", 0.9 },
              { "Eb", "maj7", "♭IIImaj7", cat, "chromatic", 0.9 },
              { "Bb", "maj7", "♭VIImaj7", cat, "chromatic", 0.9 },
              { "F", "maj7", "IVmaj7", cat, "chromatic", 0.9 },
              { "Eb", "maj", "♭III", cat, "chromatic", 0.9 },
              { "Bb", "maj", "♭VII", cat, "chromatic", 0.9 },
              { "G", "min7", "v7", cat, "chromatic", 0.9 },
          } },
        // The fixed rows count from the tonic, so the row of ii is the G7 on
        // the dominant, labelled V7/V as the table has it.
        { "V7/ii: the one fixed row, then the target's", key ("C", "major"),
          { chord ("A", "7", "secondary_dominant", "V7/ii") },
          {
              { "G", "7", "V7/V", cat, "secondary_dominant", 0.9 },
              { "B", "min7", "vii7", cat, "chromatic", 0.9 },
              { "F#", "min7", "♯iv7", cat, "chromatic", 0.9 },
              { "Ab", "m7b5", "♭viø7", cat, "chromatic", 0.9 },
              { "Eb", "maj7", "♭IIImaj7", cat, "chromatic", 0.9 },
              { "Bb", "maj7", "♭VIImaj7", cat, "chromatic", 0.9 },
              { "F", "maj7", "IVmaj7", cat, "chromatic", 0.9 },
              { "C", "maj7", "Imaj7", cat, "chromatic", 0.9 },
              { "Bb", "maj", "♭VII", cat, "chromatic", 0.9 },
              { "F", "maj", "IV", cat, "chromatic", 0.9 },
              { "Ab", "maj", "♭VI", cat, "chromatic", 0.9 },
              { "Ab", "maj7", "♭VImaj7", cat, "chromatic", 0.9 },
              { "D", "maj", "II", cat, "chromatic", 0.9 },
              { "D", "maj7", "IImaj7", cat, "chromatic", 0.9 },
              { "D", "7", "II7", cat, "chromatic", 0.9 },
          } },
        { "SubV7 in a major key", key ("C", "major"), { chord ("Db", "7", "tritone_sub", "SubV7") },
          {
              { "F#", "maj", "♯IV", cat, "chromatic", 0.9 },
              { "F#", "maj7", "♯IVmaj7", cat, "chromatic", 0.9 },
              { "F#", "7", "♯IV7", cat, "chromatic", 0.9 },
              { "C", "min", "i", cat, "chromatic", 0.9 },
              { "C", "min7", "i7", cat, "chromatic", 0.9 },
          } },
        { "SubV7 in a minor key: the tonic expected is minor, so the major tonic is deceptive",
          key ("C", "minor"), { chord ("Db", "7", "tritone_sub", "SubV7") }, cMinorDeceptivesAfterSubV7 },
        { "SubV7/ii", key ("C", "major"), { chord ("Eb", "7", "tritone_sub", "SubV7/ii") },
          {
              { "Ab", "maj", "♭VI", cat, "chromatic", 0.9 },
              { "Ab", "maj7", "♭VImaj7", cat, "chromatic", 0.9 },
              { "Ab", "7", "♭VI7", cat, "chromatic", 0.9 },
              { "D", "maj", "II", cat, "chromatic", 0.9 },
              { "D", "maj7", "IImaj7", cat, "chromatic", 0.9 },
              { "D", "7", "II7", cat, "chromatic", 0.9 },
          } },
        { "SubV7/V: a major target turns minor", key ("C", "major"), { chord ("Ab", "7", "tritone_sub", "SubV7/V") },
          {
              { "Db", "maj", "♭II", cat, "chromatic", 0.9 },
              { "Db", "maj7", "♭IImaj7", cat, "chromatic", 0.9 },
              { "Db", "7", "♭II7", cat, "chromatic", 0.9 },
              { "G", "min", "v", cat, "chromatic", 0.9 },
              { "G", "min7", "v7", cat, "chromatic", 0.9 },
          } },
        { "a substitute with another numeral", key ("C", "major"), { chord ("Db", "7", "tritone_sub", "X") }, {} },
        { "V7/♭VI: no fixed rows and no major-table target", key ("C", "major"),
          { chord ("Eb", "7", "secondary_dominant", "V7/♭VI") }, {} },
        { "a dominant that is none of the three", key ("C", "major"), { chord ("C", "7") }, {} },
        { "maj7", key ("C", "major"), { chord ("G", "maj7") }, {} },
        { "dim7", key ("C", "major"), { chord ("B", "dim7", "secondary_dominant", "vii°7") }, {} },
        { "7b5", key ("C", "major"), { chord ("G", "7b5") }, {} },
        { "empty progression", key ("C", "major"), {}, {} },
    };
    // SCOPED_TRACE tags every failure in the loop body with the case label, so one broken case is
    // named while the loop still checks the rest.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh call per case, so no case depends on another; the empty progression must also
        // give an empty list.
        expectRows (generateDeceptiveResolutions (c.progression, c.key), c.expected);
    }
}

// V7/V in C major is used because its list holds both N and ♭II, each spelled Db maj. Only the row
// numbered N may be in first inversion, so the two rows differ by inversion alone.
TEST (DeceptiveResolutions, onlyTheNeapolitanIsInverted)
{
    const auto list = generateDeceptiveResolutions ({ chord ("D", "7", "secondary_dominant", "V7/V") },
                                                    key ("C", "major"));
    // Every row must also be a generated suggestion rather than a palette entry, must not be
    // marked insertBefore, and must have no variants.
    for (const auto& s : list)
    {
        SCOPED_TRACE (s.numeral);
        // For example, the N row expects inversion 1, while the ♭II row and every other row expect
        // 0.
        EXPECT_EQ (s.inversion, s.numeral == "N" ? 1 : 0);
        EXPECT_FALSE (s.fromPalette);
        EXPECT_FALSE (s.insertBefore);
        EXPECT_TRUE (s.variants.empty());
    }
}
} // namespace
} // namespace sorvane
