/*
 * Tests how key changes attach to chords by the exact text of a chord's id. keyChangesAnchored
 * gives each chord a pointer to the first change naming its id, and latestKeyChangeUpTo finds the
 * last change at or before a chord index. Both return pointers into the changes vector, so those
 * pointers live only as long as that vector. Later tests check that AppState::keysInForce agrees
 * with effectiveKeyAfterIndex, and that chordNamesInKey spells each chord by the key in force.
 */
#include "core/document/KeyChangeAnchors.h"

#include "core/document/AppState.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::makeChord;

TEST (KeyChangeAnchors, EachChordGetsTheFirstChangeSpeltAsItsId)
{
    const std::vector<Chord> chords { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "maj"),
                                      makeChord ("A", "min") };
    const auto id = [&chords] (int i) { return chords[(size_t) i].id.toString(); };
    // Inserts the dashes from the highest position down, so positions not yet used keep their
    // offsets.
    auto withDashes = chords[3].id.toString();
    for (const int at : { 20, 16, 12, 8 })
        withDashes = withDashes.substring (0, at) + "-" + withDashes.substring (at);

    // Upper case and dashes read as the chord's id but are not how the
    // document spells it: they never count.
    const std::vector<KeyChange> changes {
        { id (1).toUpperCase(), KeyInfo { "D", "major", 1.0 } },
        { id (1), KeyInfo { "B", "minor", 1.0 } },
        { id (1), KeyInfo { "F", "major", 1.0 } },
        { id (2), KeyInfo { "E", "minor", 1.0 } },
        { withDashes, KeyInfo { "Ab", "major", 1.0 } },
        { "", KeyInfo { "E", "major", 1.0 } },
        { "no such chord", KeyInfo { "Db", "major", 1.0 } },
    };

    const auto anchored = keyChangesAnchored (chords, changes);
    ASSERT_EQ (anchored.size(), chords.size());
    // Chord 1 takes changes[1], not the upper-case changes[0] nor the later F major at changes[2].
    // Chord 3 gets nothing because only its dashed spelling is listed.
    EXPECT_EQ (anchored[0], nullptr);
    EXPECT_EQ (anchored[1], &changes[1].key);
    EXPECT_EQ (anchored[2], &changes[3].key);
    EXPECT_EQ (anchored[3], nullptr);

    // With no chords the result is empty; with no changes every chord gets nullptr.
    EXPECT_EQ (keyChangesAnchored ({}, changes).size(), 0u);
    EXPECT_EQ (keyChangesAnchored (chords, {}), std::vector<const KeyInfo*> (chords.size(), nullptr));

    // The latest change up to a chord, past either end included.
    const std::vector<std::pair<int, const KeyInfo*>> latest { { -1, nullptr }, { 0, nullptr }, { 1, &changes[1].key },
                                                              { 2, &changes[3].key }, { 3, &changes[3].key },
                                                              { 9, &changes[3].key } };
    for (const auto& [last, expected] : latest)
        EXPECT_EQ (latestKeyChangeUpTo (chords, changes, last), expected) << "up to chord " << last;
    EXPECT_EQ (latestKeyChangeUpTo (chords, {}, 3), nullptr);
    EXPECT_EQ (latestKeyChangeUpTo ({}, changes, 3), nullptr);
}

TEST (KeyChangeAnchors, ChordsSharingAnIdShareItsChange)
{
    std::vector<Chord> chords { makeChord ("C", "maj"), makeChord ("F", "maj") };
    // The copy keeps chord 0's id, so positions 0 and 2 anchor the same change.
    chords.push_back (chords[0]);
    const std::vector<KeyChange> changes { { chords[0].id.toString(), KeyInfo { "G", "major", 1.0 } } };

    const auto anchored = keyChangesAnchored (chords, changes);
    EXPECT_EQ (anchored[0], &changes[0].key);
    EXPECT_EQ (anchored[1], nullptr);
    EXPECT_EQ (anchored[2], &changes[0].key);
}

TEST (KeyChangeAnchors, KeysInForceAgreeWithTheDocumentsKeyAfterEachChord)
{
    AppState state;
    state.progression = { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "maj"), makeChord ("E", "min"),
                          makeChord ("A", "min") };
    const auto id = [&state] (int i) { return state.progression[(size_t) i].id.toString(); };
    // Chord 1 carries two changes, and the last change names no chord. The loop checks that the
    // entry for chord i equals the key after chord i-1, with and without an override.
    state.keyChanges = { { id (1), KeyInfo { "F", "major", 1.0 } }, { id (1), KeyInfo { "B", "minor", 1.0 } },
                         { id (3), KeyInfo { "A", "minor", 1.0 } }, { "no such chord", KeyInfo { "Eb", "major", 1.0 } } };

    for (const bool overridden : { false, true })
    {
        SCOPED_TRACE (overridden);
        state.keyOverride = overridden ? std::optional<KeyInfo> (KeyInfo { "D", "major", 1.0 }) : std::nullopt;
        const auto keys = state.keysInForce();
        ASSERT_EQ (keys.size(), state.progression.size());
        for (int i = 0; i < (int) keys.size(); ++i)
        {
            // For the first chord this asks for the key after index -1, that is, before any chord.
            const auto expected = state.effectiveKeyAfterIndex (i - 1);
            EXPECT_EQ (keys[(size_t) i].root, expected.root) << i;
            EXPECT_EQ (keys[(size_t) i].mode, expected.mode) << i;
        }
    }
}

TEST (KeyChangeAnchors, ChordNamesInKeyAreSpelledAsTheCardsSpellThem)
{
    // Roots are written with sharps (A#, G#) to show that the spelling follows the key rather than
    // the chord's own root text.
    std::vector<Chord> chords { makeChord ("C", "min7"), makeChord ("F", "7"), makeChord ("A#", "maj7"), makeChord ("G#", "maj"),
                                makeChord ("G#", "maj") };
    const auto names = [&chords] (std::optional<KeyInfo> key, const std::vector<KeyChange>& changes)
    {
        return juce::StringArray (chordNamesInKey (chords, key, changes).data(), (int) chords.size()).joinIntoString (" ");
    };
    // In B-flat major, A# and G# come out as Bb and Ab.
    EXPECT_EQ (names (KeyInfo { "Bb", "major", 1.0 }, {}), "Cm7 F7 Bbmaj7 Ab Ab");
    // From the change after the third chord on, E major's G#.
    EXPECT_EQ (names (KeyInfo { "Bb", "major", 1.0 }, { { chords[2].id.toString(), KeyInfo { "E", "major", 1.0 } } }),
               "Cm7 F7 Bbmaj7 G# G#");
    // Without a key, the one the chords give: E-flat major, which a key signature writes with flats.
    chords = { makeChord ("C", "min7"), makeChord ("F", "7"), makeChord ("A#", "7"), makeChord ("D#", "maj7") };
    EXPECT_EQ (names (std::nullopt, {}), "Cm7 F7 Bb7 Ebmaj7");
    // No chords give an empty list even when there is no key.
    EXPECT_TRUE (chordNamesInKey ({}, std::nullopt, {}).empty());
}

} // namespace
} // namespace sorvane
