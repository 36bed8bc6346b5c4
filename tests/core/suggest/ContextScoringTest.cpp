/*
 * Tests the passes that adjust a suggestion list from the last chord of a progression.
 * contextChordFor first restates that chord as the dominant it stands for, so a leading-tone
 * seventh, a tritone substitute or a dominant polychord is treated as a V7. The other passes take
 * that context, the key and, for some, the category being listed. They edit the list in place by
 * raising or assigning scores, capping repeats, respelling roots or appending rows. Several raises
 * leave a higher score alone, some passes assign outright and can lower one, and several touch
 * only the first matching row.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// Copies the scores out so a test can run a pass and then expect only chosen positions to change.
std::vector<double> scoresOf (const std::vector<ChordSuggestion>& list)
{
    std::vector<double> scores;
    for (const auto& s : list)
        scores.push_back (s.score);
    return scores;
}

// Asserts the sizes first so the loop never indexes past either vector. Each failure names the
// position and numeral.
void expectScores (const std::vector<ChordSuggestion>& list, const std::vector<double>& expected)
{
    ASSERT_EQ (list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_DOUBLE_EQ (list[i].score, expected[i]) << "position " << i << " " << list[i].numeral;
}

/** The rows with the score of the one numbered `numeral` replaced. */
std::vector<Row> withScore (std::vector<Row> rows, const char* numeral, double score)
{
    bool found = false;
    // Every row with that numeral is changed, not only the first.
    for (auto& row : rows)
    {
        if (u8 (row.numeral) == u8 (numeral))
        {
            row.score = score;
            found = true;
        }
    }
    // A numeral with no row fails the test instead of returning the rows unchanged, which would
    // hide a typo in the expected table.
    if (! found)
        ADD_FAILURE() << "no expected row " << numeral;
    return rows;
}

//==============================================================================
TEST (HybridAlignment, hybridSectionsTakeTheBestDominantAndSubdominantScores)
{
    // hybrid_v7 ends on the best score among the dominant numerals here: V is 0.4 and V7 is 0.9,
    // so 0.9. hybrid_iv ends on the best among the subdominant ones: IV is 0.7 and iv7 is 0.8, so
    // 0.8. iii at 0.95 counts for neither, and the neapolitan row is no hybrid, so it keeps 0.3.
    const std::vector<ChordSuggestion> diatonic {
        suggestion ("G", "maj", "V", "diatonic", 0.4),
        suggestion ("G", "7", "V7", "diatonic", 0.9),
        suggestion ("F", "maj", "IV", "diatonic", 0.7),
        suggestion ("F", "min7", "iv7", "diatonic", 0.8),
        suggestion ("E", "min", "iii", "diatonic", 0.95),
    };
    std::vector<ChordSuggestion> list {
        suggestion ("D", "min", "Dm/G", "chromatic", 0.95, "hybrid_v7"),
        suggestion ("C", "maj", "C/F", "chromatic", 0.2, "hybrid_iv"),
        suggestion ("C", "maj", "x", "chromatic", 0.3, "neapolitan"),
    };
    alignHybridScores (list, diatonic);
    expectScores (list, { 0.9, 0.8, 0.3 }); // an assignment: 0.95 drops to 0.9

    // Without such numerals in the diatonic list the generator's score stays.
    std::vector<ChordSuggestion> untouched { list[0], list[1] };
    untouched[0].score = 0.5;
    untouched[1].score = 0.6;
    // The diatonic list holds only iii, so there is no score to take and both hybrids keep 0.5 and
    // 0.6.
    alignHybridScores (untouched, { suggestion ("E", "min", "iii", "diatonic", 0.95) });
    expectScores (untouched, { 0.5, 0.6 });
}

