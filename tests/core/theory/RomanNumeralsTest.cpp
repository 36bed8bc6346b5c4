/*
 * Table-driven tests of the Roman-numeral analysis in MusicTheory, checked against a KeyInfo.
 * romanFor turns a chord's root and quality into a numeral, a function and two flags. numeralFor
 * adds the chord's stored type, numeral and inversion on top of that result. targetNumeralFor
 * gives the numeral for each chromatic degree. The major and minor tables and the mode list are
 * checked against scales the tests build themselves. Each case table is looped under SCOPED_TRACE,
 * so a failure names the case that broke, and the first two tests share the expectResult and key
 * helpers.
 */
#include "core/theory/TheoryInternal.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // One case's expected RomanResult. The numeral literals carry UTF-8 ♭, ♯, ° and ø, so they are
    // compared as std::string and not as juce::String literals.
    struct Expected
    {
        const char* numeral;
        const char* function;
        // True only when the quality is the one the key's scale builds on that degree. In minor, a
        // major or dominant chord on the fifth also counts, but only when the mode is exactly
        // "minor".
        bool diatonic;
        // Set when the root lies on a scale degree and the quality is not simply the other triad
        // type. For example, Bm in C keeps the row's "vii" and only this flag marks the change,
        // while D in C becomes "II" with the flag clear.
        bool alteredQuality;
    };

    // Uses EXPECT, not ASSERT, so one wrong field does not hide mismatches in the other three.
    void expectResult (const RomanResult& r, const Expected& e)
    {
        EXPECT_EQ (r.numeral.toStdString(), e.numeral);
        EXPECT_EQ (r.function.toStdString(), e.function);
        EXPECT_EQ (r.diatonic, e.diatonic);
        EXPECT_EQ (r.alteredQuality, e.alteredQuality);
    }

    // Every test passes 1.0 as the third KeyInfo field, so these results never vary with it.
    KeyInfo key (const char* root, const char* mode) { return { root, mode, 1.0 }; }
} // namespace

