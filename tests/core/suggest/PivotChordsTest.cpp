/*
 * Checks pivotCategories, which returns titled groups of chords shared by an old and a new key,
 * and chromaticPivotCategories, which returns its chromatic groups alone. Each expected group is a
 * title with compact Items. expectGroups looks the title up in groupKinds for the category, type,
 * score and palette flag that every item of that group must carry, and expects the display to be
 * formatChord's rendering of root and quality. The second test expects the chromatic list to match
 * the last groups of the full list in title, size and numerals.
 */
#include "SuggestionTestSupport.h"

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

struct Item
{
    const char* root;
    const char* quality;
    // Written as old-key function → new-key function, e.g. "V → I" for G going from C major to G
    // major.
    const char* numeral;
};

struct Group
{
    const char* title;
    // Compared index by index, so their order is part of the expectation.
    std::vector<Item> items;
};

// What every item of a group shares, by its title.
struct GroupKind
{
    const char* title;
    const char* category;
    const char* type;
    double score;
    bool fromPalette;
};

// Only the Diatonic group comes from the palette and scores 0.8. Modal pivots score 0.65 and every
// chromatic group scores 0.6.
const GroupKind groupKinds[] = {
    { "Diatonic", "pivot_chord", "diatonic", 0.8, true },
    { "Modal", "modal_pivot", "modal", 0.65, false },
    { "Neapolitan", "neapolitan", "chromatic", 0.6, false },
    { "Ger+6", "augmented_sixth", "chromatic", 0.6, false },
    { "Chromatic Mediant", "chromatic_mediant", "chromatic", 0.6, false },
    { "Ascending Dim", "diminished_ascending", "chromatic", 0.6, false },
    { "Descending Dim", "diminished_descending", "chromatic", 0.6, false },
};

// Exact, case-sensitive match on the title; returns nullptr for a title not in groupKinds.
const GroupKind* kindOf (const juce::String& title)
{
    for (const auto& k : groupKinds)
        if (title == k.title)
            return &k;
    return nullptr;
}

void expectGroups (const std::vector<PivotCategory>& actual, const std::vector<Group>& expected)
{
    // Fatal on a group count mismatch, so the loop below never indexes past either list.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t g = 0; g < expected.size(); ++g)
    {
        SCOPED_TRACE (expected[g].title);
        EXPECT_EQ (actual[g].title, expected[g].title);
        const auto* kind = kindOf (expected[g].title);
        // A title missing from groupKinds stops expectGroups rather than dereferencing null.
        ASSERT_NE (kind, nullptr);
        // The same guard, for the items.
        ASSERT_EQ (actual[g].items.size(), expected[g].items.size());
        for (size_t i = 0; i < expected[g].items.size(); ++i)
        {
            SCOPED_TRACE ("item " + std::to_string (i));
            const auto& a = actual[g].items[i];
            const auto& e = expected[g].items[i];
            EXPECT_EQ (a.root, e.root);
            EXPECT_EQ (a.quality, e.quality);
            EXPECT_EQ (a.numeral, u8 (e.numeral));
            EXPECT_EQ (a.display, formatChord (e.root, e.quality, {}));
            EXPECT_EQ (a.category, kind->category);
            EXPECT_EQ (a.type, kind->type);
            EXPECT_DOUBLE_EQ (a.score, kind->score);
            EXPECT_EQ (a.fromPalette, kind->fromPalette);
            // Pivots carry no variants, slash bass, upper chord, inversion or insert-before flag.
            EXPECT_TRUE (a.variants.empty() && a.bass.isEmpty() && a.upperRoot.isEmpty());
            EXPECT_EQ (a.inversion, 0);
            EXPECT_FALSE (a.insertBefore);
        }
    }
}

