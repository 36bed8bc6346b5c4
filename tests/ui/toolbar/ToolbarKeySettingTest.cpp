/*
 * Tests how the toolbar sets the key. The first tests call transpositionInterval, transposeVoicing
 * and transposeProgression directly on a bare AppState and check roots, spellings, numerals, key
 * changes, voicings and the undo stacks. The later tests go through a ToolbarHarness:
 * chooseStartingKey and the key chip either set the key at once or raise a dialog overlay, which
 * the test answers by dismissing it with a button index. The chip is checked after h.deliver().
 * Each test must leave no overlay alive, which TearDown enforces.
 */
#include "ui/toolbar/ToolbarKeySetting.h"

#include "ui/controls/KeyChangePopup.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/toolbar/ToolbarTestSupport.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::chordOf;
using test::keyOf;

class ToolbarKeySettingTest : public ::testing::Test
{
protected:
    // Forces the light theme so every test starts from the same Theme setting, whatever the
    // previous test left.
    void SetUp() override { Theme::darkMode = false; }
    void TearDown() override
    {
        // Dismissing with -1 is the same answer the "dismissed" case checks: it neither sets the
        // key nor transposes, so leftover dialogs cannot change state here.
        for (auto* overlay : liveOverlays())
            overlay->dismiss (-1);
        // Gives queued work 20 ms to run so dismissed overlays are gone before the emptiness
        // check.
        test::runMessageLoopFor (20);
        EXPECT_TRUE (liveOverlays().isEmpty());
        // Clears the static modifier state so a modifier set during one test cannot reach the
        // next.
        juce::ModifierKeys::currentModifiers = {};
    }

    // Takes the chord by value and returns the copy with a stored numeral, so chordOf results can
    // be marked as I, vi and so on inline.
    static Chord withNumeral (Chord c, const char* numeral)
    {
        c.numeral = numeral;
        return c;
    }

    // Only the key chip test uses it, to click the chip.
    test::FakeMouse mouse;
};

//== The interval and the voicings =============================================

TEST_F (ToolbarKeySettingTest, TheIntervalTakesTheShortWayWithATritoneGoingUp)
{
    // The expected intervals take the shorter signed way: C to G is -5 rather than +7. A tritone
    // always goes up (C to F# and E to Bb are +6). Enharmonic roots such as Db and C# give 0.
    struct Case { const char* from; const char* to; int semitones; };
    const Case cases[] = {
        { "C", "G", -5 }, { "C", "F#", 6 }, { "C", "Gb", 6 }, { "C", "Eb", 3 }, { "C", "A", -3 }, { "C", "F", 5 },
        { "G", "C", 5 },  { "C", "C", 0 },  { "B", "C", 1 },   { "C", "B", -1 }, { "E", "Bb", 6 }, { "Db", "C#", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " to " + c.to);
        EXPECT_EQ (transpositionInterval (c.from, c.to), c.semitones);
    }
}