// The cases cover diatonic chords, harmonic minor, case changes for a flipped triad, altered
// qualities, chromatic degrees and the fallback for root names that cannot be parsed. For example,
// "Am: G" is 10 semitones above A, which is the ♭VII row with a dominant function.
TEST (RomanNumerals, RomanForRootAndQuality)
{
    struct Case { const char* label; KeyInfo key; const char* root; const char* quality; Expected expected; };
    // In "C: H", the unknown root H is read as pitch class 0, so it scores like C: the numeral is
    // "I", the function tonic and the chord diatonic.
    const Case cases[] = {
        // Diatonic, with the suffix of the quality.
        { "C: C", key ("C", "major"), "C", "maj", { "I", "tonic", true, false } },
        { "C: Cmaj7", key ("C", "major"), "C", "maj7", { "Imaj7", "tonic", true, false } },
        { "C: G7", key ("C", "major"), "G", "7", { "V7", "dominant", true, false } },
        { "C: Dm7", key ("C", "major"), "D", "min7", { "ii7", "subdominant", true, false } },
        { "C: C6", key ("C", "major"), "C", "6", { "I6", "tonic", true, false } },
        { "C: Fadd9", key ("C", "major"), "F", "add9", { "IVadd9", "subdominant", true, false } },
        { "Am: Cadd9", key ("A", "minor"), "C", "add9", { "♭IIIadd9", "tonic", true, false } },
        { "C: Am6", key ("C", "major"), "A", "min6", { "vi6", "tonic", true, false } },
        { "C: Bdim", key ("C", "major"), "B", "dim", { "vii°", "dominant", true, false } },
        { "C: Bm7b5 drops the °", key ("C", "major"), "B", "m7b5", { "viiø7", "dominant", true, false } },
        { "C: Bdim7 no doubled °", key ("C", "major"), "B", "dim7", { "vii°7", "dominant", true, false } },
        { "Am: Am(maj7)", key ("A", "minor"), "A", "minmaj7", { "i(maj7)", "tonic", true, false } },
        { "Am: Bm7b5", key ("A", "minor"), "B", "m7b5", { "iiø7", "subdominant", true, false } },
        { "Am: Bdim7", key ("A", "minor"), "B", "dim7", { "ii°7", "subdominant", true, false } },
        { "Am: Em", key ("A", "minor"), "E", "min", { "v", "dominant", true, false } },
        { "Am: G", key ("A", "minor"), "G", "maj", { "♭VII", "dominant", true, false } },
        { "Am: Fmaj7", key ("A", "minor"), "F", "maj7", { "♭VImaj7", "subdominant", true, false } },
        // Harmonic minor: a major chord on v counts as diatonic.
        { "Am: E7", key ("A", "minor"), "E", "7", { "V7", "dominant", true, false } },
        { "Am: E", key ("A", "minor"), "E", "maj", { "V", "dominant", true, false } },
        // ... but only for the exact mode "minor".
        { "A Minor: E", key ("A", "Minor"), "E", "maj", { "V", "dominant", false, false } },
        { "A dorian: E7", key ("A", "dorian"), "E", "7", { "V7", "dominant", false, false } },
        // Major chord on a minor degree, minor or diminished chord on a major degree.
        { "C: D", key ("C", "major"), "D", "maj", { "II", "subdominant", false, false } },
        { "C: A7", key ("C", "major"), "A", "7", { "VI7", "tonic", false, false } },
        { "C: Fm", key ("C", "major"), "F", "min", { "iv", "subdominant", false, false } },
        { "C: Gdim", key ("C", "major"), "G", "dim", { "v", "dominant", false, false } },
        { "C: Gm7b5", key ("C", "major"), "G", "m7b5", { "vø7", "dominant", false, false } },
        { "C: Gdim7", key ("C", "major"), "G", "dim7", { "v°7", "dominant", false, false } },
        { "Cm: Abm", key ("C", "minor"), "Ab", "min", { "♭vi", "subdominant", false, false } },
        // Altered qualities keep the row's numeral (the card underlines it).
        { "C: Bm", key ("C", "major"), "B", "min", { "vii", "dominant", false, true } },
        { "C: Bm7", key ("C", "major"), "B", "min7", { "vii7", "dominant", false, true } },
        { "Am: Bm", key ("A", "minor"), "B", "min", { "ii", "subdominant", false, true } },
        { "C: B", key ("C", "major"), "B", "maj", { "vii°", "dominant", false, true } },
        { "C: Ddim", key ("C", "major"), "D", "dim", { "ii", "subdominant", false, true } },
        { "C: Csus4", key ("C", "major"), "C", "sus4", { "I", "tonic", false, true } },
        { "C: C+(maj7)", key ("C", "major"), "C", "augmaj7", { "I(maj7)", "tonic", false, true } },
        { "C: Caug", key ("C", "major"), "C", "aug", { "I", "tonic", false, true } },
        { "C: Dunknown", key ("C", "major"), "D", "whatever", { "ii", "subdominant", false, true } },
        // Chromatic degrees.
        { "C: Eb", key ("C", "major"), "Eb", "maj", { "♭III", "chromatic", false, false } },
        { "C: Dbmaj7", key ("C", "major"), "Db", "maj7", { "♭IImaj7", "chromatic", false, false } },
        { "C: F#dim", key ("C", "major"), "F#", "dim", { "♯iv°", "chromatic", false, false } },
        { "C: F#m7b5", key ("C", "major"), "F#", "m7b5", { "♯ivø7", "chromatic", false, false } },
        { "C: Ab7", key ("C", "major"), "Ab", "7", { "♭VI7", "chromatic", false, false } },
        { "C: Bbm", key ("C", "major"), "Bb", "min", { "♭vii", "chromatic", false, false } },
        { "Cm: Bdim", key ("C", "minor"), "B", "dim", { "vii°", "chromatic", false, false } },
        { "Cm: Bdim7", key ("C", "minor"), "B", "dim7", { "vii°7", "chromatic", false, false } },
        { "Cm: A", key ("C", "minor"), "A", "maj", { "VI", "chromatic", false, false } },
        { "Cm: E", key ("C", "minor"), "E", "maj", { "♯III", "chromatic", false, false } },
        { "Am: G#dim", key ("A", "minor"), "G#", "dim", { "vii°", "chromatic", false, false } },
        // Flat keys and unparseable names (pitch class 0).
        { "Bb: F7", key ("Bb", "major"), "F", "7", { "V7", "dominant", true, false } },
        { "C: H", key ("C", "major"), "H", "maj", { "I", "tonic", true, false } },
    };

    for (const auto& c : cases)
    {
        // The label appears in any failure message raised inside this loop iteration.
        SCOPED_TRACE (c.label);
        // Only root and quality change between cases; the extensions stay empty and the fourth
        // argument is a fixed "x".
        const Chord chord (c.root, c.quality, {}, "x");
        expectResult (MusicTheory::romanFor (chord, c.key), c.expected);
    }
}

