/*
 * Tests the AppState edits that change the chord strip. A real edit pushes one undo snapshot of
 * the state before it, clears the redo list and posts one change. Some edits also reset the
 * pending replacement and chord-tone filter or set a toast. An edit that changes nothing leaves
 * the state, the redo list and the change count untouched. The fixture starts from C F G with a
 * key change on F, a replacement pending at index 2, a G filter, an active saved entry and a C
 * major override. Tests either compare against that or build their own AppState per table case.
 */
#include "core/document/AppState.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using test::ChangeCounter;
using test::makeChord;
using test::roots;

/** A document of C, F, G with a replacement pending, a chord-tone filter
    set, a key change, a saved entry loaded and no toast. */
class ProgressionEdits : public ::testing::Test
{
protected:
    // The key change is keyed to F's id string, so tests can see whether it still follows that
    // chord after an edit.
    ProgressionEdits()
    {
        state.progression = { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "maj") };
        state.keyChanges = { { state.progression[1].id.toString(), KeyInfo { "G", "major", 1.0 } } };
        state.replaceIndex = 2;
        state.chordToneFilter = { "G" };
        state.activeId = "entry";
        state.keyOverride = KeyInfo { "C", "major", 1.0 };
    }

    /** Whether the edit took one snapshot of the state before it and posted once. */
    void expectOneUndoableChange (const juce::StringArray& rootsBefore)
    {
        // The snapshot must hold the strip as it was before the edit, so undo would restore C F G.
        ASSERT_EQ (state.undoStack.size(), 1u);
        EXPECT_EQ (roots (state.undoStack.back().progression), rootsBefore);
        EXPECT_TRUE (state.redoStack.empty());
        EXPECT_EQ (changes.deliveredChanges(), 1);
    }

    void expectNoChangeAtAll (const juce::StringArray& rootsBefore)
    {
        EXPECT_EQ (roots (state.progression), rootsBefore);
        EXPECT_TRUE (state.undoStack.empty());
        EXPECT_EQ (state.redoStack.size(), 1u) << "the redo list survives a no-op";
        EXPECT_TRUE (state.pendingToast.isEmpty());
        EXPECT_EQ (changes.deliveredChanges(), 0);
    }

    void expectSelectionReset()
    {
        EXPECT_FALSE (state.replaceIndex.has_value());
        EXPECT_TRUE (state.chordToneFilter.isEmpty());
    }

    /** Leaves one entry on the redo list, which a real edit empties. */
    void seedRedo() { state.redoStack.push_back ({}); }

    AppState state;
    // Declared after state, so it is constructed once state exists and counts every change posted
    // from then on.
    ChangeCounter changes { state };
};

TEST_F (ProgressionEdits, AddChordAppendsAsPassedAndAnnouncesIt)
{
    auto chord = makeChord ("A", "min7");
    ASSERT_EQ (chord.display, "Am7");
    // Set before adding, to check that addChord keeps the chord as passed, unlike insertChord,
    // which unties it.
    chord.tied = true;

    state.addChord (chord);

    expectOneUndoableChange ({ "C", "F", "G" });
    expectSelectionReset();
    ASSERT_EQ (state.progression.size(), 4u);
    EXPECT_EQ (state.progression.back().id, chord.id);
    EXPECT_TRUE (state.progression.back().tied);
    EXPECT_EQ (state.pendingToast, "Am7 added");
    EXPECT_EQ (state.keyChanges.size(), 1u);
    EXPECT_EQ (state.activeId, "entry");
}

TEST_F (ProgressionEdits, AddChordOfAnExistingChordCopiesIt)
{
    // Appending a chord already in the strip keeps its id, leaving two chords with the same id.
    state.addChord (state.progression[0]);

    ASSERT_EQ (state.progression.size(), 4u);
    EXPECT_EQ (state.progression[3].id, state.progression[0].id);
    EXPECT_EQ (state.pendingToast, "C added");
}

TEST_F (ProgressionEdits, ToastsKeepUnicodeNames)
{
    auto chord = makeChord ("G", "7");
    // The display is built from UTF-8 bytes, so the toast is checked to carry non-ASCII text
    // through unchanged.
    chord.display = juce::String (juce::CharPointer_UTF8 ("G7(\xe2\x99\xad" "9)"));

    state.addChord (chord);
    EXPECT_EQ (state.pendingToast, juce::String (juce::CharPointer_UTF8 ("G7(\xe2\x99\xad" "9) added")));
}

