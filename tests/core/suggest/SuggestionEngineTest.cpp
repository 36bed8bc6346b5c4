/*
 * Checks the suggestion pipeline. sortByScore must order by score, highest first, and keep ties in
 * input order. pairLeadingToneSevenths must move each secondary dominant's leading-tone seventh
 * right behind it. suggestNext, given the progression, the key and a category text, must return
 * exactly the rows listed, and it answers unknown category texts as diatonic. Local helpers build
 * lists in which only numeral, type and score differ, and read their numerals back; full expected
 * rows either come from shared tables such as cMajorOpening or are written inline. The last tests
 * pin fresh ids on every call and arguments left unchanged.
 */
#include "SuggestionTestSupport.h"

#include <set>

namespace sorvane
{
namespace
{
using namespace suggesttest;
using namespace MusicTheory;

// Every entry is C7, so only numeral, type and score tell entries apart. The default type makes
// each entry eligible for leading-tone pairing.
std::vector<ChordSuggestion> byNumerals (std::initializer_list<std::pair<const char*, double>> entries,
                                         const char* type = "secondary_dominant")
{
    std::vector<ChordSuggestion> list;
    for (const auto& [numeral, score] : entries)
        list.push_back (suggestion ("C", "7", numeral, type, score));
    return list;
}

// Reads numerals in list order, so comparing them checks order as well as content.
juce::StringArray numeralsOf (const std::vector<ChordSuggestion>& list)
{
    juce::StringArray numerals;
    for (const auto& s : list)
        numerals.add (s.numeral);
    return numerals;
}

juce::StringArray numerals (std::initializer_list<const char*> texts)
{
    juce::StringArray result;
    for (const auto* t : texts)
        result.add (u8 (t));
    return result;
}

//==============================================================================
TEST (SuggestionOrder, sortIsStableAndStrictlyDescending)
{
    // Ties keep input order: a before c at 0.9, b before d at 0.5, with e at 1.0 first.
    auto list = byNumerals ({ { "a", 0.9 }, { "b", 0.5 }, { "c", 0.9 }, { "d", 0.5 }, { "e", 1.0 } }, "diatonic");
    sortByScore (list);
    EXPECT_EQ (numeralsOf (list), numerals ({ "e", "a", "c", "b", "d" }));
}

// A V7/x pulls the first later vii°7/x not yet taken up to just behind it. Sevenths already above
// their dominant, extra sevenths and the seventh after V7/N stay where sorting put them.
TEST (SuggestionOrder, eachSecondaryDominantPullsItsLeadingToneSeventhBehindIt)
{
    struct Case
    {
        const char* label;
        std::vector<ChordSuggestion> sorted;
        juce::StringArray expected;
    };
    // In the first case vii°7/V at 0.75 jumps ahead of V7/ii at 0.8, so the result is no longer
    // ordered by score.
    const Case cases[] = {
        { "two pairs interleave",
          byNumerals ({ { "V7/V", 0.85 }, { "V7/ii", 0.8 }, { "vii°7/V", 0.75 }, { "vii°7/ii", 0.6 } }),
          numerals ({ "V7/V", "vii°7/V", "V7/ii", "vii°7/ii" }) },
        { "a seventh sorted above its dominant stays",
          byNumerals ({ { "vii°7/V", 0.9 }, { "V7/V", 0.85 } }), numerals ({ "vii°7/V", "V7/V" }) },
        { "only the first matching seventh moves",
          byNumerals ({ { "V7/V", 0.9 }, { "I", 0.8 }, { "vii°7/V", 0.7 }, { "ii", 0.6 }, { "vii°7/V", 0.5 } }),
          numerals ({ "V7/V", "vii°7/V", "I", "ii", "vii°7/V" }) },
        { "a repeated dominant takes the next seventh not yet used",
          byNumerals ({ { "V7/V", 0.9 }, { "V7/V", 0.8 }, { "vii°7/V", 0.7 }, { "vii°7/V", 0.6 } }),
          numerals ({ "V7/V", "vii°7/V", "V7/V", "vii°7/V" }) },
        { "no partner for V7/N", byNumerals ({ { "V7/N", 0.9 }, { "vii°7/V", 0.5 } }),
          numerals ({ "V7/N", "vii°7/V" }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Pairing receives a list already sorted by score, so each case is written in sorted
        // order.
        EXPECT_EQ (numeralsOf (pairLeadingToneSevenths (c.sorted)), c.expected);
    }

    // Both must be secondary dominants: a diatonic partner or dominant does not pair.
    auto mixed = byNumerals ({ { "V7/V", 0.9 }, { "I", 0.8 }, { "vii°7/V", 0.7 } });
    // A chromatic partner is not a secondary dominant, so vii°7/V stays behind I.
    mixed[2].type = "chromatic";
    EXPECT_EQ (numeralsOf (pairLeadingToneSevenths (mixed)), numerals ({ "V7/V", "I", "vii°7/V" }));
    mixed[2].type = "secondary_dominant";
    // A diatonic V7/V cannot pull its seventh either.
    mixed[0].type = "diatonic";
    EXPECT_EQ (numeralsOf (pairLeadingToneSevenths (mixed)), numerals ({ "V7/V", "I", "vii°7/V" }));
}

//==============================================================================
// Whole results of suggestNext, each worked out step by step: the generator,
// the secondary-dominant context, neighbours, V/vii° pairs, the minor ♭VI and
// substitute rules, leading-tone spelling, the repeat cap, the stable sort
// and the pairing.
TEST (SuggestNext, wholeResultsForProgressionKeyAndCategory)
{
    struct Case
    {
        const char* label;
        KeyInfo key;
        std::vector<Chord> progression;
        const char* category;
        std::vector<Row> expected;
    };
    // Short names keep each expected row on one line.
    const char* sd = "secondary_dominant";
    const char* sec = "secondary";
    const char* dr = "deceptive_resolution";
    // After V7/vi, V7/ii leads at 0.92 and its vii°7/ii follows at 0.4, ahead of vii°7/vi at 0.85,
    // so pairing overrides score order. A chord just played falls back: after V7/V its own row
    // sits at 0.4, and in A minor after E the plain V scores 0.0 and comes last.
    const Case cases[] = {
        { "C major, nothing yet: the tonic first, then the palette in order", key ("C", "major"), {}, "diatonic",
          cMajorOpening },
        { "A minor after E: the tonic forms, then vii°7 raised by the V", key ("A", "minor"),
          { chord ("A", "min", "diatonic", "i"), chord ("E", "maj", "diatonic", "V") }, "diatonic",
          {
              { "A", "min", "i", "tonic", "diatonic", 0.95 },
              { "A", "min7", "i7", "tonic", "diatonic", 0.95 },
              { "A", "min6", "i6", "tonic", "diatonic", 0.95 },
              { "A", "minmaj7", "i(maj7)", "tonic", "diatonic", 0.95 },
              { "G#", "dim7", "vii°7", "dominant", "diatonic", 0.85 },
              { "F", "maj", "♭VI", "subdominant", "diatonic", 0.72 },
              { "F", "maj7", "♭VImaj7", "subdominant", "diatonic", 0.72 },
              { "C", "maj", "♭III", "tonic", "diatonic", 0.62 },
              { "C", "maj7", "♭IIImaj7", "tonic", "diatonic", 0.62 },
              { "F#", "m7b5", "viø7", "tonic", "diatonic", 0.55 },
              { "A", "min", "i(6-4)", "dominant", "diatonic", 0.55 },
              { "B", "m7b5", "iiø7", "subdominant", "diatonic", 0.4 },
              { "D", "min", "iv", "subdominant", "diatonic", 0.4 },
              { "D", "min7", "iv7", "subdominant", "diatonic", 0.4 },
              { "D", "min6", "iv6", "subdominant", "diatonic", 0.4 },
              { "D", "minmaj7", "iv(maj7)", "modal subdominant", "diatonic", 0.4 },
              { "G", "maj", "♭VII", "subdominant", "diatonic", 0.4 },
              { "G", "7", "♭VII7", "subdominant", "diatonic", 0.4 },
              { "Bb", "maj7", "♭IImaj7", "subdominant", "diatonic", 0.4 },
              { "B", "min", "ii", "modal subdominant", "diatonic", 0.4 },
              { "B", "min7", "ii7", "modal subdominant", "diatonic", 0.4 },
              { "D", "maj", "IV", "modal subdominant", "diatonic", 0.4 },
              { "D", "7", "IV7", "modal subdominant", "diatonic", 0.4 },
              { "G", "maj7", "♭VIImaj7", "modal subdominant", "diatonic", 0.4 },
              { "E", "7", "V7", "dominant", "diatonic", 0.4 },
              { "E", "min", "v", "modal dominant", "diatonic", 0.4 },
              { "E", "min7", "v7", "modal dominant", "diatonic", 0.4 },
              { "E", "maj", "V", "dominant", "diatonic", 0.0 },
          } },
        { "C major after V7/V: leading-tone seventh first, the related ii, neighbours, then the pairs",
          key ("C", "major"), { chord ("D", "7", sd, "V7/V") }, "secondary",
          {
              { "F#", "dim7", "vii°7/V", sec, sd, 0.85 },
              { "A", "min7", "ii7", "related_ii7", "related_ii7", 0.8 },
              { "C", "7", "V7/IV", sec, sd, 0.7 },
              { "E", "dim7", "vii°7/IV", sec, sd, 0.4 },
              { "E", "7", "V7/vi", sec, sd, 0.7 },
              { "G#", "dim7", "vii°7/vi", sec, sd, 0.4 },
              { "A", "7", "V7/ii", sec, sd, 0.4 },
              { "C#", "dim7", "vii°7/ii", sec, sd, 0.4 },
              { "B", "7", "V7/iii", sec, sd, 0.4 },
              { "D#", "dim7", "vii°7/iii", sec, sd, 0.4 },
              { "D", "7", "V7/V", sec, sd, 0.4 },
              { "Ab", "7", "V7/N", sec, sd, 0.4 },
          } },
        { "C major after V7/vi: the chain V7/ii leads", key ("C", "major"), { chord ("E", "7", sd, "V7/vi") },
          "secondary",
          {
              { "A", "7", "V7/ii", sec, sd, 0.92 },
              { "C#", "dim7", "vii°7/ii", sec, sd, 0.4 },
              { "G#", "dim7", "vii°7/vi", sec, sd, 0.85 },
              { "B", "m7b5", "iiø7", "related_ii7", "related_ii7", 0.8 },
              { "D", "7", "V7/V", sec, sd, 0.7 },
              { "F#", "dim7", "vii°7/V", sec, sd, 0.4 },
              { "B", "7", "V7/iii", sec, sd, 0.4 },
              { "D#", "dim7", "vii°7/iii", sec, sd, 0.4 },
              { "C", "7", "V7/IV", sec, sd, 0.4 },
              { "E", "dim7", "vii°7/IV", sec, sd, 0.4 },
              { "E", "7", "V7/vi", sec, sd, 0.4 },
              { "Ab", "7", "V7/N", sec, sd, 0.4 },
          } },
        { "A minor after V7/v", key ("A", "minor"), { chord ("B", "7", sd, "V7/v") }, "secondary",
          {
              { "D#", "dim7", "vii°7/v", sec, sd, 0.85 },
              { "F#", "m7b5", "iiø7", "related_ii7", "related_ii7", 0.8 },
              { "A", "7", "V7/iv", sec, sd, 0.7 },
              { "C#", "dim7", "vii°7/iv", sec, sd, 0.4 },
              { "C", "7", "V7/♭VI", sec, sd, 0.7 },
              { "E", "dim7", "vii°7/♭VI", sec, sd, 0.4 },
              { "G", "7", "V7/♭III", sec, sd, 0.4 },
              { "B", "dim7", "vii°7/♭III", sec, sd, 0.4 },
              { "B", "7", "V7/v", sec, sd, 0.4 },
              { "D", "7", "V7/♭VII", sec, sd, 0.4 },
              { "F#", "dim7", "vii°7/♭VII", sec, sd, 0.4 },
              { "F", "7", "V7/N", sec, sd, 0.4 },
          } },
        { "C major after G7: its substitute", key ("C", "major"), { chord ("G", "7", "diatonic", "V7") }, "tritone",
          { { "Db", "7", "SubV7", "tritone_sub", "tritone_sub", 0.85 } } },
        { "C major after SubV7: its ii", key ("C", "major"), { chord ("Db", "7", "tritone_sub", "SubV7") },
          "tritone", { { "Ab", "min7", "ii7", "sub_related_ii7", "sub_related_ii7", 0.8 } } },
        { "C major after G7: deceptive resolutions in table order", key ("C", "major"),
          { chord ("G", "7", "diatonic", "V7") }, "deceptive", cMajorDeceptivesAfterV7 },
        { "C major after V7/vi: the major-key deceptive rules lift five", key ("C", "major"),
          { chord ("E", "7", sd, "V7/vi") }, "deceptive",
          {
              { "F", "maj", "IV", dr, "diatonic", 0.92 },
              { "F", "maj7", "IVmaj7", dr, "diatonic", 0.92 },
              { "D", "min7", "ii7", dr, "diatonic", 0.92 },
              { "Eb", "maj", "♭III", dr, "chromatic", 0.92 },
              { "Eb", "maj7", "♭IIImaj7", dr, "chromatic", 0.92 },
              { "F#", "min7", "♯iv7", dr, "chromatic", 0.9 },
              { "Db", "min7", "♭ii7", dr, "chromatic", 0.9 },
              { "Eb", "m7b5", "♭iiiø7", dr, "chromatic", 0.9 },
              { "Bb", "maj7", "♭VIImaj7", dr, "chromatic", 0.9 },
              { "C", "maj7", "Imaj7", dr, "chromatic", 0.9 },
              { "G", "maj7", "Vmaj7", dr, "chromatic", 0.9 },
              { "C", "maj", "I", dr, "chromatic", 0.9 },
              { "A", "maj", "VI", dr, "chromatic", 0.9 },
              { "A", "maj7", "VImaj7", dr, "chromatic", 0.9 },
              { "A", "7", "VI7", dr, "chromatic", 0.9 },
          } },
        { "C minor after G7", key ("C", "minor"), { chord ("G", "7", "diatonic", "V7") }, "deceptive",
          cMinorDeceptivesAfterV7 },
        { "C minor after SubV7", key ("C", "minor"), { chord ("Db", "7", "tritone_sub", "SubV7") }, "deceptive",
          cMinorDeceptivesAfterSubV7 },
        { "nothing to substitute", key ("C", "major"), { chord ("C", "maj") }, "tritone", {} },
        { "no dominant to deceive", key ("A", "minor"), {}, "deceptive", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        expectRows (suggestNext (c.progression, c.key, c.category), c.expected);
    }
}

// With no progression in A minor, the tonic i comes first at 0.9. The loop assumes the list and
// the palette share positions from index 1 onward, and the list must hold exactly 28 rows.
TEST (SuggestNext, minorKeyWithNothingYetOffersTheTonicFirst)
{
    const auto list = suggestNext ({}, key ("A", "minor"), "diatonic");
    // The palette is read separately so numerals and roots can be compared position by position.
    const auto palette = diatonicPalette (key ("A", "minor"));
    ASSERT_EQ (list.size(), 28u);
    EXPECT_EQ (list[0].numeral, "i");
    EXPECT_DOUBLE_EQ (list[0].score, 0.9);
    // The rest keep palette order at 0.55, the six-four last.
    for (size_t i = 1; i < palette.size(); ++i)
    {
        SCOPED_TRACE (palette[i].numeral);
        EXPECT_EQ (list[i].numeral, palette[i].numeral);
        EXPECT_EQ (list[i].root, palette[i].root);
        EXPECT_DOUBLE_EQ (list[i].score, 0.55);
    }
    EXPECT_EQ (list.back().numeral, "i(6-4)");
}

// A borrowed or secondary chord is named from its numeral's degree, so ♭VI in Ab major is Fb, not
// E, and vii°7/V in C is F#°7.
TEST (SuggestNext, NamesAreSpelledOnTheirNumeralsDegree)
{
    struct Case
    {
        const char *keyRoot, *mode, *category, *numeral, *name;
    };
    const Case cases[] = {
        { "Ab", "major", "modal", "♭VImaj7", "Fbmaj7" },
        { "Ab", "major", "modal", "♭VI", "Fb" },
        { "C", "major", "modal", "♭VI", "Ab" },
        { "C", "major", "modal", "♭VII", "Bb" },
        { "Eb", "major", "modal", "♭VI", "Cb" },
        { "Db", "major", "modal", "♭VI", "A" }, // not Bbb
        { "C", "major", "secondary", "V7/V", "D7" },
        { "Ab", "major", "secondary", "V7/vi", "C7" },
        { "C", "major", "secondary", "vii°7/V", "F#°7" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.keyRoot) + " " + c.mode + " " + c.category + " " + u8 (c.numeral));
        const auto home = key (c.keyRoot, c.mode);
        const bool major = juce::String (c.mode) == "major";
        const std::vector<Chord> progression { chord (c.keyRoot, major ? "maj" : "min", "diatonic", major ? "I" : "i") };
        // The suggestions, or their variants, with that numeral (several modes lend the same chord).
        juce::StringArray names;
        for (const auto& s : suggestNext (progression, home, c.category))
        {
            if (s.numeral == u8 (c.numeral))
                names.addIfNotAlreadyThere (s.display);
            for (const auto& variant : s.variants)
                if (variant.numeral == u8 (c.numeral))
                    names.addIfNotAlreadyThere (variant.display);
        }
        // Joining with spaces means two different spellings of one numeral fail the check instead
        // of passing on the first one.
        EXPECT_EQ (names.joinIntoString (" "), u8 (c.name));
    }
}

// Category matching is exact: a capitalised, unknown, empty or space-padded text gives the
// diatonic list. The lists are compared apart from ids, since each call makes new ones.
TEST (SuggestNext, unknownCategoryTextsAreAnsweredAsDiatonic)
{
    const auto cKey = key ("C", "major");
    const std::vector<Chord> progression { chord ("C", "maj", "diatonic", "I"), chord ("G", "7", "diatonic", "V7") };
    const auto reference = suggestNext (progression, cKey, "diatonic");
    for (const char* category : { "Diatonic", "pivot", "", "secondary " })
    {
        SCOPED_TRACE (category);
        expectSameApartFromIds (suggestNext (progression, cKey, category), reference);
    }
}

TEST (SuggestNext, onlyTheExactDiatonicCategoryAppendsTheChainDominant)
{
    // In A dorian the palette has no dominant seventh on E, so after V7/v the
    // exact category "diatonic" appends one; "Diatonic" gets the same list
    // without it.
    const auto dorian = key ("A", "dorian");
    const std::vector<Chord> progression { chord ("B", "7", "secondary_dominant", "V7/v") };
    const auto exact = suggestNext (progression, dorian, "diatonic");
    // Same progression and key; only the case of the category text differs.
    const auto other = suggestNext (progression, dorian, "Diatonic");

    std::vector<ChordSuggestion> withoutAppended;
    int appended = 0;
    // Splits off every E7 row, checking its fields and counting it. The rest must match the
    // "Diatonic" answer exactly, apart from ids.
    for (const auto& s : exact)
    {
        if (s.root == "E" && s.quality == "7")
        {
            ++appended;
            EXPECT_EQ (s.numeral, "V7");
            EXPECT_EQ (s.category, "dominant");
            EXPECT_EQ (s.type, "diatonic");
            EXPECT_TRUE (s.fromPalette);
            // Only a lower bound on the score is checked.
            EXPECT_GE (s.score, 0.92);
            continue;
        }
        withoutAppended.push_back (s);
    }
    EXPECT_EQ (appended, 1);
    expectSameApartFromIds (withoutAppended, other);
}

// Two identical calls must give the same rows, while no id repeats within either list or across
// both.
TEST (SuggestNext, equalArgumentsGiveEqualResultsWithFreshIds)
{
    const auto cKey = key ("C", "major");
    const std::vector<Chord> progression { chord ("D", "7", "secondary_dominant", "V7/V") };
    const auto first = suggestNext (progression, cKey, "secondary");
    const auto second = suggestNext (progression, cKey, "secondary");

    expectSameApartFromIds (second, first);
    std::set<juce::String> ids;
    for (const auto* list : { &first, &second })
        for (const auto& s : *list)
            ids.insert (s.id.toString());
    // The set drops duplicates, so its size equals the row total only when every id is unique.
    EXPECT_EQ (ids.size(), first.size() + second.size());

    // Copying a suggestion keeps its id, while default-constructing one makes a new id.
    const ChordSuggestion original;
    const ChordSuggestion copy = original;
    EXPECT_EQ (copy.id, original.id);
    EXPECT_NE (ChordSuggestion().id, original.id);
}

// suggestNext is called for five categories on the same progression and key. Afterwards the last
// chord's root, numeral and type, and the key's mode, must be as before.
TEST (SuggestNext, argumentsAreLeftUnchanged)
{
    const auto cKey = key ("C", "major");
    std::vector<Chord> progression { chord ("Db", "7", "tritone_sub", "SubV7") };
    const auto before = progression.back();
    for (const char* category : { "diatonic", "secondary", "tritone", "deceptive", "chromatic" })
        suggestNext (progression, cKey, category);
    EXPECT_EQ (progression.back().root, before.root);
    EXPECT_EQ (progression.back().numeral, before.numeral);
    EXPECT_EQ (progression.back().type, before.type);
    EXPECT_EQ (cKey.mode, "major");
}
} // namespace
} // namespace sorvane