TEST_F (ToolbarKeySettingTest, VoicingsMoveWithTheChordAndStayInsideTheMidiRangeByOctaves)
{
    // Out-of-range voicings move by whole octaves. For 120,124,127 up 6, the result 126,130,133
    // passes 127, so every note drops 12 to 114,118,121. For 0,4,7 down 5, the result -5,-1,2 is
    // below 0, so every note rises 12 to 7,11,14.
    struct Case { const char* label; std::vector<int> voicing; int semitones; std::vector<int> expected; };
    const Case cases[] = {
        { "middle", { 60, 64, 67 }, 3, { 63, 67, 70 } },
        { "none stays none", {}, 6, {} },
        { "over the top: an octave down", { 120, 124, 127 }, 6, { 114, 118, 121 } },
        { "under the bottom: an octave up", { 0, 4, 7 }, -5, { 7, 11, 14 } },
        { "just fits", { 121, 125 }, 2, { 123, 127 } },
        { "wider than the range folds note by note", { -3, 127 }, 0, { 9, 127 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (transposeVoicing (c.voicing, c.semitones), c.expected);
    }
}

//== Transposition =============================================================

TEST_F (ToolbarKeySettingTest, TransposesRootsBassesAndNamesSpelledForTheNewKey)
{
    struct Case
    {
        const char* label;
        KeyInfo to;
        // For the slash chord the expected string holds root and bass, e.g. "D/F#" after a move to
        // G.
        const char* roots;    // of C, Am, G/B, in order, with the bass after "/"
        const char* displays;
    };
    const Case cases[] = {
        { "C to G major (down a fourth)", keyOf ("G", "major"), "G E D/F#", "G Em D/F#" },
        { "C to F# major (sharps)", keyOf ("F#", "major"), "F# D# C#/F", "F# D#m C#/F" },
        { "C to Eb major (flats)", keyOf ("Eb", "major"), "Eb C Bb/D", "Eb Cm Bb/D" },
        { "C to A minor (down a minor third)", keyOf ("A", "minor"), "A F# E/G#", "A F#m E/G#" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState state;
        // The progression is C marked I, Am marked vi, and G/B with no numeral, so each case
        // covers a plain, a minor and a slash chord.
        auto slash = chordOf ("G", qual::maj);
        slash.bass = "B";
        slash.display = "G/B";
        state.progression = { withNumeral (chordOf ("C", qual::maj), "I"), withNumeral (chordOf ("A", qual::min), "vi"), slash };
        state.progression[1].melodyNote = "E";
        // IDs are captured so the loop below can check that transposition edits chords in place
        // rather than replacing them.
        const auto ids = std::vector<juce::Uuid> { state.progression[0].id, state.progression[1].id, state.progression[2].id };

        transposeProgression (state, c.to);

        juce::StringArray roots, displays;
        for (const auto& chord : state.progression)
        {
            // Joins root and bass with "/" only when a bass is set, matching the format of the
            // expected roots strings.
            roots.add (chord.root + (chord.bass.isNotEmpty() ? "/" + chord.bass : juce::String()));
            displays.add (chord.display);
        }
        // The sharp table has no E#: F# major's leading tone is written F.
        EXPECT_EQ (roots.joinIntoString (" "), c.roots);
        EXPECT_EQ (displays.joinIntoString (" "), c.displays);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ (state.progression[i].id, ids[i]);
        // Numerals are recomputed against the target key, not copied, so they must match
        // numeralFor on the transposed chord.
        EXPECT_EQ (state.progression[0].numeral, MusicTheory::numeralFor (state.progression[0], c.to).numeral);
        EXPECT_EQ (state.progression[1].numeral, MusicTheory::numeralFor (state.progression[1], c.to).numeral);
        EXPECT_TRUE (state.progression[2].numeral.isEmpty()); // an empty numeral stays empty
        EXPECT_EQ (state.progression[1].quality, qual::min);
        ASSERT_TRUE (state.keyOverride.has_value());
        EXPECT_EQ (state.keyOverride->root, c.to.root);
        EXPECT_EQ (state.keyOverride->mode, c.to.mode);
        // A successful transposition raises no toast.
        EXPECT_TRUE (state.pendingToast.isEmpty());
    }
}

TEST_F (ToolbarKeySettingTest, TheNumeralsOfTheMajorKeyBecomeThoseOfItsNewTonic)
{
    AppState state;
    state.progression = { withNumeral (chordOf ("C", qual::maj), "I"), withNumeral (chordOf ("A", qual::min), "vi") };
    transposeProgression (state, keyOf ("G", "major"));
    EXPECT_EQ (state.progression[0].numeral, "I");
    EXPECT_EQ (state.progression[1].numeral, "vi");
    EXPECT_EQ (state.progression[0].display, "G");
    EXPECT_EQ (state.progression[1].display, "Em");
}

TEST_F (ToolbarKeySettingTest, TheSameTonicInAnotherModeOnlyRereadsTheNumerals)
{
    AppState state;
    state.progression = { withNumeral (chordOf ("C", qual::maj), "old"), withNumeral (chordOf ("F", qual::maj), "old"),
                          chordOf ("G", qual::maj) };
    // A voicing and a key change are added so the test can show that an interval of 0 leaves them
    // untouched too.
    state.progression[0].voicing = { 60, 64, 67 };
    state.keyChanges.push_back ({ state.progression[1].id.toString(), keyOf ("F", "major") });
    const auto before = state.progression;

    // C to C minor gives interval 0, so roots, displays, voicings and the F major key change stay
    // as they were, and only the numerals are read again.
    transposeProgression (state, keyOf ("C", "minor"));

    for (size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (state.progression[i].root, before[i].root);
        EXPECT_EQ (state.progression[i].display, before[i].display);
        EXPECT_EQ (state.progression[i].voicing, before[i].voicing);
    }
    EXPECT_EQ (state.progression[0].numeral, MusicTheory::numeralFor (before[0], keyOf ("C", "minor")).numeral);
    EXPECT_NE (state.progression[0].numeral, "old");
    EXPECT_NE (state.progression[1].numeral, "old");
    // The chord that had no numeral still has none afterwards.
    EXPECT_TRUE (state.progression[2].numeral.isEmpty());
    EXPECT_EQ (state.keyChanges[0].key.root, "F");
    EXPECT_EQ (state.keyOverride->mode, "minor");
}

TEST_F (ToolbarKeySettingTest, StoredNumeralsReadInTheKeyInForceAtTheirChord)
{
    // C, Am7, F in C major with a change to G major after the C; into D
    // major the change becomes A major, and the cards show Bm7 as ii7 there.
    struct Case
    {
        const char* label;
        KeyInfo to;
        std::vector<juce::String> expected;
    };
    const Case cases[] = {
        { "into D major", keyOf ("D", "major"), { "I", "ii7", juce::CharPointer_UTF8 ("\xe2\x99\xadVII") } },
        { "into C minor, the same tonic", keyOf ("C", "minor"), { "I", "ii7", juce::CharPointer_UTF8 ("\xe2\x99\xadVII") } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState state;
        state.keyOverride = keyOf ("C", "major");
        state.progression = { withNumeral (chordOf ("C", qual::maj), "I"), withNumeral (chordOf ("A", qual::min7), "vi7"),
                              withNumeral (chordOf ("F", qual::maj), "IV") };
        for (auto& chord : state.progression)
            chord.type = "diatonic";
        // The key change after the first chord puts Am7 and F under G major. Into D major
        // everything moves up 2, so the change becomes A major and Am7 becomes Bm7, read as ii7
        // there. Into C minor the interval is 0 and Am7 stays ii7 in G major.
        state.keyChanges = { { state.progression[0].id.toString(), keyOf ("G", "major") } };

        transposeProgression (state, c.to);

        // keysInForce gives one key per chord index, taking later key changes into account.
        const auto keys = state.keysInForce();
        for (size_t i = 0; i < state.progression.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto& chord = state.progression[i];
            EXPECT_EQ (chord.numeral, c.expected[i]);
            EXPECT_EQ (chord.numeral, MusicTheory::numeralFor (chord, keys[i]).numeral) << "as the card shows it";
        }
    }
}

TEST_F (ToolbarKeySettingTest, KeyChangesPolychordsRestsMelodyAndVoicingsMoveAlong)
{
    AppState state;
    state.keyOverride = keyOf ("C", "major");
    auto poly = chordOf ("C", qual::maj);
    poly.upperRoot = "D";
    poly.upperQuality = qual::maj;
    poly.type = "polychord";
    Chord rest;
    rest.melodyNote = "B";
    rest.display = "";
    auto voiced = chordOf ("A", qual::min);
    voiced.voicing = { 45, 60, 64, 69 };
    voiced.inversion = 2;
    voiced.octave = -1;
    voiced.duration = 2.5f;
    voiced.tied = true;
    voiced.extensions = { "9" };
    state.progression = { poly, rest, voiced };
    // C to D is +2 throughout. The polychord's upper D becomes E. The rest's melody B becomes C#.
    // The voiced chord's notes 45,60,64,69 become 47,62,66,71. The key changes A minor and F major
    // become B minor and G major.
    state.keyChanges = { { poly.id.toString(), keyOf ("A", "minor") }, { voiced.id.toString(), keyOf ("F", "major") } };

    transposeProgression (state, keyOf ("D", "major"));

    const auto& p = state.progression;
    EXPECT_EQ (p[0].root, "D");
    EXPECT_EQ (p[0].upperRoot, "E");
    // A polychord's display puts the upper chord first, joined to the lower one by " | ".
    EXPECT_EQ (p[0].display, MusicTheory::formatChord ("E", qual::maj, {}) + " | " + MusicTheory::formatChord ("D", qual::maj, {}));

    EXPECT_TRUE (p[1].isRest());
    EXPECT_EQ (p[1].melodyNote, "C#");
    // A rest keeps an empty display after its melody note moves.
    EXPECT_TRUE (p[1].display.isEmpty());

    EXPECT_EQ (p[2].root, "B");
    EXPECT_EQ (p[2].display, MusicTheory::formatChord ("B", qual::min, { "9" }));
    EXPECT_EQ (p[2].voicing, (std::vector<int> { 47, 62, 66, 71 }));
    // Inversion, octave, duration, tie and extensions are carried over unchanged; only the pitches
    // move.
    EXPECT_EQ (p[2].inversion, 2);
    EXPECT_EQ (p[2].octave, -1);
    EXPECT_FLOAT_EQ (p[2].duration, 2.5f);
    EXPECT_TRUE (p[2].tied);

    ASSERT_EQ (state.keyChanges.size(), 2u);
    EXPECT_EQ (state.keyChanges[0].key.displayName(), "B minor");
    EXPECT_EQ (state.keyChanges[1].key.displayName(), "G major");
    // The key change still points at the same chord ID.
    EXPECT_EQ (state.keyChanges[0].afterChordId, poly.id.toString());
}

TEST_F (ToolbarKeySettingTest, EachKeyChangeIsSpelledForItsOwnKey)
{
    struct Case { const char* label; KeyInfo to; KeyInfo change; const char* expected; };
    // Each key change is spelled for its own key, not the target key's. From C, F major is +5, so
    // C# minor becomes F# minor even though F major uses flats. D major is +2, so Ab becomes Bb,
    // and F# would land on G#, which is written Ab.
    const Case cases[] = {
        { "C# minor into F major: a sharp key in a flat one", keyOf ("F", "major"), keyOf ("C#", "minor"), "F# minor" },
        { "Eb major into F major", keyOf ("F", "major"), keyOf ("Eb", "major"), "Ab major" },
        { "Ab major into D major: Bb, not A#", keyOf ("D", "major"), keyOf ("Ab", "major"), "Bb major" },
        { "Db major into D major: Eb, not D#", keyOf ("D", "major"), keyOf ("Db", "major"), "Eb major" },
        { "F# major into D major: G# major is no key, Ab is", keyOf ("D", "major"), keyOf ("F#", "major"), "Ab major" },
        { "B major into D major: C#, seven sharps", keyOf ("D", "major"), keyOf ("B", "major"), "C# major" },
        { "G# minor into D major: A# minor, seven sharps", keyOf ("D", "major"), keyOf ("G#", "minor"), "A# minor" },
        { "E minor into F# major", keyOf ("F#", "major"), keyOf ("E", "minor"), "A# minor" },
        { "Bb minor into Eb major", keyOf ("Eb", "major"), keyOf ("Bb", "minor"), "C# minor" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AppState state;
        state.keyOverride = keyOf ("C", "major");
        state.progression = { chordOf ("C", qual::maj) };
        state.keyChanges = { { state.progression[0].id.toString(), c.change } };

        transposeProgression (state, c.to);
        EXPECT_EQ (state.keyChanges[0].key.displayName(), c.expected);
        // Only the root is respelled; the change's confidence is copied across unchanged.
        EXPECT_EQ (state.keyChanges[0].key.confidence, c.change.confidence);
    }
}

TEST_F (ToolbarKeySettingTest, TransposingTakesOneUndoSnapshotThatUndoRestores)
{
    AppState state;
    state.progression = { chordOf ("C", qual::maj), chordOf ("G", qual::maj) };
    state.keyChanges = { { state.progression[0].id.toString(), keyOf ("A", "minor") } };
    // addChord takes one undo snapshot, which the assertion below counts.
    state.addChord (chordOf ("F", qual::maj));
    const auto before = state.progression;
    ASSERT_EQ (state.undoStack.size(), 1u);
    // A placeholder redo entry shows that transposing clears the redo stack.
    state.redoStack.push_back ({});

    transposeProgression (state, keyOf ("D", "major"));
    EXPECT_EQ (state.undoStack.size(), 2u);
    EXPECT_TRUE (state.redoStack.empty());
    // The F added through addChord moves up 2 to G.
    EXPECT_EQ (state.progression[2].root, "G");

    // One undo restores roots, the A minor key change and the absence of an override, all from the
    // single snapshot.
    state.undo();
    ASSERT_EQ (state.progression.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (state.progression[i].root, before[i].root);
    EXPECT_EQ (state.keyChanges[0].key.root, "A");
    EXPECT_FALSE (state.keyOverride.has_value()) << "the key was detected before, and is again";

    state.redo();
    EXPECT_EQ (state.progression[2].root, "G");
    EXPECT_EQ (state.keyOverride->displayName(), "D major");

    // An empty progression only takes the key: nothing to undo.
    AppState empty;
    // The progression is cleared explicitly so nothing is transposed and no snapshot is taken.
    empty.progression.clear();
    transposeProgression (empty, keyOf ("E", "minor"));
    EXPECT_TRUE (empty.undoStack.empty());
    EXPECT_EQ (empty.keyOverride->displayName(), "E minor");
}

//== Choosing a key ============================================================

TEST_F (ToolbarKeySettingTest, TheKeyInForceOrAnyKeyOfAnEmptyProgressionIsSetWithoutAQuestion)
{
    // The harness progression is C and Am, so C major is the detected key.
    test::ToolbarHarness h (Deliverable::plugin); // C and Am: C major detected
    auto& s = h.state();
    const auto before = s.progression;

    // Choosing the key already in force raises no dialog; it only sets the override, and the chip
    // then drops its "(auto)" suffix.
    chooseStartingKey (s, keyOf ("C", "major"), *h.toolbar);
    EXPECT_TRUE (liveOverlays().isEmpty());
    ASSERT_TRUE (s.keyOverride.has_value());
    h.deliver();
    EXPECT_EQ (h.toolbar->keyChip.suffix, "");
    EXPECT_EQ (s.progression[0].root, "C");

    s.progression.clear();
    // With no chords there is nothing to transpose, so any key is set at once.
    chooseStartingKey (s, keyOf ("Ab", "minor"), *h.toolbar);
    EXPECT_TRUE (liveOverlays().isEmpty());
    EXPECT_EQ (s.keyOverride->displayName(), "Ab minor");
}

TEST_F (ToolbarKeySettingTest, AnotherKeyAsksWhetherToSetItOrTranspose)
{
    struct Case { const char* label; int answer; const char* root; bool overridden; };
    // The answers are the dismiss codes: 2 sets the key only, 1 transposes C to E, and 0 or -1
    // change nothing.
    const Case cases[] = {
        { "Set Key", 2, "C", true },
        { "Transpose", 1, "E", true },
        { "Cancel", 0, "C", false },
        { "dismissed", -1, "C", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        test::ToolbarHarness h (Deliverable::plugin);
        auto& s = h.state();
        chooseStartingKey (s, keyOf ("E", "major"), *h.toolbar); // C major is in force

        ASSERT_EQ (liveOverlays().size(), 1);
        auto* dialog = liveOverlays().getFirst();
        EXPECT_EQ (dialog->getParentComponent(), &h.window);
        // The dialog has a button at index 2 but none at index 3.
        EXPECT_NE (dialog->getButton (2), nullptr);
        EXPECT_EQ (dialog->getButton (3), nullptr);
        EXPECT_FALSE (s.keyOverride.has_value()); // nothing until answered

        dialog->dismiss (c.answer);
        EXPECT_EQ (s.progression[0].root, c.root);
        EXPECT_EQ (s.keyOverride.has_value(), c.overridden);
        if (c.overridden)
        {
            EXPECT_EQ (s.keyOverride->displayName(), "E major");
        }
        // Lets the overlay finish closing before the next case builds a new harness.
        test::runMessageLoopFor (20);
    }
}

TEST_F (ToolbarKeySettingTest, AnEnharmonicSpellingCountsAsAnotherKeyAndAnAnswerAfterTheToolbarWentDoesNothing)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& s = h.state();
    // Db and C# are the same pitch, yet a different spelling of the key still raises the question.
    s.keyOverride = keyOf ("C#", "major");
    chooseStartingKey (s, keyOf ("Db", "major"), *h.toolbar);
    ASSERT_EQ (liveOverlays().size(), 1);

    auto* dialog = liveOverlays().getFirst();
    // With the toolbar deleted before the answer, answering Transpose must leave both the key and
    // the chords as they were.
    h.deleteToolbar();
    dialog->dismiss (1);
    EXPECT_EQ (s.keyOverride->root, "C#");
    EXPECT_EQ (s.progression[0].root, "C");
}

TEST_F (ToolbarKeySettingTest, TheKeyChipOpensThePickerOnTheKeyInForceWithItsChoicesWired)
{
    test::ToolbarHarness h (Deliverable::plugin);
    const test::OnDesktop onDesktop (h.window);
    auto& bar = *h.toolbar;
    auto& s = h.state();

    // Clicks the chip's centre, then waits up to 1000 ms for a KeyChangePopup to appear as the
    // content of a call-out box in the window.
    const auto openPicker = [&]() -> KeyChangePopup*
    {
        mouse.click (bar.keyChip, bar.keyChip.getLocalBounds().getCentre().toFloat());
        KeyChangePopup* popup = nullptr;
        test::runMessageLoopUntil ([&]
        {
            popup = test::callOutContentIn<KeyChangePopup> (h.window);
            return popup != nullptr;
        }, 1000);
        return popup;
    };
    const auto closePicker = [&] (KeyChangePopup& popup)
    {
        // The popup's grandparent is the CallOutBox; the SafePointer turns null once the box is
        // deleted, which the wait below detects.
        juce::Component::SafePointer<juce::Component> box (popup.getParentComponent()->getParentComponent());
        dynamic_cast<juce::CallOutBox&> (*box).dismiss();
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return box == nullptr; }));
    };

    auto* popup = openPicker();
    ASSERT_NE (popup, nullptr);
    // With no override set, the picker opens in detect mode on the detected C major.
    EXPECT_TRUE (popup->isDetectMode());
    EXPECT_EQ (popup->selectedKey().root, "C");
    EXPECT_EQ (popup->selectedKey().mode, "major");

    // Calls the selection callback directly, as a pick of A major would. Since A differs from C,
    // the question appears, and answer 1 transposes the chords.
    popup->onKeySelected (keyOf ("A", "major"));
    ASSERT_EQ (liveOverlays().size(), 1);
    liveOverlays().getFirst()->dismiss (1);
    EXPECT_EQ (s.progression[0].root, "A");
    h.deliver();
    EXPECT_EQ (bar.keyChip.value, "A major");
    EXPECT_EQ (bar.keyChip.suffix, "");
    closePicker (*popup);

    popup = openPicker();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->selectedKey().root, "A");
    // Reset removes the override, so the key goes back to detection and the chip shows "(auto)"
    // again.
    popup->onReset();
    EXPECT_FALSE (s.keyOverride.has_value());
    h.deliver();
    EXPECT_EQ (bar.keyChip.suffix, "(auto)");
    closePicker (*popup);
}

} // namespace
} // namespace sorvane