TEST_F (ProgressionEdits, InsertChordClampsItsIndexAndUntiesItsNeighbours)
{
    struct Case
    {
        const char* label;
        int index;
        juce::StringArray expectedRoots;
        int insertedAt;
    };
    // The index is clamped to 0..size: -5 prepends, and both 3 and 42 append after G.
    const Case cases[] = {
        { "negative index prepends", -5, { "D", "C", "F", "G" }, 0 },
        { "between two chords", 1, { "C", "D", "F", "G" }, 1 },
        { "at the end", 3, { "C", "F", "G", "D" }, 3 },
        { "past the end appends", 42, { "C", "F", "G", "D" }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState s;
        s.progression = { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "maj") };
        // Every chord starts tied, so any tie the insert clears shows up.
        for (auto& chord : s.progression)
            chord.tied = true;
        s.replaceIndex = 0;
        s.chordToneFilter = { "C" };

        auto inserted = makeChord ("D", "min");
        inserted.tied = true;
        s.insertChord (c.index, inserted);

        EXPECT_EQ (roots (s.progression), c.expectedRoots);
        EXPECT_EQ (s.undoStack.size(), 1u);
        EXPECT_EQ (s.pendingToast, "Dm added");
        EXPECT_FALSE (s.replaceIndex.has_value());
        EXPECT_TRUE (s.chordToneFilter.isEmpty());

        for (int i = 0; i < (int) s.progression.size(); ++i)
        {
            // Only the inserted chord and the one after it lose their tie.
            const bool untied = i == c.insertedAt || i == c.insertedAt + 1;
            // At the end, insertedAt + 1 is past the strip, so only the inserted chord is untied.
            EXPECT_EQ (s.progression[(size_t) i].tied, ! untied) << "chord " << i;
        }
    }
}

TEST_F (ProgressionEdits, UpdateChordReplacesEverythingButIdAndTie)
{
    state.progression[1].tied = true;
    const auto oldId = state.progression[1].id;

    // Every field differs from the old chord. The stored chord must take them all but keep the old
    // id and its tie, even though the replacement's tied is false.
    auto replacement = makeChord ("Bb", "maj7", 2.0f);
    replacement.tied = false;
    replacement.melodyNote = "D";
    replacement.inversion = 1;
    replacement.octave = -1;
    replacement.voicing = { 46, 50, 53, 57 };
    replacement.type = "modal";

    state.updateChord (oldId, replacement);

    expectOneUndoableChange ({ "C", "F", "G" });
    expectSelectionReset();
    const auto& stored = state.progression[1];
    EXPECT_EQ (stored.id, oldId);
    EXPECT_TRUE (stored.tied);
    EXPECT_EQ (stored.root, "Bb");
    EXPECT_EQ (stored.display, "Bbmaj7");
    EXPECT_EQ (stored.melodyNote, "D");
    EXPECT_EQ (stored.inversion, 1);
    EXPECT_EQ (stored.octave, -1);
    EXPECT_EQ (stored.voicing, replacement.voicing);
    EXPECT_EQ (stored.type, "modal");
    EXPECT_FLOAT_EQ (stored.duration, 2.0f);
    EXPECT_EQ (state.pendingToast, "Bbmaj7 updated");
    EXPECT_EQ (state.keyChanges.size(), 1u) << "the key change still follows the same chord";
}

TEST_F (ProgressionEdits, UpdateChordOfAnUnknownIdDoesNothing)
{
    seedRedo();
    // An id that matches no chord, so nothing may change: not the selection, filter, toast or redo
    // list.
    state.updateChord (juce::Uuid(), makeChord ("E", "maj"));

    expectNoChangeAtAll ({ "C", "F", "G" });
    EXPECT_EQ (state.replaceIndex, 2);
    EXPECT_EQ (state.chordToneFilter, juce::StringArray ("G"));
}

TEST_F (ProgressionEdits, SetProgressionReplacesTheChordsAndDropsKeyChangesAndTheActiveEntry)
{
    state.setProgression ({ makeChord ("E", "min"), makeChord ("B", "7") });

    expectOneUndoableChange ({ "C", "F", "G" });
    expectSelectionReset();
    EXPECT_EQ (roots (state.progression), juce::StringArray ("E", "B"));
    EXPECT_TRUE (state.keyChanges.empty());
    EXPECT_TRUE (state.activeId.isEmpty());
    EXPECT_EQ (state.pendingToast, "Chords detected");
    EXPECT_EQ (state.keyOverride->root, "C") << "the importer sets the key itself";
    // The snapshot taken before the edit still holds the dropped key change, so undo can bring it
    // back.
    ASSERT_EQ (state.undoStack.back().keyChanges.size(), 1u) << "undo brings the key changes back";
}

TEST_F (ProgressionEdits, SetProgressionWithNoChordsEmptiesTheStrip)
{
    state.setProgression ({});

    EXPECT_TRUE (state.progression.empty());
    EXPECT_TRUE (state.keyChanges.empty());
    EXPECT_EQ (state.pendingToast, "Chords detected");
    EXPECT_EQ (changes.deliveredChanges(), 1);
}

