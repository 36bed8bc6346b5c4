/*
 * Tests the document's defaults, its undo history, when it posts change messages and moves its
 * revision, its kept key detection and key changes, and note-name parsing. The UndoHistory fixture
 * takes a snapshot before every edit and counts delivered callbacks through ChangeCounter.
 * KeyChanges starts from four chords under a C major override. Most tests run a table of cases
 * under SCOPED_TRACE, so a failure names its case. Several posts made before dispatch are expected
 * to arrive as one callback.
 */
#include "core/document/AppState.h"
#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvane
{
namespace
{
using test::ChangeCounter;
using test::makeChord;
using test::roots;

TEST (AppState, StartsWithCAndAmAndTheDocumentedOptions)
{
    AppState state;

    ASSERT_EQ (state.progression.size(), 2u);
    EXPECT_EQ (state.progression[0].root, "C");
    EXPECT_EQ (state.progression[0].quality, "maj");
    EXPECT_EQ (state.progression[0].display, "C");
    EXPECT_EQ (state.progression[1].root, "A");
    EXPECT_EQ (state.progression[1].quality, "min");
    EXPECT_EQ (state.progression[1].display, "Am");
    EXPECT_NE (state.progression[0].id, state.progression[1].id);
    EXPECT_FLOAT_EQ (state.progression[0].duration, 4.0f);

    EXPECT_FALSE (state.keyOverride.has_value());
    EXPECT_TRUE (state.keyChanges.empty());
    EXPECT_EQ (state.filter, "diatonic");
    EXPECT_EQ (state.viewMode, "type");
    EXPECT_EQ (state.triggerRootNote, "C3");
    EXPECT_EQ (state.chordVelocity, 100);
    EXPECT_EQ (state.melodyVelocity, 100);
    EXPECT_EQ (state.dupBassOct, 1);
    EXPECT_EQ (state.heldBassPitchClass, -1);
    EXPECT_EQ (state.meterNum, 0);
    EXPECT_EQ (state.meterDen, 0);
    EXPECT_TRUE (state.activeId.isEmpty());
    EXPECT_TRUE (state.pendingToast.isEmpty());
    EXPECT_TRUE (state.chordToneFilter.isEmpty());
    EXPECT_FALSE (state.playingIndex.has_value());
    EXPECT_FALSE (state.replaceIndex.has_value());
    EXPECT_TRUE (state.heldPitchClasses.empty());
    EXPECT_TRUE (state.undoStack.empty());
    EXPECT_TRUE (state.redoStack.empty());

    EXPECT_TRUE (state.midiListenEnabled);
    EXPECT_TRUE (state.autoChordToneFilter);
    EXPECT_TRUE (state.autoTrimImportSilence);
    for (bool option : { state.openVoicingEnabled, state.equalVoices, state.dupBass, state.voiceLeading,
                         state.includeMelodyOnExport, state.splitVoiceTracksOnExport, state.keyboardTriggerEnabled })
        EXPECT_FALSE (option);

    // A std::function converts to false only when empty, so this holds only if all seven hooks are
    // unset.
    EXPECT_FALSE (state.getTempoHook || state.setTempoHook || state.getPatternHook || state.setPatternHook
                  || state.getMelodyHook || state.setMelodyHook || state.onSavedLoaded);
}

//==============================================================================
class UndoHistory : public ::testing::Test
{
protected:
    /** Replaces the progression by one chord of the given root, recording undo first. */
    void edit (const juce::String& root)
    {
        // The snapshot is taken before the write, so undo returns to the progression as it was
        // before this edit.
        state.pushUndoSnapshot();
        state.progression = { makeChord (root, "maj") };
    }

    AppState state;
    // Declared after state, so the document exists when the counter is built from it.
    ChangeCounter changes { state };
};

TEST_F (UndoHistory, KeepsTheTenNewestSnapshots)
{
    // Eleven edits against a limit of ten: they snapshot (C, Am), D, E … G#, eleven states, and
    // only the first falls off.
    const juce::StringArray edits { "D", "E", "F", "G", "A", "B", "C#", "D#", "F#", "G#", "A#" };
    for (const auto& root : edits)
        edit (root);

    ASSERT_EQ (state.undoStack.size(), 10u);
    // The first snapshot (C, Am) is gone; the oldest left holds the state before the second edit.
    EXPECT_EQ (roots (state.undoStack.front().progression), juce::StringArray ("D"));
    EXPECT_EQ (roots (state.undoStack.back().progression), juce::StringArray ("G#"));
    // Neither pushUndoSnapshot nor a direct write to the progression posts a change.
    EXPECT_EQ (changes.deliveredChanges(), 0) << "a snapshot posts nothing";
}

TEST_F (UndoHistory, UndoAndRedoMoveWholeStatesBetweenTheStacks)
{
    const auto anchor = state.progression[0].id.toString();
    // The first snapshot holds C, Am with no key change; edit ("D") then snapshots C, Am with the
    // change. So the first undo keeps the change and the second drops it.
    state.pushUndoSnapshot();
    state.keyChanges.push_back ({ anchor, KeyInfo { "G", "major", 0.5 } });
    edit ("D");

    // All written after the last snapshot; what undo does to each shows which ones belong to the
    // history.
    state.keyOverride = KeyInfo { "E", "minor", 1.0 };
    state.meterNum = 3;
    state.meterDen = 4;
    state.replaceIndex = 0;
    state.chordToneFilter = { "C" };
    state.pendingToast = "unchanged";

    state.undo();
    EXPECT_EQ (roots (state.progression), juce::StringArray ("C", "A"));
    ASSERT_EQ (state.keyChanges.size(), 1u);
    EXPECT_EQ (state.keyChanges[0].afterChordId, anchor);
    EXPECT_EQ (state.undoStack.size(), 1u);
    EXPECT_EQ (state.redoStack.size(), 1u);
    // Undo clears the chord being replaced and the tone filter along with restoring.
    EXPECT_FALSE (state.replaceIndex.has_value());
    EXPECT_TRUE (state.chordToneFilter.isEmpty());
    EXPECT_EQ (changes.deliveredChanges(), 1);

    // Neither the override, the meter nor the toast belongs to the history.
    EXPECT_EQ (state.keyOverride->root, "E");
    EXPECT_EQ (state.meterNum, 3);
    EXPECT_EQ (state.pendingToast, "unchanged");

    state.undo();
    EXPECT_TRUE (state.keyChanges.empty());
    // Both snapshots now wait on the redo stack and the undo stack is empty.
    EXPECT_EQ (state.redoStack.size(), 2u);

    state.redo();
    state.redo();
    // Two redos return to D together with its key change.
    EXPECT_EQ (roots (state.progression), juce::StringArray ("D"));
    EXPECT_EQ (state.keyChanges.size(), 1u);
    EXPECT_EQ (state.undoStack.size(), 2u);
    EXPECT_TRUE (state.redoStack.empty());
    EXPECT_EQ (changes.deliveredChanges(), 1) << "posts coalesce into one callback";
}

TEST_F (UndoHistory, AnEditThatSetsTheKeyTakesItBackAndForthWithTheChords)
{
    // Renders a key as, for example, "D major 1", or as "auto" when none is set, so optional keys
    // and their confidence compare as one string.
    const auto keyText = [] (const std::optional<KeyInfo>& key)
    {
        return key.has_value() ? key->displayName() + " " + juce::String (key->confidence) : juce::String ("auto");
    };

    struct Case
    {
        const char* label;
        std::optional<KeyInfo> before;
    };
    const Case cases[] = {
        { "detected key", std::nullopt },
        { "explicit key", KeyInfo { "A", "minor", 0.25 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from an empty history and a single C chord.
        state.undoStack.clear();
        state.keyOverride = c.before;
        state.progression = { makeChord ("C", "maj") };

        edit ("D");
        // The key is tied to the edit just made (to D), so undoing that edit also undoes the key.
        state.setKeyOverrideWithLastEdit (KeyInfo { "D", "major", 1.0 });
        // A plain edit after it keeps the key when undone.
        edit ("E");
        state.undo();
        // Undoing E keeps D major, because that edit did not touch the key.
        EXPECT_EQ (keyText (state.keyOverride), "D major 1");

        state.undo();
        EXPECT_EQ (roots (state.progression), juce::StringArray ("C"));
        // Undoing D brings back whatever key came before it, detected or explicit.
        EXPECT_EQ (keyText (state.keyOverride), keyText (c.before));

        state.redo();
        EXPECT_EQ (roots (state.progression), juce::StringArray ("D"));
        EXPECT_EQ (keyText (state.keyOverride), "D major 1");

        // A key set on its own between an undo and a redo is not lost: the
        // next undo returns to it.
        state.undo();
        state.setKeyOverride (KeyInfo { "G", "major", 1.0 });
        state.redo();
        EXPECT_EQ (keyText (state.keyOverride), "D major 1");
        state.undo();
        EXPECT_EQ (keyText (state.keyOverride), "G major 1");
    }
}

TEST_F (UndoHistory, UndoOrRedoWithNothingToRestoreDoesNothing)
{
    // The stacks are empty, so undo and redo return without touching replaceIndex, which undo
    // otherwise clears.
    state.replaceIndex = 1;
    state.undo();
    state.redo();

    EXPECT_EQ (roots (state.progression), juce::StringArray ("C", "A"));
    EXPECT_EQ (state.replaceIndex, 1);
    EXPECT_EQ (changes.deliveredChanges(), 0);
}

TEST_F (UndoHistory, ANewEditEmptiesTheRedoList)
{
    edit ("D");
    edit ("E");
    state.undo();
    ASSERT_EQ (state.redoStack.size(), 1u);

    // After the undo one redo waits; this edit empties the list, so the redo below changes nothing
    // and F stays.
    edit ("F");
    EXPECT_TRUE (state.redoStack.empty());
    state.redo();
    EXPECT_EQ (roots (state.progression), juce::StringArray ("F"));
}

//==============================================================================
TEST (AppStateNotification, PostsOnlyWhenSomethingChanged)
{
    struct Case
    {
        const char* label;
        // prepare runs before the counter is attached, so its writes are never counted.
        std::function<void (AppState&)> prepare, act;
        int expectedCallbacks;
    };

    const auto nothing = [] (AppState&) {};
    // setFilter compares case-sensitively, setHeldPitchClasses compares in order, and
    // setKeyOverride posts even when clearing a key that was never set.
    const Case cases[] = {
        { "setFilter with the current value", nothing, [] (AppState& s) { s.setFilter ("diatonic"); }, 0 },
        { "setFilter with a new value", nothing, [] (AppState& s) { s.setFilter ("modal"); }, 1 },
        { "setFilter differing in case only", nothing, [] (AppState& s) { s.setFilter ("Diatonic"); }, 1 },
        { "setReplaceIndex both empty", nothing, [] (AppState& s) { s.setReplaceIndex (std::nullopt); }, 0 },
        { "setReplaceIndex with the same index", [] (AppState& s) { s.replaceIndex = 1; },
          [] (AppState& s) { s.setReplaceIndex (1); }, 0 },
        { "setReplaceIndex with another index", [] (AppState& s) { s.replaceIndex = 1; },
          [] (AppState& s) { s.setReplaceIndex (0); }, 1 },
        { "setReplaceIndex clearing", [] (AppState& s) { s.replaceIndex = 1; },
          [] (AppState& s) { s.setReplaceIndex (std::nullopt); }, 1 },
        { "setHeldPitchClasses with equal contents", [] (AppState& s) { s.heldPitchClasses = { 0, 4, 7 }; },
          [] (AppState& s) { s.setHeldPitchClasses ({ 0, 4, 7 }); }, 0 },
        { "setHeldPitchClasses in another order", [] (AppState& s) { s.heldPitchClasses = { 0, 4, 7 }; },
          [] (AppState& s) { s.setHeldPitchClasses ({ 0, 7, 4 }); }, 1 },
        { "setKeyOverride clearing while none is set", nothing,
          [] (AppState& s) { s.setKeyOverride (std::nullopt); }, 1 },
        { "setKeyOverride with a key", nothing,
          [] (AppState& s) { s.setKeyOverride (KeyInfo { "D", "minor", 0.3 }); }, 1 },
        { "pushUndoSnapshot", nothing, [] (AppState& s) { s.pushUndoSnapshot(); }, 0 },
        { "a burst of five changes", nothing,
          [] (AppState& s) {
              // Five posts made before dispatch reach a listener as one callback.
              s.setFilter ("modal");
              s.setFilter ("chromatic");
              s.setKeyOverride (std::nullopt);
              s.setReplaceIndex (0);
              s.setHeldPitchClasses ({ 2 });
          },
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState state;
        c.prepare (state);
        ChangeCounter changes (state);
        c.act (state);
        EXPECT_EQ (changes.deliveredChanges(), c.expectedCallbacks);
    }
}

TEST (AppStateNotification, ListenersSeeTheFinalStateOfABurst)
{
    AppState state;
    juce::StringArray seen;

    // The recorder reads the filter when it is called, not when the change was posted.
    struct Recorder : juce::ChangeListener
    {
        AppState& s;
        juce::StringArray& seen;
        Recorder (AppState& st, juce::StringArray& out) : s (st), seen (out) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { seen.add (s.filter); }
    } recorder (state, seen);

    state.addChangeListener (&recorder);
    state.setFilter ("modal");
    state.setFilter ("polychord");
    // ChangeBroadcaster delivers the pending callback now, on this thread.
    state.dispatchPendingMessages();
    state.removeChangeListener (&recorder);

    // Only "polychord": the two posts merged, and the listener saw the state after both.
    EXPECT_EQ (seen, juce::StringArray ("polychord"));
}

TEST (AppStateSettings, ReplaceIndexChangeEmptiesTheChordToneFilterOnlyWhenItChanges)
{
    AppState state;
    state.replaceIndex = 1;
    state.chordToneFilter = { "E" };

    // Setting the same index leaves the filter alone; only a different index empties it.
    state.setReplaceIndex (1);
    EXPECT_EQ (state.chordToneFilter, juce::StringArray ("E"));

    state.setReplaceIndex (0);
    EXPECT_EQ (state.replaceIndex, 0);
    EXPECT_TRUE (state.chordToneFilter.isEmpty());
}

TEST (AppStateSettings, SetKeyOverrideTakesEveryFieldAndNoSnapshot)
{
    AppState state;
    state.setKeyOverride (KeyInfo { "Bb", "minor", 0.25 });

    ASSERT_TRUE (state.keyOverride.has_value());
    EXPECT_EQ (state.keyOverride->root, "Bb");
    EXPECT_EQ (state.keyOverride->mode, "minor");
    EXPECT_DOUBLE_EQ (state.keyOverride->confidence, 0.25);
    EXPECT_TRUE (state.undoStack.empty());

    state.setKeyOverride (std::nullopt);
    EXPECT_FALSE (state.keyOverride.has_value());
}

TEST (AppStateNotification, EveryPostButOneOfHeldNotesAloneCountsARevision)
{
    struct Case
    {
        const char* label;
        std::function<void (AppState&)> act;
        bool counts;
    };
    // Any post counts, even after a direct write, except one carrying nothing but held notes.
    // Calls that change nothing post nothing, so they count nothing either.
    const Case cases[] = {
        { "an edit", [] (AppState& s) { s.addChord (makeChord ("F", "maj")); }, true },
        { "undo", [] (AppState& s) { s.undo(); }, true },
        { "a setting", [] (AppState& s) { s.setFilter ("modal"); }, true },
        { "a member written and posted", [] (AppState& s) { s.meterNum = 3; s.sendChangeMessage(); }, true },
        { "held notes", [] (AppState& s) { s.setHeldPitchClasses ({ 0, 4, 7 }); }, false },
        { "the same held notes", [] (AppState& s) { s.setHeldPitchClasses ({ 0, 4, 7 }); }, false },
        { "a setting left as it was", [] (AppState& s) { s.setFilter (s.filter); }, false },
        { "held notes and an edit", [] (AppState& s) { s.setHeldPitchClasses ({ 2 }); s.addChord (makeChord ("G", "maj")); }, true },
    };

    // One document runs through every case, so "undo" restores the chord "an edit" added.
    AppState state;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto before = state.getRevision();
        c.act (state);
        EXPECT_EQ (state.getRevision() != before, c.counts);
        // Delivering between cases keeps one case's pending post from merging into the next.
        state.dispatchPendingMessages();
    }
}

TEST (AppStateKey, TheKeptDetectionFollowsEveryRootAndQuality)
{
    AppState state;
    state.progression = { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "maj"), makeChord ("C", "maj") };

    // Each writes the document directly, as panels do before they post: the
    // detection must not wait for the change message.
    struct Case
    {
        const char* label;
        std::function<void (AppState&)> change;
    };
    const Case cases[] = {
        { "nothing", [] (AppState&) {} },
        { "a root", [] (AppState& s) { s.progression[0].root = "A"; } },
        { "a quality", [] (AppState& s) { s.progression[0].quality = "min"; } },
        { "a chord added", [] (AppState& s) { s.progression.push_back (makeChord ("E", "maj")); } },
        { "a chord made a rest", [] (AppState& s) { s.progression[1].root = {}; } },
        { "a chord removed", [] (AppState& s) { s.progression.erase (s.progression.begin()); } },
        { "a voicing only", [] (AppState& s) { s.progression[0].voicing = { 45, 52, 57 }; } },
        { "every chord", [] (AppState& s) { s.progression = { makeChord ("D", "min"), makeChord ("A", "maj") }; } },
        { "no chord", [] (AppState& s) { s.progression.clear(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.change (state);
        // Compared with a fresh detection after each cumulative change, so the kept value must
        // follow direct writes without any message.
        const auto expected = MusicTheory::detectKey (state.progression);
        const auto kept = state.detectedKey();
        EXPECT_EQ (kept.displayName(), expected.displayName());
        EXPECT_DOUBLE_EQ (kept.confidence, expected.confidence);
    }
}

//==============================================================================
class KeyChanges : public ::testing::Test
{
protected:
    KeyChanges()
    {
        state.progression = { makeChord ("C", "maj"), makeChord ("F", "maj"), makeChord ("G", "maj"), makeChord ("C", "maj") };
        // The override is the key in force before any change applies.
        state.keyOverride = KeyInfo { "C", "major", 1.0 };
    }

    juce::String idOf (int index) const { return state.progression[(size_t) index].id.toString(); }

    AppState state;
};

TEST_F (KeyChanges, ApplyFromTheChordAfterTheirAnchor)
{
    // The first change on chord 2 is the one that counts, and the change with a fresh id matches
    // no chord.
    state.keyChanges = {
        { idOf (0), KeyInfo { "G", "major", 0.7 } },
        { idOf (2), KeyInfo { "E", "minor", 0.4 } },
        { idOf (2), KeyInfo { "F", "major", 0.9 } }, // a second change on the same chord never wins
        { juce::Uuid().toString(), KeyInfo { "D", "major", 1.0 } }, // names no chord
    };

    struct Case
    {
        int index;
        const char* root;
        const char* mode;
        double confidence;
    };
    // -5 and -1 come before every chord and keep C major. 0 and 1 take G, because a change applies
    // from its own anchor. 2 onward takes E minor, and 99, past the end, still takes the last
    // change.
    const Case cases[] = {
        { -5, "C", "major", 1.0 }, { -1, "C", "major", 1.0 }, { 0, "G", "major", 0.7 }, { 1, "G", "major", 0.7 },
        { 2, "E", "minor", 0.4 },  { 3, "E", "minor", 0.4 },  { 99, "E", "minor", 0.4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto key = state.effectiveKeyAfterIndex (c.index);
        EXPECT_EQ (key.root, c.root);
        EXPECT_EQ (key.mode, c.mode);
        EXPECT_DOUBLE_EQ (key.confidence, c.confidence);
    }
}

TEST_F (KeyChanges, StartFromTheDetectedKeyWithoutAnOverride)
{
    state.keyOverride.reset();
    state.progression = { makeChord ("A", "min"), makeChord ("D", "min"), makeChord ("E", "maj") };
    // idOf reads the new progression, so the change anchors on D minor.
    state.keyChanges = { { idOf (1), KeyInfo { "F", "major", 1.0 } } };

    // Without an override the starting key is detectKey of the whole progression.
    const auto detected = MusicTheory::detectKey (state.progression);
    EXPECT_EQ (state.effectiveKeyAfterIndex (-1).displayName(), detected.displayName());
    EXPECT_EQ (state.effectiveKeyAfterIndex (0).displayName(), detected.displayName());
    EXPECT_EQ (state.effectiveKeyAfterIndex (1).displayName(), "F major");
}

TEST_F (KeyChanges, AChangeOnADeletedChordHasNoEffect)
{
    state.keyChanges = { { idOf (1), KeyInfo { "A", "minor", 1.0 } } };
    // The anchor chord is erased, so its change matches no chord and every index keeps C major.
    state.progression.erase (state.progression.begin() + 1);

    for (int i = -1; i < (int) state.progression.size(); ++i)
        EXPECT_EQ (state.effectiveKeyAfterIndex (i).displayName(), "C major") << i;
}

//==============================================================================
TEST (ParseNoteToMidi, ReadsLetterAccidentalAndOctave)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // With C3 = 60 each octave is 12 steps, so C-2 = 0 and G8 = 7 + 10 × 12 = 127. B#8 and G#8
    // (128) and Cb-2 (-1) fall outside and give -1. Surrounding white space is ignored and a
    // missing octave gives -1. The letter may be either case, but only a lower-case b is a flat.
    const Case cases[] = {
        { "C3", 60 },   { "  C3\t", 60 }, { "C-2", 0 },    { "G8", 127 },  { "c#3", 61 },   { "Db3", 61 },
        { "Bb3", 70 },  { "a4", 81 },     { "C-", 24 },    { "C3-4", 60 }, { "C--3", 24 },  { "C003", 60 },
        { "", -1 },     { "   ", -1 },    { "C", -1 },     { "H3", -1 },   { "B#8", -1 },   { "Cb-2", -1 },
        { "DB3", -1 },  { "C3.5", -1 },   { "C#", -1 },    { "Db", -1 },   { "C 3", -1 },   { "C+3", -1 },
        { "Cx3", -1 },  { "G#8", -1 },
        // Huge octaves stay out of range instead of wrapping back into it.
        { "C4294967298", -1 }, { "C-4294967294", -1 }, { "C99999999999999999999", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // parseNoteToMidi is static and needs no document.
        EXPECT_EQ (AppState::parseNoteToMidi (c.text), c.expected);
    }
}

} // namespace
} // namespace sorvane
