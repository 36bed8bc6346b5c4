/*
 * Checks the shared suggestion helpers: removing one leading accidental, writing a Roman numeral
 * from a scale step, semitone offset and quality, adding the diminished-triad variant, finding a
 * table row while ignoring accidentals, ASCII-only case mapping, and choosing the major or minor
 * table from the mode. Each table-driven test loops over its cases under SCOPED_TRACE, so a
 * failure names the case that broke. Literals go through u8 because they hold ♭ ♯ ° ø.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// At most one sign goes: "bbVII" keeps one b. Only a sign at the very start counts, so the ♭ after
// the slash in "vii°7/♭VI" stays.
TEST (SuggestionHelpers, stripAccidentalRemovesExactlyOneLeadingAccidental)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "", "" },
        { "VII", "VII" },
        { "bbVII", "bVII" },
        { "♭VI", "VI" },
        { "♯IV", "IV" },
        { "#iv°7", "iv°7" },
        { "b", "" },
        { "bass", "ass" },      // a lower-case b is taken for a flat whatever follows
        { "vii°7/♭VI", "vii°7/♭VI" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (stripAccidental (u8 (c.text)), u8 (c.expected));
    }
}

// The accidental comes from comparing the semitones with the major-scale step of the degree:
// degree 2 sits on 4 semitones, so 3 gives ♭III and 4 gives III. Dim and minor qualities lower the
// case. "aug", "minmaj7" and "sus4" add no suffix.
TEST (SuggestionHelpers, degreeNumeralWritesAccidentalCaseSignAndSuffix)
{
    struct Case
    {
        int degree, semitones;
        const char* quality;
        const char* expected;
    };
    const Case cases[] = {
        { 2, 3, "maj7", "♭IIImaj7" },
        { 5, 9, "dim", "vi°" },
        { 5, 9, "m7b5", "viø7" },
        { 3, 6, "dim", "♯iv°" },
        { 6, 10, "7", "♭VII7" },
        { 1, 2, "min7", "ii7" },
        { 0, 0, "min6", "i6" },
        { 4, 7, "7b5", "V7♭5" },
        { 6, 11, "dim7", "vii°7" },
        { 2, 4, "aug", "III" },
        { 4, 8, "maj", "♯V" },
        { 0, 11, "maj", "♭I" },  // the offset wraps: a semitone below the tonic
        { 5, 9, "6", "VI6" },
        { 0, 0, "minmaj7", "I" },
        { 3, 5, "sus4", "IV" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (degreeNumeral (c.degree, c.semitones, c.quality), u8 (c.expected));
    }
}

// The triad goes after the variants already there, and the dim7 itself goes last with the
// suggestion's own display and numeral. The triad numeral loses a final 7, so "7" leaves an empty
// numeral.
TEST (SuggestionHelpers, attachDimTriadVariantAddsTriadThenSeventhAfterExistingVariants)
{
    struct Case
    {
        const char* root;
        const char* numeral;
        const char* triadNumeral;
    };
    const Case cases[] = {
        { "B", "vii°7", "vii°" },
        { "F#", "♯iv°7", "♯iv°" },
        { "C#", "7", "" },
        { "Eb", "♭iii°", "♭iii°" },  // no final 7: the numeral stays as it is
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numeral);
        // The category, type and score do not matter here; only the root, quality and numeral feed
        // the variants.
        auto s = suggestion (c.root, "dim7", c.numeral, "chromatic", 0.5);
        s.variants.push_back ({ "x", "y", "z" });
        attachDimTriadVariant (s);

        ASSERT_EQ (s.variants.size(), 3u);
        EXPECT_EQ (s.variants[0].quality, "x");
        EXPECT_EQ (s.variants[1].quality, "dim");
        EXPECT_EQ (s.variants[1].display, formatChord (c.root, "dim", {}));
        EXPECT_EQ (s.variants[1].numeral, u8 (c.triadNumeral));
        EXPECT_EQ (s.variants[2].quality, "dim7");
        EXPECT_EQ (s.variants[2].display, s.display);
        EXPECT_EQ (s.variants[2].numeral, s.numeral);
    }
}

// Looking up "♭VI", "VI" or "bVI" in C minor finds the same row at 8 semitones. Letter case is not
// ignored.
TEST (SuggestionHelpers, findRomanRowIgnoresOneAccidentalOnBothSides)
{
    struct Case
    {
        const char* mode;
        const char* numeral;
        // -1 marks a case where no row must be found.
        int semitones;  // -1: no row
    };
    const Case cases[] = {
        { "minor", "♭VI", 8 },
        { "minor", "VI", 8 },
        { "minor", "bVI", 8 },
        { "minor", "v", 7 },
        { "minor", "V", -1 },   // case counts
        { "major", "♯IV", 5 },
        { "major", "♭vii°", 11 },
        { "major", "N", -1 },
        { "major", "", -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.mode) + " " + c.numeral);
        const auto* row = findRomanRow (romanTableFor (key ("C", c.mode)), u8 (c.numeral));
        if (c.semitones < 0)
        {
            EXPECT_EQ (row, nullptr);
            continue;
        }
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->semitones, c.semitones);
    }
}

// Only ASCII letters change; the multi-byte signs pass through untouched, and an empty string
// stays empty.
TEST (SuggestionHelpers, asciiCaseMappingLeavesSignsAlone)
{
    EXPECT_EQ (asciiUpper (u8 ("♭vi°")), u8 ("♭VI°"));
    EXPECT_EQ (asciiLower (u8 ("♯IVø7")), u8 ("♯ivø7"));
    EXPECT_EQ (asciiUpper ({}), juce::String());
}

// The test compares addresses, so each table is one shared object returned by reference. Only the
// exact lower-case "major" selects it; "Major" and any other mode get the minor table.
TEST (SuggestionHelpers, romanTableIsMajorOnlyForTheExactModeMajor)
{
    EXPECT_EQ (&romanTableFor (key ("C", "major")), &majorRoman());
    EXPECT_EQ (&romanTableFor (key ("C", "Major")), &minorRoman());
    EXPECT_EQ (&romanTableFor (key ("C", "dorian")), &minorRoman());
}
} // namespace
} // namespace sorvane