TEST_F (ProgressionEdits, AppendProgressionCountsTheChordsInItsToast)
{
    struct Case
    {
        int count;
        const char* toast;
    };
    const Case cases[] = { { 1, "1 chord added" }, { 3, "3 chords added" }, { 12, "12 chords added" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.toast);
        AppState s;
        s.activeId = "entry";
        // A fresh AppState has two chords, so appended chords start at index 2. The key change on
        // its first chord must survive the append.
        s.keyChanges = { { s.progression[0].id.toString(), KeyInfo {} } };
        s.replaceIndex = 1;
        s.chordToneFilter = { "A" };

        std::vector<Chord> added;
        for (int i = 0; i < c.count; ++i)
            added.push_back (makeChord ("E", "min"));
        const auto firstId = added.front().id;

        s.appendProgression (added);

        EXPECT_EQ ((int) s.progression.size(), 2 + c.count);
        EXPECT_EQ (s.progression[2].id, firstId);
        EXPECT_EQ (s.pendingToast, c.toast);
        EXPECT_EQ (s.undoStack.size(), 1u);
        EXPECT_FALSE (s.replaceIndex.has_value());
        EXPECT_TRUE (s.chordToneFilter.isEmpty());
        EXPECT_EQ (s.keyChanges.size(), 1u);
        EXPECT_EQ (s.activeId, "entry");
    }
}

TEST_F (ProgressionEdits, AppendProgressionOfNothingDoesNothing)
{
    seedRedo();
    state.appendProgression ({});
    expectNoChangeAtAll ({ "C", "F", "G" });
}

TEST_F (ProgressionEdits, InversionAndOctaveChangesKeepSelectionAndFilter)
{
    struct Case
    {
        const char* label;
        std::function<void (AppState&)> act;
        bool changes;
        int expectedInversion, expectedOctave;
    };
    // Inversions are stored as given, even 7 or -1, while octaves clamp to -2..2. Setting the
    // current value or using an index outside the strip is a no-op. In no case does the selection,
    // filter or toast change.
    const Case cases[] = {
        { "inversion 1", [] (AppState& s) { s.setChordInversion (1, 1); }, true, 1, 0 },
        { "inversion the chord cannot have", [] (AppState& s) { s.setChordInversion (1, 7); }, true, 7, 0 },
        { "negative inversion", [] (AppState& s) { s.setChordInversion (1, -1); }, true, -1, 0 },
        { "unchanged inversion", [] (AppState& s) { s.setChordInversion (1, 0); }, false, 0, 0 },
        { "inversion at index -1", [] (AppState& s) { s.setChordInversion (-1, 1); }, false, 0, 0 },
        { "inversion past the end", [] (AppState& s) { s.setChordInversion (3, 1); }, false, 0, 0 },
        { "octave 1", [] (AppState& s) { s.setChordOctave (1, 1); }, true, 0, 1 },
        { "octave 7 clamps to 2", [] (AppState& s) { s.setChordOctave (1, 7); }, true, 0, 2 },
        { "octave -9 clamps to -2", [] (AppState& s) { s.setChordOctave (1, -9); }, true, 0, -2 },
        { "unchanged octave", [] (AppState& s) { s.setChordOctave (1, 0); }, false, 0, 0 },
        { "octave past the end", [] (AppState& s) { s.setChordOctave (3, 1); }, false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState s;
        s.progression = { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "maj") };
        s.replaceIndex = 2;
        s.chordToneFilter = { "G" };
        // One redo entry: a real change must clear it, and a no-op must leave it.
        s.redoStack.push_back ({});
        ChangeCounter counter (s);

        c.act (s);

        EXPECT_EQ (s.progression[1].inversion, c.expectedInversion);
        EXPECT_EQ (s.progression[1].octave, c.expectedOctave);
        EXPECT_EQ (s.undoStack.size(), c.changes ? 1u : 0u);
        EXPECT_EQ (s.redoStack.empty(), c.changes);
        EXPECT_EQ (counter.deliveredChanges(), c.changes ? 1 : 0);
        EXPECT_EQ (s.replaceIndex, 2);
        EXPECT_EQ (s.chordToneFilter, juce::StringArray ("G"));
        EXPECT_TRUE (s.pendingToast.isEmpty());
    }
}

TEST_F (ProgressionEdits, ASecondIdenticalOctaveChangeTakesNoSnapshot)
{
    // 5 clamps to 2, so the second call asks for the value already stored and counts as a no-op:
    // it takes no snapshot.
    state.setChordOctave (0, 5);
    state.setChordOctave (0, 2);
    EXPECT_EQ (state.undoStack.size(), 1u);
    EXPECT_EQ (state.progression[0].octave, 2);
}

} // namespace
} // namespace sorvane