//==============================================================================
TEST (ContextChord, lastChordRestatedAsTheDominantItStandsFor)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        const char* root;
        const char* quality;
        const char* numeral;
        const char* type;
    };
    // vii°7/V in C becomes D7, V7/V. In A minor the target is found as v, giving B7, and in Db
    // major the root is spelled Eb. A single ASCII b before the target is accepted and written ♭,
    // but bb is not. A dorian falls back to the major table, so vii°7/vi gives C#7. A tritone
    // substitute's root moves a tritone: Db7 becomes G7, and E7 becomes Bb7 in F. A
    // dominant-seventh polychord keeps its root and is named by its degree. Anything unmatched
    // comes back as it was.
    const Case cases[] = {
        { "vii°7/V as V7/V", key ("C", "major"), chord ("F#", "dim7", "secondary_dominant", "vii°7/V"),
          "D", "7", "V7/V", "secondary_dominant" },
        { "in minor /V finds v ignoring case", key ("A", "minor"),
          chord ("D#", "dim7", "secondary_dominant", "vii°7/V"), "B", "7", "V7/v", "secondary_dominant" },
        { "spelled by the key's sign", key ("Db", "major"), chord ("G", "dim7", "secondary_dominant", "vii°7/V"),
          "Eb", "7", "V7/V", "secondary_dominant" },
        { "an accidental on the target is ignored", key ("C", "minor"),
          chord ("G", "dim7", "secondary_dominant", "vii°7/bVI"), "Eb", "7", "V7/♭VI", "secondary_dominant" },
        { "another mode: the major table as last resort", key ("A", "dorian"),
          chord ("A#", "dim7", "secondary_dominant", "vii°7/vi"), "C#", "7", "V7/vi", "secondary_dominant" },
        { "no row anywhere: copied", key ("C", "major"), chord ("C#", "dim7", "secondary_dominant", "vii°7/N"),
          "C#", "dim7", "vii°7/N", "secondary_dominant" },
        { "only one accidental is ignored: bbVII finds no row", key ("A", "minor"),
          chord ("G", "dim7", "secondary_dominant", "vii°7/bbVII"), "G", "dim7", "vii°7/bbVII", "secondary_dominant" },
        { "leading-tone seventh of the tonic: copied", key ("C", "major"),
          chord ("B", "dim7", "secondary_dominant", "x/I"), "B", "dim7", "x/I", "secondary_dominant" },
        { "already V7/x: copied", key ("C", "major"), chord ("D", "7", "secondary_dominant", "V7/V"),
          "D", "7", "V7/V", "secondary_dominant" },
        { "no slash: copied", key ("C", "major"), chord ("F#", "dim7", "secondary_dominant", "vii°7"),
          "F#", "dim7", "vii°7", "secondary_dominant" },
        { "dominant-seventh polychord on A", key ("C", "major"), chord ("A", "7", "polychord", "E/A7"),
          "A", "7", "V7/ii", "secondary_dominant" },
        { "dominant-seventh polychord on G", key ("C", "major"), chord ("G", "7", "polychord", "D/G7"),
          "G", "7", "V7", "diatonic" },
        { "polychord on a degree outside the table", key ("C", "major"), chord ("Eb", "7", "polychord", "P"),
          "Eb", "7", "P", "polychord" },
        { "polychord over a major triad", key ("C", "major"), chord ("A", "maj", "polychord", "P"),
          "A", "maj", "P", "polychord" },
        { "SubV7 stands for V7", key ("C", "major"), chord ("Db", "7", "tritone_sub", "SubV7"),
          "G", "7", "V7", "diatonic" },
        { "SubV7/V stands for V7/V", key ("C", "major"), chord ("Ab", "7", "tritone_sub", "SubV7/V"),
          "D", "7", "V7/V", "secondary_dominant" },
        { "a substitute in a flat key", key ("F", "major"), chord ("E", "7", "tritone_sub", "SubV7/ii"),
          "Bb", "7", "V7/ii", "secondary_dominant" },
        { "a plain chord: copied", key ("C", "major"), chord ("E", "7"), "E", "7", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A C major triad precedes each last chord; the expectations depend only on the last.
        const auto context = contextChordFor ({ chord ("C", "maj"), c.last }, c.key);
        EXPECT_EQ (context.root, juce::String (c.root));
        EXPECT_EQ (context.quality, juce::String (c.quality));
        EXPECT_EQ (context.numeral, u8 (c.numeral));
        EXPECT_EQ (context.type, juce::String (c.type));
        // Only root, quality, numeral and type are rewritten; id and display stay those of the
        // last chord.
        EXPECT_EQ (context.id, c.last.id);
        EXPECT_EQ (context.display, c.last.display);
    }

    // An empty progression yields a chord with no root.
    EXPECT_TRUE (contextChordFor ({}, key ("C", "major")).root.isEmpty());
}

