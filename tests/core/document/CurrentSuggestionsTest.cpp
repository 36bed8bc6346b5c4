/*
 * Tests how suggestionsForDocument picks the context chords, the key and the category it hands a
 * suggestion source, and how it shapes the answers. In the type view the list passes through as
 * the engine gave it. In the strength view every category is merged, repeats are dropped, and the
 * list is cut to one score bucket. A chord-tone filter then keeps only suggestions holding every
 * listed tone. A FakeEngine stands in for the engine through the lambda it returns: it records
 * each call so the tests can check what was asked, and it answers from a per-category map.
 */
#include "core/document/AppState.h"
#include "core/document/CurrentSuggestions.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvane
{
namespace
{
using test::makeChord;
using test::makeRest;
using test::roots;

// Sets only the fields the tests compare and leaves category at its default, which is why
// type-view labels end in a bare "@".
ChordSuggestion suggestion (const juce::String& root, const juce::String& quality, double score,
                            const juce::String& numeral = "x")
{
    ChordSuggestion s;
    s.root = root;
    s.quality = quality;
    s.numeral = numeral;
    s.score = score;
    return s;
}

/** Stands in for the engine: records every call and answers each category
    with the list given for it (nothing for the others). */
struct FakeEngine
{
    struct Call
    {
        juce::StringArray contextRoots;
        juce::String key;
        juce::String category;
    };

    // Keyed by the category the source is asked for; a category missing from the map gets an empty
    // list.
    std::map<juce::String, std::vector<ChordSuggestion>> answers;
    // Mutable because source() is const, yet the lambda it returns appends here through the
    // captured this.
    mutable std::vector<Call> calls;

    SuggestionSource source() const
    {
        // The lambda captures this, so the source must not outlive the FakeEngine; every test uses
        // it within the engine's scope.
        return [this] (const std::vector<Chord>& context, const KeyInfo& key, const juce::String& category) {
            // Keeps the context as its roots and the key as its display name, which are the forms
            // the cases compare.
            calls.push_back ({ roots (context), key.displayName(), category });
            const auto found = answers.find (category);
            return found != answers.end() ? found->second : std::vector<ChordSuggestion>();
        };
    }
};

// Labels look like "Gmaj@tonic", so one comparison checks order, identity and the category each
// entry carries.
juce::StringArray labels (const std::vector<ChordSuggestion>& list)
{
    juce::StringArray result;
    for (const auto& s : list)
        result.add (s.root + s.quality + "@" + s.category);
    return result;
}

//==============================================================================
TEST (CurrentSuggestions, ChooseTheContextAndTheKeyToJudgeItIn)
{
    // C F G Am, a rest, then D; a key change after F (to G major) and one after Am (to A minor).
    const auto build = [] (AppState& s) {
        // Index 4 is a rest; every case expects it left out of the context, so the whole
        // progression yields five roots.
        s.progression = { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "maj"),
                          makeChord ("A", "min"), makeRest(), makeChord ("D", "min") };
        // Each change is anchored by the id of the chord it follows: G major takes effect after F
        // (index 1) and A minor after Am (index 3).
        s.keyChanges = { { s.progression[1].id.toString(), KeyInfo { "G", "major", 1.0 } },
                         { s.progression[3].id.toString(), KeyInfo { "A", "minor", 1.0 } } };
    };

    struct Case
    {
        const char* label;
        // nullopt means suggesting after the whole progression; an index means suggesting a
        // replacement for that chord.
        std::optional<int> replaceIndex;
        const char* filter;
        std::optional<KeyInfo> keyOverride;
        juce::StringArray expectedContext;
        const char* expectedKey;
        bool trailingRests = false;
    };
    const auto eMinor = KeyInfo { "E", "minor", 1.0 };
    // Traced against build: replacing chord 2 (G) keeps C F, judged in G major, the key after F.
    // Modal at index 3 drops Am itself, so the key is still G major. Polychord at index 3 keeps Am
    // and so reaches A minor.
    const Case cases[] = {
        { "whole progression without the rest", std::nullopt, "diatonic", std::nullopt,
          { "C", "F", "G", "A", "D" }, "A minor" },
        { "trailing rests are skipped for the key", std::nullopt, "diatonic", std::nullopt,
          { "C", "F", "G", "A", "D" }, "A minor", true },
        { "replacing chord 2 keeps the chords before it", 2, "diatonic", std::nullopt, { "C", "F" }, "G major" },
        { "replacing chord 0: no context, the override", 0, "diatonic", eMinor, {}, "E minor" },
        { "replacing chord 0: no context, the detected key", 0, "diatonic", std::nullopt, {}, "C major" },
        { "secondary keeps the replaced chord", 0, "secondary", eMinor, { "C" }, "E minor" },
        { "tritone keeps the replaced chord", 1, "tritone", std::nullopt, { "C", "F" }, "G major" },
        { "polychord keeps the replaced chord", 3, "polychord", std::nullopt, { "C", "F", "G", "A" }, "A minor" },
        { "polychord on a rest leaves it out", 4, "polychord", std::nullopt, { "C", "F", "G", "A" }, "A minor" },
        { "modal never keeps the replaced chord", 3, "modal", std::nullopt, { "C", "F", "G" }, "G major" },
        { "a replace index past the end takes everything", 99, "secondary", std::nullopt,
          { "C", "F", "G", "A", "D" }, "A minor" },
        { "a negative replace index takes nothing", -3, "secondary", eMinor, {}, "E minor" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh state for each case, so no setting carries over from the case before.
        AppState state;
        build (state);
        state.replaceIndex = c.replaceIndex;
        state.filter = c.filter;
        state.keyOverride = c.keyOverride;
        // Two rests after D leave the expected key at A minor, so rests after the last chord do
        // not move the key.
        if (c.trailingRests)
        {
            state.progression.push_back (makeRest());
            state.progression.push_back (makeRest());
        }

        FakeEngine engine;
        suggestionsForDocument (state, engine.source());

        // Outside the strength view exactly one engine call is expected, with the filter as its
        // category.
        ASSERT_EQ (engine.calls.size(), 1u);
        EXPECT_EQ (engine.calls[0].contextRoots, c.expectedContext);
        EXPECT_EQ (engine.calls[0].key, c.expectedKey);
        EXPECT_EQ (engine.calls[0].category, c.filter);
    }
}

TEST (CurrentSuggestions, AnEmptyProgressionAsksWithNoContextInTheDetectedKey)
{
    AppState state;
    // A progression of only rests gives an empty context, and the key falls back to
    // MusicTheory::detectKey over those rests.
    state.progression = { makeRest(), makeRest() };

    FakeEngine engine;
    suggestionsForDocument (state, engine.source());

    ASSERT_EQ (engine.calls.size(), 1u);
    EXPECT_TRUE (engine.calls[0].contextRoots.isEmpty());
    EXPECT_EQ (engine.calls[0].key, MusicTheory::detectKey (state.progression).displayName());
}

TEST (CurrentSuggestions, TheTypeViewPassesTheEngineListThroughUnsorted)
{
    AppState state;
    state.filter = "pivot"; // no category: whatever the engine makes of it

    FakeEngine engine;
    // The scores are out of order (0.2 before 0.9), which shows that the type view does not
    // re-sort.
    engine.answers["pivot"] = { suggestion ("D", "min", 0.2), suggestion ("G", "maj", 0.9) };

    const auto result = suggestionsForDocument (state, engine.source());
    EXPECT_EQ (labels (result), juce::StringArray ("Dmin@", "Gmaj@"));
    ASSERT_EQ (engine.calls.size(), 1u);
    EXPECT_EQ (engine.calls[0].category, "pivot");
}

//==============================================================================
TEST (StrengthBucket, BothBoundsAreStrict)
{
    struct Case
    {
        double score;
        const char* bucket;
    };
    // Values just above 0.75 and 0.5 land in the higher bucket, while the bounds themselves fall
    // to the lower one; strong needs more than 0.75, medium more than 0.5, and everything else,
    // negatives included, is distant.
    const Case cases[] = {
        { 1.0, "strong" },    { 0.7500001, "strong" }, { 0.75, "medium" }, { 0.5000001, "medium" },
        { 0.5, "distant" },   { 0.0, "distant" },      { -1.0, "distant" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (strengthBucket (c.score), c.bucket) << c.score;
}

// One answer list per category, with repeats and ties placed to exercise merging, repeat dropping
// and the bucket cut.
class StrengthView : public ::testing::Test
{
protected:
    StrengthView()
    {
        state.viewMode = "strength";

        // Sets the category field so that labels show where an entry came from; this text
        // ("tonic", "mixolydian") differs from the category the engine was asked for.
        const auto in = [] (ChordSuggestion s, const char* category) { s.category = category; return s; };
        engine.answers["diatonic"] = { in (suggestion ("G", "maj", 0.9, "V"), "tonic"),
                                       in (suggestion ("F", "maj", 0.6, "IV"), "tonic"),
                                       in (suggestion ("E", "min", 0.75, "iii"), "tonic") };
        // 0.7500001 sits just above the strong bound, so E7 lands in strong.
        engine.answers["secondary"] = { in (suggestion ("E", "7", 0.7500001, "V7/vi"), "secondary"),
                                        in (suggestion ("G", "maj", 0.95, "V"), "secondary") }; // repeat of diatonic V
        engine.answers["modal"] = { in (suggestion ("F", "maj", 0.9, "IV"), "mixolydian"),      // repeat at a higher score
                                    in (suggestion ("Bb", "maj", 0.9, juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xadVII"))), "mixolydian"),
                                    in (suggestion ("F", "maj", 0.55, "bVI"), "aeolian") };     // another numeral: no repeat
        // A minor at exactly 0.5 falls to distant, and D minor at 0.6 to medium.
        engine.answers["deceptive"] = { in (suggestion ("A", "min", 0.5, "vi"), "deceptive"),
                                        in (suggestion ("D", "min", 0.6, "ii"), "deceptive") };
        engine.answers["polychord"] = { in (suggestion ("C", "maj", 0.6, "I"), "polychord") };
    }

    // Chooses the bucket through the filter field and clears earlier calls, so calls holds only
    // this query's.
    std::vector<ChordSuggestion> bucket (const char* name)
    {
        state.filter = name;
        engine.calls.clear();
        return suggestionsForDocument (state, engine.source());
    }

    AppState state;
    FakeEngine engine;
};

TEST_F (StrengthView, AsksEveryCategoryInOrder)
{
    // Asking for one bucket still calls every strength category in a fixed order; chromatic and
    // tritone are asked even though the fixture gives them no answer.
    bucket ("strong");

    juce::StringArray asked;
    for (const auto& call : engine.calls)
        asked.add (call.category);
    EXPECT_EQ (asked, strengthViewCategories());
    EXPECT_EQ (asked, juce::StringArray ({ "diatonic", "secondary", "modal", "chromatic", "tritone", "deceptive", "polychord" }));
}

TEST_F (StrengthView, CutsTheMergedListToOneBucketSortedByScore)
{
    struct Case
    {
        const char* bucket;
        juce::StringArray expected;
    };
    // Strong traced: G 0.9 (the diatonic one; the secondary repeat at 0.95 is dropped), then Bb
    // 0.9, then E7 0.7500001, highest first, with the tie at 0.9 kept in merged order. Medium runs
    // 0.75, then three at 0.6 in merged order, then 0.55. In this fixture, entries with the same
    // root, quality and numeral count as repeats.
    const Case cases[] = {
        { "strong", { "Gmaj@tonic", "Bbmaj@mixolydian", "E7@secondary" } },
        // The first F major (diatonic, 0.6) wins over the modal repeat at 0.9; equal scores keep merged order.
        { "medium", { "Emin@tonic", "Fmaj@tonic", "Dmin@deceptive", "Cmaj@polychord", "Fmaj@aeolian" } },
        { "distant", { "Amin@deceptive" } },
        { "diatonic", {} }, // a category name is no bucket
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bucket);
        EXPECT_EQ (labels (bucket (c.bucket)), c.expected);
    }
}

TEST_F (StrengthView, KeepsTheFirstEntryOfARepeatWithItsOwnFields)
{
    // The first strong entry is the diatonic G major. The surviving repeat keeps its own category
    // and score instead of taking the higher secondary score.
    const auto strong = bucket ("strong");
    ASSERT_FALSE (strong.empty());
    EXPECT_EQ (strong[0].category, "tonic");
    EXPECT_DOUBLE_EQ (strong[0].score, 0.9) << "the later secondary repeat at 0.95 is dropped";
}

//==============================================================================
TEST (ChordToneFilter, KeepsSuggestionsHoldingEveryFilteredTone)
{
    // Sets a slash bass, which the filter counts among the suggestion's tones.
    const auto over = [] (ChordSuggestion s, const char* bass) { s.bass = bass; return s; };

    auto poly = suggestion ("C", "maj7", 0.5); // D major over Cmaj7: D F# A over C E G B
    // The upper triad of a polychord also counts, as the F# case shows.
    poly.upperRoot = "D";
    poly.upperQuality = "maj";

    const std::vector<ChordSuggestion> list {
        suggestion ("A", "maj", 0.5),              // A C# E
        suggestion ("C", "maj", 0.5),              // C E G
        suggestion ("Db", "maj", 0.5),             // Db F Ab
        over (suggestion ("D", "min", 0.5), "C#"), // D F A over C#
        over (suggestion ("G", "maj", 0.5), "C"),  // G B D over C
        poly,
        suggestion ("E", "7", 0.5),                // E G# B D
        suggestion ("G", "dim7", 0.5),             // G Bb Db E
    };

    struct Case
    {
        const char* label;
        juce::StringArray filter;
        juce::StringArray expected;
    };
    // Traced for { "E", "C#" }: A major holds them as fifth and third, and G dim7 holds E and Db,
    // the pitch class of C#. C major has E but no C#.
    const Case cases[] = {
        { "an empty filter keeps all", {},
          { "Amaj@", "Cmaj@", "Dbmaj@", "Dmin@", "Gmaj@", "Cmaj7@", "E7@", "Gdim7@" } },
        { "C#: a third, a root, a slash bass, a fifth", { "C#" }, { "Amaj@", "Dbmaj@", "Dmin@", "Gdim7@" } },
        { "a flat name counts as its pitch class", { "Db" }, { "Amaj@", "Dbmaj@", "Dmin@", "Gdim7@" } },
        { "C: roots, a slash bass, the lower chord of a polychord", { "C" }, { "Cmaj@", "Gmaj@", "Cmaj7@" } },
        { "F#: only the polychord's upper triad has it", { "F#" }, { "Cmaj7@" } },
        { "every name must be present", { "E", "C#" }, { "Amaj@", "Gdim7@" } },
        { "a seventh counts", { "D", "G#" }, { "E7@" } },
        { "nothing holds all of these", { "C", "C#", "D" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState state;
        // "any" is only the key of the engine's answer. The type view passes the list through, so
        // only the tone filter trims it.
        state.filter = "any";
        state.chordToneFilter = c.filter;

        FakeEngine engine;
        engine.answers["any"] = list;
        EXPECT_EQ (labels (suggestionsForDocument (state, engine.source())), c.expected);
    }
}

TEST (ChordToneFilter, AppliesAfterTheStrengthCut)
{
    AppState state;
    state.viewMode = "strength";
    state.filter = "strong";
    state.chordToneFilter = { "B" };

    FakeEngine engine;
    // C major (0.95) and G major (0.9) are strong, and E minor at 0.6 is not, although it holds B.
    // C major has no B, which leaves G major.
    engine.answers["diatonic"] = { suggestion ("G", "maj", 0.9, "V"), suggestion ("C", "maj", 0.95, "I"),
                                   suggestion ("E", "min", 0.6, "iii") };
    EXPECT_EQ (labels (suggestionsForDocument (state, engine.source())), juce::StringArray ("Gmaj@"));
}

//==============================================================================
TEST (CurrentSuggestions, UseTheSuggestionEngine)
{
    AppState state;
    state.progression = { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "7") };
    state.keyOverride = KeyInfo { "C", "major", 1.0 };

    // The expected list comes straight from MusicTheory::suggestNext with the override key and the
    // diatonic category. currentSuggestions with the default settings must match it label by
    // label, including numerals and scores.
    const auto expected = MusicTheory::suggestNext (state.progression, *state.keyOverride, "diatonic");
    const auto result = state.currentSuggestions();

    ASSERT_FALSE (result.empty());
    ASSERT_EQ (labels (result), labels (expected));
    for (size_t i = 0; i < result.size(); ++i)
    {
        EXPECT_EQ (result[i].numeral, expected[i].numeral);
        EXPECT_DOUBLE_EQ (result[i].score, expected[i].score);
    }

    // In the strength view's strong bucket, every survivor must score above 0.75, the strict
    // bound.
    state.viewMode = "strength";
    state.filter = "strong";
    for (const auto& s : state.currentSuggestions())
        EXPECT_GT (s.score, 0.75) << s.display;
}

} // namespace
} // namespace sorvane