// For some stored types, numeralFor returns the stored text or rebuilds a numeral from the type;
// for others it falls back to romanFor. For secondary dominants the target is worked out from the
// root. For example, A7 in C points a fourth up to D, degree 2, giving "V7/ii". Eb7 in C minor
// points to Ab, 8 semitones up, giving "V7/♭VI".
TEST (RomanNumerals, NumeralForHonoursStoredTypeAndNumeral)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        const char* root;
        const char* quality;
        const char* type;
        const char* numeral;
        // The cadential six-four analysis needs inversion 2, six-four text in the stored numeral
        // and a plain triad on the tonic. If any one of these is missing, the chord falls back to
        // the ordinary numeral.
        int inversion;
        Expected expected;
    };
    // "six-four text in any mode": in C dorian, a stored "I(6-4)" comes back lower-case as
    // "i(6-4)", with a dominant function and diatonic set.
    const Case cases[] = {
        // Stored numerals shown as they are.
        { "chromatic stored", key ("C", "minor"), "Db", "maj", "chromatic", "N6", 1, { "N6", "chromatic", false, false } },
        { "chromatic empty falls through", key ("C", "major"), "Db", "maj", "chromatic", "", 0,
          { "♭II", "chromatic", false, false } },
        { "tritone sub", key ("C", "major"), "Db", "7", "tritone_sub", "subV7", 0, { "subV7", "dominant", false, false } },
        { "polychord", key ("C", "major"), "C", "maj", "polychord", "D/C", 0, { "D/C", "polychord", false, false } },
        { "modal", key ("C", "major"), "Bb", "maj", "modal", "♭VII", 0, { "♭VII", "modal", false, false } },
        { "modal empty falls through", key ("C", "major"), "F", "min", "modal", "", 0, { "iv", "subdominant", false, false } },
        { "other types recompute", key ("C", "major"), "G", "maj", "diatonic", "IV", 0, { "V", "dominant", true, false } },
        // Secondary dominants: the degree a fourth above the root.
        { "V7 of the key", key ("C", "major"), "G", "7", "secondary_dominant", "", 0, { "V7", "dominant", true, false } },
        { "V7/V", key ("C", "major"), "D", "7", "secondary_dominant", "", 0, { "V7/V", "secondary", false, false } },
        { "V7/vi", key ("C", "major"), "E", "7", "secondary_dominant", "", 0, { "V7/vi", "secondary", false, false } },
        { "V7/ii stored text ignored", key ("C", "major"), "A", "7", "secondary_dominant", "V7/x", 0,
          { "V7/ii", "secondary", false, false } },
        { "V7/bVI in minor", key ("C", "minor"), "Eb", "7", "secondary_dominant", "", 0,
          { "V7/♭VI", "secondary", false, false } },
        { "V7/iv in minor", key ("A", "minor"), "A", "7", "secondary_dominant", "", 0, { "V7/iv", "secondary", false, false } },
        // Leading-tone sevenths: the degree a semitone above the root.
        { "vii°7 of the key", key ("A", "minor"), "G#", "dim7", "secondary_dominant", "", 0,
          { "vii°7", "dominant", true, false } },
        { "vii°7/ii", key ("C", "major"), "C#", "dim7", "secondary_dominant", "", 0, { "vii°7/ii", "secondary", false, false } },
        { "vii°7/V", key ("C", "major"), "F#", "dim7", "secondary_dominant", "", 0, { "vii°7/V", "secondary", false, false } },
        { "secondary of another quality", key ("C", "major"), "D", "maj", "secondary_dominant", "", 0,
          { "II", "subdominant", false, false } },
        // Related ii7 chords show only a diatonic analysis.
        { "related ii7 diatonic", key ("C", "major"), "D", "min7", "related_ii7", "", 0, { "ii7", "subdominant", true, false } },
        { "related ii7 foreign", key ("C", "major"), "F#", "min7", "related_ii7", "ii7/iii", 0, { "", "subdominant", false, false } },
        { "sub related ii7 foreign", key ("C", "major"), "Ab", "min7", "sub_related_ii7", "", 0,
          { "", "subdominant", false, false } },
        // Cadential six-four.
        { "I(6-4)", key ("C", "major"), "C", "maj", "diatonic", "I(6-4)", 2, { "I(6-4)", "dominant", true, false } },
        { "i(6-4) in minor", key ("C", "minor"), "C", "min", "", "i(6-4)", 2, { "i(6-4)", "dominant", true, false } },
        { "six-four text in any mode", key ("C", "dorian"), "C", "maj", "", "I(6-4)", 2, { "i(6-4)", "dominant", true, false } },
        { "root position", key ("C", "major"), "C", "maj", "diatonic", "I(6-4)", 0, { "I", "tonic", true, false } },
        { "no six-four text", key ("C", "major"), "C", "maj", "diatonic", "I", 2, { "I", "tonic", true, false } },
        { "seventh chord", key ("C", "major"), "C", "7", "", "I(6-4)", 2, { "I7", "tonic", true, false } },
        { "not on the tonic", key ("C", "major"), "G", "maj", "", "I(6-4)", 2, { "V", "dominant", true, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The chord is built first and then its fields are overwritten, because the constructor
        // does not take type, numeral or inversion.
        Chord chord (c.root, c.quality, {}, "x");
        chord.type = c.type;
        // fromUTF8 keeps the ♭ and ⁺ characters in the stored numerals intact.
        chord.numeral = juce::String::fromUTF8 (c.numeral);
        chord.inversion = c.inversion;
        expectResult (MusicTheory::numeralFor (chord, c.key), c.expected);
    }
}

// Each degree's numeral follows its mode's scale, and degrees outside 0..11 give an empty string.
// Mixolydian is expected to match the minor column, so a mode name other than "major" gets the
// minor spellings.
TEST (RomanNumerals, TargetNumeralForEveryDegree)
{
    struct Case { int degree; const char* major; const char* minor; };
    const Case cases[] = {
        { 0, "I", "i" }, { 1, "♭II", "♭II" }, { 2, "ii", "ii°" }, { 3, "♭III", "♭III" },
        { 4, "iii", "♯iii" }, { 5, "IV", "iv" }, { 6, "♯IV", "♯iv" }, { 7, "V", "v" },
        { 8, "♭VI", "♭VI" }, { 9, "vi", "vi" }, { 10, "♭VII", "♭VII" }, { 11, "vii°", "vii°" },
        { -1, "", "" }, { 12, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.degree);
        EXPECT_EQ (MusicTheory::targetNumeralFor (c.degree, "major").toStdString(), c.major);
        EXPECT_EQ (MusicTheory::targetNumeralFor (c.degree, "minor").toStdString(), c.minor);
        EXPECT_EQ (MusicTheory::targetNumeralFor (c.degree, "mixolydian").toStdString(), c.minor);
    }
}

// The expected triad on each row is rebuilt by stacking scale thirds, so a table entry cannot
// drift away from its scale unnoticed.
TEST (RomanNumerals, RomanTablesFollowTheScales)
{
    // Each row holds the triad its scale builds on that degree, and its
    // numeral is the chromatic-degree numeral of that degree.
    struct Case { const char* mode; const std::vector<MusicTheory::RomanEntry>& table; std::vector<int> scale; };
    const Case cases[] = {
        { "major", MusicTheory::majorRoman(), { 0, 2, 4, 5, 7, 9, 11 } },
        { "minor", MusicTheory::minorRoman(), { 0, 2, 3, 5, 7, 8, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // ASSERT stops this case before the loop below indexes rows 0..6 of a shorter table.
        ASSERT_EQ (c.table.size(), 7u);

        for (size_t i = 0; i < 7; ++i)
        {
            const auto& row = c.table[i];
            SCOPED_TRACE (row.numeral.toStdString());
            EXPECT_EQ (row.semitones, c.scale[i]);
            EXPECT_EQ (row.numeral, MusicTheory::targetNumeralFor (row.semitones, c.mode));

            // wrapPc folds differences that wrap past the octave back into a pitch class. For
            // example, on B in major the third is 2-11 = -9, which becomes 3, and the fifth is
            // 5-11 = -6, which becomes 6.
            const int third = wrapPc (c.scale[(i + 2) % 7] - c.scale[i]);
            const int fifth = wrapPc (c.scale[(i + 4) % 7] - c.scale[i]);
            // A major third gives "maj", a minor third with a perfect fifth gives "min", and
            // anything else gives "dim". Neither scale has an augmented triad, so no "aug" branch
            // is needed. For example, D in major has 5-2 = 3 and 9-2 = 7, so it is "min".
            const char* triad = third == 4 ? "maj" : fifth == 7 ? "min" : "dim";
            EXPECT_EQ (row.quality.toStdString(), triad);
        }
    }
}

// The expected mode intervals are derived by rotating the Ionian scale instead of being written
// out by hand.
TEST (RomanNumerals, ModesAreRotationsOfTheMajorScale)
{
    const std::vector<int> ionian { 0, 2, 4, 5, 7, 9, 11 };
    const char* const ids[] = { "ionian", "dorian", "phrygian", "lydian", "mixolydian", "aeolian", "locrian" };
    const char* const names[] = { "Ionian", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolian", "Locrian" };

    const auto& modes = MusicTheory::modes();
    // ASSERT keeps the indexing of modes below within range.
    ASSERT_EQ (modes.size(), 7u);

    for (size_t m = 0; m < 7; ++m)
    {
        SCOPED_TRACE (ids[m]);
        EXPECT_EQ (modes[m].id.toStdString(), ids[m]);
        EXPECT_EQ (modes[m].name.toStdString(), names[m]);

        std::vector<int> rotated;
        for (size_t i = 0; i < 7; ++i)
            rotated.push_back (wrapPc (ionian[(m + i) % 7] - ionian[m]));
        EXPECT_EQ (modes[m].intervals, rotated);
    }
}