//==============================================================================
TEST (SecondaryDominantContext, secondaryCategoryAddsTheRelatedTwoAndCapsTheOthers)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        std::vector<Row> expected;
    };
    // Category and type of the generated secondary-dominant rows.
    const char* sec = "secondary";
    const char* sd = "secondary_dominant";
    // C major's eleven secondary dominants, each capped at 0.4.
    const std::vector<Row> cMajorCapped {
        { "A", "7", "V7/ii", sec, sd, 0.4 },
        { "C#", "dim7", "vii°7/ii", sec, sd, 0.4 },
        { "B", "7", "V7/iii", sec, sd, 0.4 },
        { "D#", "dim7", "vii°7/iii", sec, sd, 0.4 },
        { "C", "7", "V7/IV", sec, sd, 0.4 },
        { "E", "dim7", "vii°7/IV", sec, sd, 0.4 },
        { "D", "7", "V7/V", sec, sd, 0.4 },
        { "F#", "dim7", "vii°7/V", sec, sd, 0.4 },
        { "E", "7", "V7/vi", sec, sd, 0.4 },
        { "G#", "dim7", "vii°7/vi", sec, sd, 0.4 },
        { "Ab", "7", "V7/N", sec, sd, 0.4 },
    };
    // For category secondary the pass caps every generated secondary dominant at 0.4, appends the
    // target's related ii7 at 0.8, and raises or appends the chain dominant at 0.92. After V7/vi
    // the target A is minor, so the ii is B m7b5, and V7/ii already exists and goes from 0.4 to
    // 0.92. After V7/IV the chain dominant V7/♭VII on F is missing and is appended. After V7/N the
    // ii on Db is Eb min7 and nothing follows it.
    const Case cases[] = {
        { "V7/V: nothing of the list is its target or chain", key ("C", "major"),
          chord ("D", "7", sd, "V7/V"),
          join (cMajorCapped, { { "A", "min7", "ii7", "related_ii7", "related_ii7", 0.8 } }) },
        { "V7/vi: a minor target; the chain raises V7/ii back up", key ("C", "major"),
          chord ("E", "7", sd, "V7/vi"),
          join (withScore (cMajorCapped, "V7/ii", 0.92),
                { { "B", "m7b5", "iiø7", "related_ii7", "related_ii7", 0.8 } }) },
        { "V7/N: major-triad rule for the ii, then no row to go on with", key ("C", "major"),
          chord ("Ab", "7", sd, "V7/N"),
          join (cMajorCapped, { { "Eb", "min7", "ii7", "related_ii7", "related_ii7", 0.8 } }) },
        { "V7/IV: the chain dominant V7/♭VII is missing and appended", key ("C", "major"),
          chord ("C", "7", sd, "V7/IV"),
          join (cMajorCapped, { { "G", "min7", "ii7", "related_ii7", "related_ii7", 0.8 },
                                { "F", "7", "V7/♭VII", sec, sd, 0.92 } }) },
        { "C minor, V7/♭VI: a flat target root; chain V7/♭II appended", key ("C", "minor"),
          chord ("Eb", "7", sd, "V7/♭VI"),
          {
              { "Bb", "7", "V7/♭III", sec, sd, 0.4 },
              { "D", "dim7", "vii°7/♭III", sec, sd, 0.4 },
              { "C", "7", "V7/iv", sec, sd, 0.4 },
              { "E", "dim7", "vii°7/iv", sec, sd, 0.4 },
              { "D", "7", "V7/v", sec, sd, 0.4 },
              { "Gb", "dim7", "vii°7/v", sec, sd, 0.4 },
              { "Eb", "7", "V7/♭VI", sec, sd, 0.4 },
              { "G", "dim7", "vii°7/♭VI", sec, sd, 0.4 },
              { "F", "7", "V7/♭VII", sec, sd, 0.4 },
              { "A", "dim7", "vii°7/♭VII", sec, sd, 0.4 },
              { "Ab", "7", "V7/N", sec, sd, 0.4 },
              { "Bb", "min7", "ii7", "related_ii7", "related_ii7", 0.8 },
              { "Ab", "7", "V7/♭II", sec, sd, 0.92 },
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const std::vector<Chord> progression { c.last };
        auto list = generateSecondaryDominants (c.key, progression);
        applySecondaryDominantContext (list, contextChordFor (progression, c.key), c.key, "secondary");
        expectRows (list, c.expected);
        // Index 11 is the first appended row, right after the eleven generated ones in both keys.
        // Appended rows are flagged insertBefore and carry two variants, the second being the row
        // itself.
        EXPECT_TRUE (list[11].insertBefore);
        ASSERT_EQ (list[11].variants.size(), 2u);
        EXPECT_EQ (list[11].variants[1].numeral, list[11].numeral);
    }
}

TEST (SecondaryDominantContext, relatedTwoOfAMinorTargetIsHalfDiminished)
{
    // Starting from an empty list shows that the appends need no generated rows: the related ii
    // comes first, then the chain dominant.
    std::vector<ChordSuggestion> list;
    applySecondaryDominantContext (list, chord ("E", "7", "secondary_dominant", "V7/vi"), key ("C", "major"),
                                   "secondary");
    // The related ii, then the missing chain dominant V7/ii.
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[1].numeral, "V7/ii");
    EXPECT_EQ (list[1].root, "A");
    EXPECT_EQ (list[0].root, "B");
    // A minor target gives a half-diminished ii, offered as the triad ii° and then as iiø7.
    expectVariants (list[0], { { "dim", "ii°" }, { "m7b5", "iiø7" } });
}