// A key pair must yield only the groups listed, in this order. A missing title means no such group
// is produced, as when the same key gives only Diatonic.
TEST (PivotChords, groupsForKeyPairs)
{
    struct Case
    {
        const char* label;
        KeyInfo from, to;
        std::vector<Group> expected;
    };
    // In the first case F# dim is ♯iv° of C lydian and vii° of G, so it appears both under Modal
    // and under Ascending Dim.
    const Case cases[] = {
        { "up a fifth: C major to G major", key ("C", "major"), key ("G", "major"),
          {
              { "Diatonic",
                { { "C", "maj", "I → IV" }, { "E", "min", "iii → vi" }, { "G", "maj", "V → I" }, { "A", "min", "vi → ii" } } },
              { "Modal",
                { { "D", "maj", "II (Lydian) → V" }, { "F#", "dim", "♯iv° (Lydian) → vii°" },
                  { "B", "min", "vii (Lydian) → iii" } } },
              { "Ascending Dim", { { "F#", "dim", "♯iv° → vii°" } } },
          } },
        { "up a semitone: C major to Db major", key ("C", "major"), key ("Db", "major"),
          {
              { "Modal",
                { { "Db", "maj", "♭II (Phrygian) → I" }, { "F", "min", "iv (Phrygian) → iii" },
                  { "Ab", "maj", "♭VI (Phrygian) → V" }, { "Bb", "min", "♭vii (Phrygian) → vi" },
                  { "C", "dim", "i° (Locrian) → vii°" }, { "Eb", "min", "♭iii (Locrian) → ii" },
                  { "Gb", "maj", "♭V (Locrian) → IV" } } },
              { "Neapolitan", { { "Db", "maj", "N → I" } } },
              { "Ger+6", { { "Ab", "7", "Ger⁺⁶ → V7" } } },
              { "Chromatic Mediant", { { "Ab", "maj", "♭VI → V" } } },
          } },
        { "up a major third: C major to E major; one pitch class in two spellings", key ("C", "major"),
          key ("E", "major"),
          {
              { "Chromatic Mediant", { { "E", "maj", "III → I" }, { "A", "maj", "VI → IV" } } },
              { "Ascending Dim", { { "D#", "dim", "♯ii° → vii°" } } },
              { "Descending Dim", { { "Eb", "dim", "♭iii° → vii°" } } },
          } },
        { "the same key: only the diatonic chords", key ("C", "major"), key ("C", "major"),
          {
              { "Diatonic",
                { { "C", "maj", "I → I" }, { "D", "min", "ii → ii" }, { "E", "min", "iii → iii" },
                  { "F", "maj", "IV → IV" }, { "G", "maj", "V → V" }, { "A", "min", "vi → vi" },
                  { "B", "dim", "vii° → vii°" } } },
          } },
        { "a flat old key names the diatonic pivots with flats", key ("Bb", "major"), key ("F", "major"),
          {
              { "Diatonic",
                { { "Bb", "maj", "I → IV" }, { "D", "min", "iii → vi" }, { "F", "maj", "V → I" },
                  { "G", "min", "vi → ii" } } },
              { "Modal", { { "C", "maj", "II (Lydian) → V" }, { "E", "dim", "♯iv° (Lydian) → vii°" },
                           { "A", "min", "vii (Lydian) → iii" } } },
              { "Ascending Dim", { { "E", "dim", "♯iv° → vii°" } } },
          } },
        { "from minor: the relative major shares everything, no modal group", key ("A", "minor"), key ("C", "major"),
          {
              { "Diatonic",
                { { "A", "min", "i → vi" }, { "B", "dim", "ii° → vii°" }, { "C", "maj", "♭III → I" },
                  { "D", "min", "iv → ii" }, { "E", "min", "v → iii" }, { "F", "maj", "♭VI → IV" },
                  { "G", "maj", "♭VII → V" } } },
          } },
        { "from minor to E major: minor mediants, no diminished groups", key ("A", "minor"), key ("E", "major"),
          {
              { "Modal",
                { { "A", "maj", "I (Ionian) → IV" }, { "C#", "min", "iii (Ionian) → vi" },
                  { "E", "maj", "V (Ionian) → I" }, { "F#", "min", "vi (Ionian) → ii" },
                  { "B", "maj", "II (Lydian) → V" }, { "D#", "dim", "♯iv° (Lydian) → vii°" },
                  { "G#", "min", "vii (Lydian) → iii" } } },
              { "Chromatic Mediant", { { "C#", "min", "iii → vi" }, { "F#", "min", "vi → ii" } } },
          } },
        { "a minor new key never takes the German sixth", key ("C", "major"), key ("C#", "minor"),
          {
              { "Chromatic Mediant", { { "E", "maj", "III → ♭III" }, { "A", "maj", "VI → ♭VI" } } },
              { "Ascending Dim", { { "D#", "dim", "♯ii° → ii°" } } },
              { "Descending Dim", { { "Eb", "dim", "♭iii° → ii°" } } },
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        expectGroups (pivotCategories (c.from, c.to), c.expected);
    }
}

// The chromatic list must equal the tail of the full list. Only titles, item counts and item
// numerals are compared, not the other fields.
TEST (PivotChords, chromaticGroupsAloneAreTheTailOfTheWholeList)
{
    struct Case
    {
        const char* label;
        KeyInfo from, to;
    };
    const Case cases[] = {
        { "C major to Db major", key ("C", "major"), key ("Db", "major") },
        { "C major to G major", key ("C", "major"), key ("G", "major") },
        { "A minor to E major", key ("A", "minor"), key ("E", "major") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto all = pivotCategories (c.from, c.to);
        const auto chromatic = chromaticPivotCategories (c.from, c.to);
        // Keeps the unsigned subtraction below from wrapping if the chromatic list were longer.
        ASSERT_LE (chromatic.size(), all.size());
        // For C major to Db major the full list has four groups; if three of them are chromatic,
        // offset is 1 and chromatic[0] is checked against all[1].
        const auto offset = all.size() - chromatic.size();
        for (size_t i = 0; i < chromatic.size(); ++i)
        {
            EXPECT_EQ (chromatic[i].title, all[offset + i].title);
            ASSERT_EQ (chromatic[i].items.size(), all[offset + i].items.size());
            // Numerals alone identify the items here; the first test checks the other fields.
            for (size_t j = 0; j < chromatic[i].items.size(); ++j)
                EXPECT_EQ (chromatic[i].items[j].numeral, all[offset + i].items[j].numeral);
        }
    }
}
} // namespace
} // namespace sorvane