TEST (SecondaryDominantContext, diatonicTargetIsSetAndTheKeysDominantRaised)
{
    const auto cKey = key ("C", "major");
    const std::vector<Chord> progression { chord ("D", "7", "secondary_dominant", "V7/V") };

    // In category diatonic the pass sets the target V to 0.98 and V7 on G, the key's own dominant,
    // to 0.92. Positions 8 and 9 are where diatonicSuggestions puts them for C major after V7/V.
    auto list = diatonicSuggestions (progression, cKey);
    const auto before = scoresOf (list);
    applySecondaryDominantContext (list, progression.back(), cKey, "diatonic");

    auto expected = before;
    expected[8] = 0.98; // V
    expected[9] = 0.92; // V7 on G
    expectScores (list, expected);

    // The target is assigned, not raised, and only its first entry; without a
    // G7 of type diatonic one is appended.
    std::vector<ChordSuggestion> handMade {
        suggestion ("G", "maj", "V", "diatonic", 0.99),
        suggestion ("G", "maj", "V", "diatonic", 0.3),
        suggestion ("G", "7", "V7", "modal", 0.3),
    };
    // The first V goes from 0.99 down to 0.98 because the score is assigned, and the second V
    // keeps 0.3. The modal V7 does not match, so a diatonic G7 with category dominant is appended
    // at 0.92 and marked fromPalette.
    applySecondaryDominantContext (handMade, progression.back(), cKey, "diatonic");
    expectRows (handMade, {
                              { "G", "maj", "V", "", "diatonic", 0.98 },
                              { "G", "maj", "V", "", "diatonic", 0.3 },
                              { "G", "7", "V7", "", "modal", 0.3 },
                              { "G", "7", "V7", "dominant", "diatonic", 0.92 },
                          });
    EXPECT_TRUE (handMade.back().fromPalette);

    // Only the exact category "diatonic" appends.
    handMade.resize (3);
    applySecondaryDominantContext (handMade, progression.back(), cKey, "Diatonic");
    EXPECT_EQ (handMade.size(), 3u);
}

TEST (SecondaryDominantContext, modalColourRaisesTheFirstMinorSeventhOnAMajorTarget)
{
    struct Case
    {
        const char* label;
        Chord context;
        const char* root;
        std::vector<double> expected;
    };
    // Only the first min7 on the target root rises, from 0.35 to 0.8, and only when the target is
    // a major degree: G after V7/V is, A after V7/vi is not. The second matching row and the
    // chromatic-typed one keep 0.35.
    const Case cases[] = {
        { "V7/V: G is major", chord ("D", "7", "secondary_dominant", "V7/V"), "G", { 0.8, 0.35, 0.35 } },
        { "V7/vi: A is minor", chord ("E", "7", "secondary_dominant", "V7/vi"), "A", { 0.35, 0.35, 0.35 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<ChordSuggestion> list {
            suggestion (c.root, "min7", "x7", "modal", 0.35, "mixolydian"),
            suggestion (c.root, "min7", "x7", "modal", 0.35, "dorian"),
            suggestion (c.root, "min7", "x7", "chromatic", 0.35),
        };
        applySecondaryDominantContext (list, c.context, key ("C", "major"), "modal");
        expectScores (list, c.expected);
    }
}

TEST (SecondaryDominantContext, majorKeyDeceptiveRulesRaiseByNumeral)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord context;
        std::vector<double> expected;
    };
    // Numerals of the list below: IV, IVmaj7, ii7, ♭III, ♭IIImaj7, N, ♭II,
    // ♭IImaj7, ♭VII, ♭VIImaj7, ♭VII7, iv7, ♭VI, ♭VImaj7, vi.
    const Case cases[] = {
        { "V7/vi: rows 1 to 3", key ("C", "major"), chord ("E", "7", "secondary_dominant", "V7/vi"),
          { 0.92, 0.92, 0.92, 0.92, 0.92, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1 } },
        { "V7/V: row 4", key ("C", "major"), chord ("D", "7", "secondary_dominant", "V7/V"),
          { 0.1, 0.1, 0.1, 0.1, 0.1, 0.92, 0.92, 0.92, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1 } },
        { "V7/iii: row 5", key ("C", "major"), chord ("B", "7", "secondary_dominant", "V7/iii"),
          { 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.92, 0.92, 0.92, 0.1, 0.1, 0.1, 0.1 } },
        { "V7/IV: rows 6 to 8", key ("C", "major"), chord ("C", "7", "secondary_dominant", "V7/IV"),
          { 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.92, 0.92, 0.1, 0.92, 0.92, 0.92, 0.1 } },
        { "V7/ii: no rule", key ("C", "major"), chord ("A", "7", "secondary_dominant", "V7/ii"),
          { 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<ChordSuggestion> list;
        // Every row is a C major triad typed chromatic at 0.1, so only the numeral decides. After
        // V7/vi the first five rows are assigned 0.92; after V7/V it is N, ♭II and ♭IImaj7; after
        // V7/iii the three ♭VII forms. After V7/IV it is ♭VII, ♭VIImaj7, iv7, ♭VI and ♭VImaj7 but
        // not ♭VII7, and after V7/ii nothing.
        for (const char* numeral : { "IV", "IVmaj7", "ii7", "♭III", "♭IIImaj7", "N", "♭II", "♭IImaj7", "♭VII",
                                     "♭VIImaj7", "♭VII7", "iv7", "♭VI", "♭VImaj7", "vi" })
            list.push_back (suggestion ("C", "maj", numeral, "chromatic", 0.1));
        applySecondaryDominantContext (list, c.context, c.key, "chromatic");
        expectScores (list, c.expected);
    }
}

TEST (SecondaryDominantContext, nothingHappensWithoutAV7SlashContext)
{
    // The pass needs type secondary_dominant and a V7/ numeral. A missing type, the plain V7, an
    // empty Chord, and vii°7/V passed without contextChordFor all leave every score as generated.
    const Chord contexts[] = {
        chord ("D", "7", "", "V7/V"),
        chord ("G", "7", "diatonic", "V7"),
        chord ("F#", "dim7", "secondary_dominant", "vii°7/V"),
        Chord(),
    };
    for (const auto& context : contexts)
    {
        SCOPED_TRACE (context.numeral);
        auto list = generateSecondaryDominants (key ("C", "major"), { chord ("C", "maj") });
        const auto before = scoresOf (list);
        applySecondaryDominantContext (list, context, key ("C", "major"), "secondary");
        expectScores (list, before);
    }
}

//==============================================================================
TEST (ChromaticNeighbours, chromaticCategoryGainsStepAndHalfStepNeighbours)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord context;
        std::vector<Row> appended;
    };
    const char* cn = "chromatic_neighbor";
    // For a dominant-seventh context the pass appends the chords a whole step below, a whole step
    // above, a half step below and a half step above its root. Each comes as a 7 then a min7, all
    // at 0.7; for G7 in C that is F, A, F# and Ab. The ♭ or ♯ in each numeral decides the
    // spelling: after D7 the half steps are Db and Eb, and after C7 in A minor the upper one is
    // C#.
    const Case cases[] = {
        { "G7 in C major", key ("C", "major"), chord ("G", "7", "diatonic", "V7"),
          {
              { "F", "7", "IV7", cn, "chromatic", 0.7 },
              { "F", "min7", "iv7", cn, "chromatic", 0.7 },
              { "A", "7", "VI7", cn, "chromatic", 0.7 },
              { "A", "min7", "vi7", cn, "chromatic", 0.7 },
              { "F#", "7", "♯IV7", cn, "chromatic", 0.7 },
              { "F#", "min7", "♯iv7", cn, "chromatic", 0.7 },
              { "Ab", "7", "♭VI7", cn, "chromatic", 0.7 },
              { "Ab", "min7", "♭vi7", cn, "chromatic", 0.7 },
          } },
        { "D7 in C major: a ♭ numeral spells flat whatever the row's sign", key ("C", "major"),
          chord ("D", "7", "secondary_dominant", "V7/V"),
          {
              { "C", "7", "I7", cn, "chromatic", 0.7 },
              { "C", "min7", "i7", cn, "chromatic", 0.7 },
              { "E", "7", "III7", cn, "chromatic", 0.7 },
              { "E", "min7", "iii7", cn, "chromatic", 0.7 },
              { "Db", "7", "♭II7", cn, "chromatic", 0.7 },
              { "Db", "min7", "♭ii7", cn, "chromatic", 0.7 },
              { "Eb", "7", "♭III7", cn, "chromatic", 0.7 },
              { "Eb", "min7", "♭iii7", cn, "chromatic", 0.7 },
          } },
        { "C7 in A minor: a ♯ numeral spells sharp, ° survives the case change", key ("A", "minor"),
          chord ("C", "7"),
          {
              { "Bb", "7", "♭II7", cn, "chromatic", 0.7 },
              { "Bb", "min7", "♭ii7", cn, "chromatic", 0.7 },
              { "D", "7", "IV7", cn, "chromatic", 0.7 },
              { "D", "min7", "iv7", cn, "chromatic", 0.7 },
              { "B", "7", "II°7", cn, "chromatic", 0.7 },
              { "B", "min7", "ii°7", cn, "chromatic", 0.7 },
              { "C#", "7", "♯III7", cn, "chromatic", 0.7 },
              { "C#", "min7", "♯iii7", cn, "chromatic", 0.7 },
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<ChordSuggestion> list;
        // The list starts empty, so every row checked comes from the append.
        applyChromaticNeighbours (list, c.context, c.key, "chromatic");
        expectRows (list, c.appended);
    }
}

TEST (ChromaticNeighbours, existingNeighboursAreRaisedFirstMatchOnly)
{
    const auto cKey = key ("C", "major");
    const auto g7 = chord ("G", "7", "diatonic", "V7");
    // Rebuilds the same six rows for each run, since every pass call edits its list.
    auto makeList = [] {
        return std::vector<ChordSuggestion> {
            suggestion ("A", "min7", "vi7", "diatonic", 0.3),
            suggestion ("A", "min7", "vi7", "modal", 0.3),
            suggestion ("F", "7", "IV7", "modal", 0.2),
            suggestion ("Gb", "7", "x", "chromatic", 0.2),   // spelled otherwise: no match
            suggestion ("Ab", "min7", "x", "modal", 0.9),
            suggestion ("Bb", "7", "x", "modal", 0.2),
        };
    };

    auto diatonicList = makeList();
    applyChromaticNeighbours (diatonicList, g7, cKey, "diatonic");
    // In category diatonic only existing neighbours rise to 0.7, first match only. The diatonic
    // vi7 rises but the modal vi7 after it stays at 0.3, and the modal F7 rises from 0.2. Ab min7
    // keeps 0.9 as already higher, and Bb7 is no neighbour of G.
    expectScores (diatonicList, { 0.7, 0.3, 0.7, 0.2, 0.9, 0.2 });

    // In "chromatic" the raise happens and the eight are appended as well.
    auto chromaticList = makeList();
    applyChromaticNeighbours (chromaticList, g7, cKey, "chromatic");
    // Six given rows plus eight appended ones; the first appended, at index 6, is IV7.
    ASSERT_EQ (chromaticList.size(), 14u);
    EXPECT_DOUBLE_EQ (chromaticList[2].score, 0.7);
    EXPECT_EQ (chromaticList[6].numeral, "IV7");

    // No dominant-seventh context, no change.
    for (const auto& context : { chord ("G", "maj", "diatonic", "V"), Chord() })
    {
        auto list = makeList();
        // A G major triad or an empty Chord is no dominant-seventh context, so the list stays as
        // built.
        applyChromaticNeighbours (list, context, cKey, "chromatic");
        expectScores (list, { 0.3, 0.3, 0.2, 0.2, 0.9, 0.2 });
    }
}

//==============================================================================
TEST (DominantPairs, dominantAndLeadingToneRaiseEachOther)
{
    struct Case
    {
        const char* context;
        std::vector<double> expected;
    };
    // List numerals: V, V7, vii°, vii°7, V7/ii, vii°7/ii, vii°7/V.
    const Case cases[] = {
        { "V", { 0.3, 0.3, 0.85, 0.85, 0.3, 0.3, 0.3 } },
        { "V7", { 0.3, 0.3, 0.85, 0.85, 0.3, 0.3, 0.3 } },
        { "vii°", { 0.85, 0.85, 0.3, 0.3, 0.3, 0.3, 0.3 } },
        { "vii°7", { 0.85, 0.85, 0.3, 0.3, 0.3, 0.3, 0.3 } },
        { "V7/ii", { 0.3, 0.3, 0.3, 0.3, 0.3, 0.85, 0.3 } },
        { "vii°7/ii", { 0.3, 0.3, 0.3, 0.3, 0.85, 0.3, 0.3 } },
        { "V7/V", { 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.85 } },
        { "", { 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3 } },
        { "I", { 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.context);
        std::vector<ChordSuggestion> list;
        for (const char* numeral : { "V", "V7", "vii°", "vii°7", "V7/ii", "vii°7/ii", "vii°7/V" })
            list.push_back (suggestion ("C", "maj", numeral, "diatonic", 0.3));
        applyDominantPairs (list, chord ("G", "7", "diatonic", c.context));
        expectScores (list, c.expected);
    }

    // A partner already above 0.85 keeps its score.
    std::vector<ChordSuggestion> high { suggestion ("B", "dim", "vii°", "diatonic", 0.9) };
    applyDominantPairs (high, chord ("G", "7", "diatonic", "V7"));
    expectScores (high, { 0.9 });
}

//==============================================================================
TEST (TonicAfterTritoneSub, primarySubstituteRaisesTheDiatonicTonic)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        std::vector<double> expected;
    };
    // List: diatonic I, Imaj7, i, ♭I; chromatic I.
    const Case cases[] = {
        { "major", key ("C", "major"), chord ("Db", "7", "tritone_sub", "SubV7"), { 0.95, 0.4, 0.4, 0.95, 0.4 } },
        { "minor", key ("C", "minor"), chord ("Db", "7", "tritone_sub", "SubV7"), { 0.4, 0.4, 0.95, 0.4, 0.4 } },
        { "SubV7/V", key ("C", "major"), chord ("Ab", "7", "tritone_sub", "SubV7/V"), { 0.4, 0.4, 0.4, 0.4, 0.4 } },
        { "not a substitute", key ("C", "major"), chord ("Db", "7", "chromatic", "SubV7"), { 0.4, 0.4, 0.4, 0.4, 0.4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<ChordSuggestion> list {
            suggestion ("C", "maj", "I", "diatonic", 0.4),
            suggestion ("C", "maj7", "Imaj7", "diatonic", 0.4),
            suggestion ("C", "min", "i", "diatonic", 0.4),
            suggestion ("Cb", "maj", "♭I", "diatonic", 0.4),
            suggestion ("C", "maj", "I", "chromatic", 0.4),
        };
        raiseTonicAfterTritoneSub (list, c.last, c.key);
        expectScores (list, c.expected);
    }
}

TEST (FlatSixInMinor, preDominantsAndTonicRiseAfterFlatSix)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        Chord last;
        bool raised;
    };
    const Case cases[] = {
        { "F in A minor", key ("A", "minor"), chord ("F", "maj"), true },
        { "Fmaj7 in A minor", key ("A", "minor"), chord ("F", "maj7"), true },
        { "F in A major", key ("A", "major"), chord ("F", "maj"), false },
        { "F7 in A minor", key ("A", "minor"), chord ("F", "7"), false },
        { "F in A dorian", key ("A", "dorian"), chord ("F", "maj"), false },
        { "G in A minor", key ("A", "minor"), chord ("G", "maj"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<ChordSuggestion> list;
        for (const char* numeral : { "iv", "ii°", "ii°7", "iiø7", "i", "i7", "iv7", "♭VI" })
            list.push_back (suggestion ("A", "min", numeral, "diatonic", 0.3));
        list.push_back (suggestion ("D", "min", "iv", "modal", 0.3));
        // The pass fires only in a minor key, not major or dorian, after a major triad or maj7 on
        // F, the flat sixth of A minor; F7 and G do not count. Then iv, ii°, ii°7 and iiø7 go from
        // 0.3 to 0.8, and i and i7 to 0.65. iv7, ♭VI and the modal-typed iv stay at 0.3.
        applyFlatSixInMinor (list, c.last, c.key);
        if (c.raised)
            expectScores (list, { 0.8, 0.8, 0.8, 0.8, 0.65, 0.65, 0.3, 0.3, 0.3 });
        else
            expectScores (list, std::vector<double> (9, 0.3));
    }
}

//==============================================================================
TEST (LeadingToneSpelling, diminishedChordsOnTheLeadingToneTakeTheLetterBelowTheTonic)
{
    struct Case
    {
        const char* keyRoot;
        const char* mode;
        const char* root;
        const char* quality;
        const char* expected;
    };
    // Only dim and dim7 on the leading tone's pitch class are respelled, onto the letter below the
    // key letter with whatever accidentals reach that pitch. F# minor gives E#, G# minor gives
    // F##, and in Cb major A# becomes Bb. For C###### the key pitch is F#, so the chord on F goes
    // onto B, moving from pitch 11 up to 5 by six sharps.
    const Case cases[] = {
        { "F#", "minor", "F", "dim7", "E#" },
        { "C#", "major", "C", "dim", "B#" },
        { "Eb", "major", "D", "dim", "D" },
        { "Db", "major", "C", "dim7", "C" },
        { "Gb", "major", "F", "dim", "F" },
        { "Cb", "major", "A#", "dim", "Bb" },
        { "G#", "minor", "G", "dim7", "F##" },
        { "g#", "minor", "G", "dim7", "F##" },        // a lower-case key letter counts
        { "C######", "major", "F", "dim", "B######" }, // six is still written with sharps
        { "F#", "minor", "F", "m7b5", "F" },        // only dim and dim7
        { "F#", "minor", "F", "7", "F" },
        { "F#", "minor", "D", "dim7", "D" },        // not the leading tone
        { "H", "minor", "B", "dim", "B" },          // no letter A to G: nothing respelled
        { "", "major", "B", "dim", "B" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.keyRoot) + " " + c.mode + ": " + c.root + " " + c.quality);
        std::vector<ChordSuggestion> list { suggestion (c.root, c.quality, "x", "diatonic", 0.5) };
        respellLeadingTone (list, key (c.keyRoot, c.mode));
        EXPECT_EQ (list[0].root, juce::String (c.expected));
        // The display is rebuilt from the new root, so both fields must change together.
        EXPECT_EQ (list[0].display, formatChord (c.expected, c.quality, {}));
    }
}

//==============================================================================
TEST (RepeatCap, aStraightRepeatOfTheLastChordIsCapped)
{
    auto last = chord ("C", "maj", "diatonic", "I");
    auto withBass = suggestion ("C", "maj", "I", "diatonic", 0.9);
    withBass.bass = "E";
    auto withUpper = suggestion ("C", "maj", "I", "polychord", 0.9);
    withUpper.upperRoot = "D";
    auto inverted = suggestion ("C", "maj", "I", "diatonic", 0.9);
    inverted.inversion = 1;

    // Rows that match the last chord's pitch class, quality and numeral are capped at 0.45. This
    // includes B# typed chromatic and the inverted row, and a row already at 0.3 stays there. A
    // bass, an upper root, a 7 quality or the numeral I(6-4) makes a different chord, so those
    // rows keep 0.9.
    std::vector<ChordSuggestion> list {
        suggestion ("C", "maj", "I", "diatonic", 0.9),
        suggestion ("B#", "maj", "I", "chromatic", 0.9),    // same pitch class
        suggestion ("C", "maj", "I", "diatonic", 0.3),      // a cap never raises
        withBass,
        withUpper,
        inverted,                                            // inversion is not compared
        suggestion ("C", "7", "I", "diatonic", 0.9),
        suggestion ("C", "maj", "I(6-4)", "diatonic", 0.9),
    };
    capRepeatOfLast (list, last);
    expectScores (list, { 0.45, 0.45, 0.3, 0.9, 0.9, 0.45, 0.9, 0.9 });

    // Without a root (a rest or no progression) nothing is capped.
    auto untouched = list;
    untouched[0].score = 0.9;
    capRepeatOfLast (untouched, Chord());
    EXPECT_DOUBLE_EQ (untouched[0].score, 0.9);
}
} // namespace
} // namespace sorvane
