/*
 * Tests ToolbarComponent as built by a ToolbarHarness for either deliverable. It covers refreshing
 * from the document and from processor parameters, undo and redo, the tempo and trigger text
 * fields, the toggles, and the layout that packs widgets from the right edge and folds controls
 * into the main menu when the bar is narrow. It also covers window dragging and theming. A test
 * changes the harness state, usually sends a change message, and reads the bar only after
 * h.deliver(), which is where document changes reach it. Parameter changes made through
 * test::setParameter show on the bar without a delivery.
 */
#include "ui/toolbar/ToolbarComponent.h"

#include "ui/toolbar/ToolbarTestSupport.h"

#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/OnDesktop.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::chordOf;
using test::keyOf;

class ToolbarComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::darkMode = false; }
    // Clears the global modifier state as well as the theme, so a test that ends between a press
    // and a release cannot leave a button held for the next test.
    void TearDown() override
    {
        Theme::darkMode = false;
        juce::ModifierKeys::currentModifiers = {};
    }

    // For example, a 28x30 arrow gives (14,15).
    static juce::Point<float> centreOf (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    test::FakeMouse mouse;
};

//== Refresh ===================================================================

TEST_F (ToolbarComponentTest, TheKeyChipShowsTheKeyInForceWithAutoWhileItIsDetected)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;

    // An empty progression: the key detection gives for no chords, and nothing to play.
    h.state().progression.clear();
    // A direct edit of progression needs the explicit change message before delivery. The calls
    // that follow, such as setKeyOverride and addChord, need only the delivery.
    h.state().sendChangeMessage();
    h.deliver();
    const auto none = MusicTheory::detectKey ({});
    EXPECT_EQ (bar.keyChip.value, none.root + " " + none.mode);
    // Detection over no chords gives C major. The chip shows that result with the (auto) suffix,
    // and Play is disabled because there is nothing to play.
    EXPECT_EQ (bar.keyChip.value, "C major");
    EXPECT_EQ (bar.keyChip.suffix, "(auto)");
    EXPECT_FALSE (bar.playButton.isEnabled());

    h.state().progression = { chordOf ("E", qual::min), chordOf ("B", qual::dom7), chordOf ("E", qual::min) };
    h.state().sendChangeMessage();
    h.deliver();
    const auto detected = MusicTheory::detectKey (h.state().progression);
    EXPECT_EQ (bar.keyChip.value, detected.root + " " + detected.mode);
    EXPECT_EQ (bar.keyChip.suffix, "(auto)");
    EXPECT_TRUE (bar.playButton.isEnabled());

    // An override replaces the detected key and drops the suffix. Clearing it brings back the
    // detected key for the same progression.
    h.state().setKeyOverride (keyOf ("Bb", "major"));
    h.deliver();
    EXPECT_EQ (bar.keyChip.value, "Bb major");
    EXPECT_EQ (bar.keyChip.suffix, "");

    h.state().setKeyOverride (std::nullopt);
    h.deliver();
    EXPECT_EQ (bar.keyChip.value, detected.root + " " + detected.mode);
    EXPECT_EQ (bar.keyChip.suffix, "(auto)");
}

TEST_F (ToolbarComponentTest, TheDetectedKeyFollowsChordEditsAndOnlyThem)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    h.state().progression = { chordOf ("C", qual::maj), chordOf ("G", qual::maj) };
    h.state().sendChangeMessage();
    h.deliver();
    const auto before = bar.keyChip.value;

    // A chord changed in place (same count) is noticed.
    h.state().progression[0] = chordOf ("F#", qual::min);
    h.state().progression[1] = chordOf ("C#", qual::dom7);
    h.state().sendChangeMessage();
    h.deliver();
    const auto detected = MusicTheory::detectKey (h.state().progression);
    EXPECT_EQ (bar.keyChip.value, detected.root + " " + detected.mode);
    EXPECT_NE (bar.keyChip.value, before);
    EXPECT_EQ (bar.startingKey().root, detected.root);
}

TEST_F (ToolbarComponentTest, TheMeterChipShowsFreeUnlessBothPartsArePositive)
{
    struct Case { int num, den; const char* shown; };
    // Free unless both numerator and denominator are above zero. The table covers zeros on either
    // side and a negative denominator. The caption stays METER throughout.
    const Case cases[] = {
        { 0, 0, "Free" }, { 3, 4, "3/4" }, { 0, 4, "Free" }, { 4, -1, "Free" }, { 12, 8, "12/8" }, { 5, 0, "Free" },
    };
    test::ToolbarHarness h (Deliverable::program);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.num) + "/" + juce::String (c.den));
        h.state().meterNum = c.num;
        h.state().meterDen = c.den;
        h.state().sendChangeMessage();
        h.deliver();
        EXPECT_EQ (h.toolbar->meterChip.value, c.shown);
        EXPECT_EQ (h.toolbar->meterChip.caption, "METER");
    }
}

TEST_F (ToolbarComponentTest, TheVolumeButtonIsMutedOnlyWhenNothingWouldSound)
{
    struct Case { int chordVelocity, melodyVelocity; bool melody, muted; };
    // The button is muted only when the chords are silent (velocity 0) and the melody either is
    // absent or is silent too. An empty melodyNote on the first chord counts as no melody.
    const Case cases[] = {
        { 0, 100, false, true },   // chords silent, no melody
        { 0, 0, true, true },      // melody present but silent too
        { 0, 80, true, false },    // the melody still sounds
        { 1, 0, false, false },
        { 100, 0, true, false },
    };
    test::ToolbarHarness h (Deliverable::plugin);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.chordVelocity) + " " + juce::String (c.melodyVelocity) + (c.melody ? " melody" : ""));
        h.state().chordVelocity = c.chordVelocity;
        h.state().melodyVelocity = c.melodyVelocity;
        h.state().progression[0].melodyNote = c.melody ? "E" : "";
        h.state().sendChangeMessage();
        h.deliver();
        EXPECT_EQ (h.toolbar->volumeButton.muted, c.muted);
    }
}

//== Undo and redo =============================================================

TEST_F (ToolbarComponentTest, UndoAndRedoRoundTripTheProgressionAndKeyChanges)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& s = h.state();
    auto& bar = *h.toolbar;
    // A fresh harness has nothing on either stack, so both arrows start disabled.
    EXPECT_FALSE (bar.undoButton.enabled);
    EXPECT_FALSE (bar.redoButton.enabled);

    const auto original = s.progression;
    // The key change is pushed directly, not through an undoable call, so it is already part of
    // the state that addChord's undo snapshot records. Undo must bring back the change anchored to
    // the first chord.
    s.keyChanges.push_back ({ s.progression[0].id.toString(), keyOf ("G", "major") });
    const auto originalChanges = s.keyChanges;

    s.addChord (chordOf ("F", qual::maj));
    h.deliver();
    EXPECT_TRUE (bar.undoButton.enabled);
    EXPECT_FALSE (bar.redoButton.enabled);
    const auto edited = s.progression;

    // The replace index and chord-tone filter are set after the edit. The checks after the undo
    // show that undo clears both.
    s.setReplaceIndex (0);
    s.chordToneFilter.add ("C");
    mouse.click (bar.undoButton, centreOf (bar.undoButton));
    h.deliver();
    ASSERT_EQ (s.progression.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ (s.progression[i].id, original[i].id);
    ASSERT_EQ (s.keyChanges.size(), originalChanges.size());
    EXPECT_EQ (s.keyChanges[0].afterChordId, originalChanges[0].afterChordId);
    EXPECT_FALSE (s.replaceIndex.has_value());
    EXPECT_TRUE (s.chordToneFilter.isEmpty());
    EXPECT_FALSE (bar.undoButton.enabled);
    EXPECT_TRUE (bar.redoButton.enabled);

    mouse.click (bar.redoButton, centreOf (bar.redoButton));
    h.deliver();
    ASSERT_EQ (s.progression.size(), edited.size());
    EXPECT_EQ (s.progression.back().display, "F");
    EXPECT_TRUE (bar.undoButton.enabled);
    EXPECT_FALSE (bar.redoButton.enabled);

    // After an undo, a new edit empties the redo list.
    mouse.click (bar.undoButton, centreOf (bar.undoButton));
    h.deliver();
    EXPECT_TRUE (bar.redoButton.enabled);
    s.addChord (chordOf ("D", qual::min));
    h.deliver();
    EXPECT_FALSE (bar.redoButton.enabled);
}

TEST_F (ToolbarComponentTest, TabPassesOverAGreyedArrow)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& s = h.state();
    auto& bar = *h.toolbar;
    // An arrow wants the keyboard focus only while it is enabled, so Tab skips a greyed one.
    const auto expectTabStops = [&bar] (bool undo, bool redo)
    {
        EXPECT_EQ (bar.undoButton.getWantsKeyboardFocus(), undo);
        EXPECT_EQ (bar.redoButton.getWantsKeyboardFocus(), redo);
    };

    expectTabStops (false, false);
    s.addChord (chordOf ("F", qual::maj));
    h.deliver();
    expectTabStops (true, false);
    s.undo();
    h.deliver();
    expectTabStops (false, true);
}

TEST_F (ToolbarComponentTest, ADisabledOrDraggedArrowDoesNothing)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& s = h.state();
    auto& undo = h.toolbar->undoButton;

    // Disabled: nothing to undo.
    mouse.click (undo, centreOf (undo));
    EXPECT_EQ (undo.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    s.addChord (chordOf ("F", qual::maj));
    h.deliver();
    EXPECT_EQ (undo.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    const auto centre = centreOf (undo);
    mouse.press (undo, centre);
    // The release is 8 pixels right of the press, so it counts as a drag. The progression keeps
    // the added chord (three in all) and the undo stack still holds its one entry.
    mouse.release (undo, centre + juce::Point<float> (8.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, centre);
    EXPECT_EQ (s.progression.size(), 3u);
    EXPECT_EQ (s.undoStack.size(), 1u);
}

//== Tempo and trigger fields =================================================

TEST_F (ToolbarComponentTest, LeavingTheTempoFieldClampsTheTypedTempoIntoTheParameter)
{
    struct Case { const char* typed; const char* shown; float tempo; };
    // The tempo is clamped into 40 to 240. So 300 becomes 240 and 12 becomes 40. Empty text also
    // ends at 40. The cases 120 and 40 pass through unchanged.
    const Case cases[] = {
        { "300", "240", 240.0f }, { "12", "40", 40.0f }, { "", "40", 40.0f }, { "120", "120", 120.0f }, { "40", "40", 40.0f },
    };
    test::ToolbarHarness h (Deliverable::plugin);
    auto& field = h.toolbar->bpmChip.editor;
    // The parameter's default shows before any delivery.
    EXPECT_EQ (field.getText(), "96"); // the parameter's default, shown at once

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        field.setText (c.typed, false);
        // onFocusLost is called directly because this bar is not on the desktop, where real focus
        // changes could happen.
        field.onFocusLost();
        EXPECT_EQ (field.getText(), c.shown);
        EXPECT_FLOAT_EQ (h.parameter ("tempo"), c.tempo);
    }

    // With the field not being edited, an outside change to the parameter rewrites its text at
    // once.
    test::setParameter (*h.processor, "tempo", 133.0f);
    EXPECT_EQ (field.getText(), "133");
}

TEST_F (ToolbarComponentTest, AHostTempoChangeLeavesTheFieldAloneWhileItIsBeingEdited)
{
    test::ToolbarHarness h (Deliverable::plugin);
    // A real window is needed here because a component takes the keyboard focus only through its
    // window.
    const test::OnDesktop onDesktop (h.window);
    auto& field = h.toolbar->bpmChip.editor;

    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (true));
    field.setText ("15", false);
    // While the field has the focus, the parameter change must not overwrite the half-typed "15".
    test::setParameter (*h.processor, "tempo", 150.0f);
    EXPECT_EQ (field.getText(), "15");

    // Return gives the focus away, which commits the typed value (the editor
    // reports the loss on the next pass of the message loop).
    field.onReturnKey();
    EXPECT_FALSE (field.hasKeyboardFocus (true));
    // The committed 15 is below the range, so both the text and the parameter end at 40.
    EXPECT_TRUE (test::runMessageLoopUntil ([&] { return field.getText() == "40"; }));
    EXPECT_FLOAT_EQ (h.parameter ("tempo"), 40.0f);
}

TEST_F (ToolbarComponentTest, TheTriggerFieldTurnsRedForTextThatNamesNoNoteAndStoresItAnyway)
{
    struct Case { const char* text; bool valid; };
    // The accepted names here run from C#-1 to G8. C9, G#8, a name without an octave and an empty
    // field all turn red. Every case is stored anyway.
    const Case cases[] = {
        { "C9", false }, { "C3", true }, { "C#-1", true }, { "Db8", true }, { "G8", true }, { "C9", false }, { "C", false }, { "", false }, { "G#8", false },
    };
    test::ToolbarHarness h (Deliverable::plugin);
    auto& field = h.toolbar->triggerField.editor;
    EXPECT_EQ (field.getText(), "C3");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        field.setText (c.text, true); // as typing does; the editor reports it on the next pass of the loop
        const auto expected = c.valid ? Theme::textPrimary.get() : Theme::accentRed.get();
        // The colour change arrives on a later pass of the message loop, so the check waits for it
        // instead of reading at once.
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return field.findColour (juce::TextEditor::textColourId) == expected; }));

        // Worked out before the commit. A change message is expected only when the stored note
        // actually differs, and ChangeCounter counts only what is posted after its construction.
        const bool changed = h.state().triggerRootNote != c.text;
        test::ChangeCounter changes (h.state());
        field.onFocusLost();
        EXPECT_EQ (h.state().triggerRootNote, c.text);
        h.deliver();
        EXPECT_EQ (changes.count, changed ? 1 : 0);
    }

    // Leaving the field unchanged posts nothing.
    test::ChangeCounter changes (h.state());
    field.onFocusLost();
    h.deliver();
    EXPECT_EQ (changes.count, 0);
}

TEST_F (ToolbarComponentTest, TheTriggerFieldHasRoomForTheLongestNoteNameInEitherTheme)
{
    test::ToolbarHarness h (Deliverable::plugin);
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        h.toolbar->applyTheme();
        auto& field = h.toolbar->triggerField;
        // The caption ends 12 pixels in plus the width of bold 12-point "TRIGGER". The editor must
        // start after it, must fit "C#-1" in 14-point mono plus its 2-pixel indent, and must end
        // 12 pixels inside the field. Checked after applyTheme in each theme.
        const auto captionEnd = 12.0f + Theme::sans (12.0f, juce::Font::bold).getStringWidthFloat ("TRIGGER");
        EXPECT_GE (static_cast<float> (field.editor.getX()), captionEnd);
        const auto longest = Theme::mono (14.0f).getStringWidthFloat ("C#-1") + 2.0f; // and the text's indent
        EXPECT_GE (static_cast<float> (field.editor.getWidth()), longest);
        EXPECT_EQ (field.editor.getRight(), field.getWidth() - 12);
    }
}

TEST_F (ToolbarComponentTest, TheTriggerFieldTakesOnlyNoteCharactersAndAtMostFive)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& field = h.toolbar->triggerField.editor;
    field.setText ("", false);
    // The input "c#x!3 -1Z9" becomes "c#3-1". Here x, !, the space and Z are not note characters,
    // and the trailing 9 is dropped because five characters are already in. Lower case is kept.
    field.insertTextAtCaret ("c#x!3 -1Z9");
    EXPECT_EQ (field.getText(), "c#3-1");

    // The document's note reaches the field unless it is being edited.
    h.state().triggerRootNote = "F2";
    h.state().sendChangeMessage();
    h.deliver();
    EXPECT_EQ (field.getText(), "F2");
}

//== Toggles ===================================================================

TEST_F (ToolbarComponentTest, MidiListenAndKeyTriggerToggleTheDocument)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& s = h.state();
    auto& bar = *h.toolbar;
    // The harness starts with MIDI Listen on.
    ASSERT_TRUE (bar.midiListenButton.active);
    s.heldPitchClasses = { 0, 4, 7 };
    s.heldBassPitchClass = 0;

    mouse.click (bar.midiListenButton, centreOf (bar.midiListenButton));
    // Switching listening off changes the document during the click itself: it clears the held
    // pitch classes and sets the bass to -1. The button's own state follows only at delivery.
    EXPECT_FALSE (s.midiListenEnabled);
    EXPECT_TRUE (s.heldPitchClasses.empty()); // at once, not at the next change message
    EXPECT_EQ (s.heldBassPitchClass, -1);
    h.deliver();
    EXPECT_FALSE (bar.midiListenButton.active);

    mouse.click (bar.midiListenButton, centreOf (bar.midiListenButton));
    h.deliver();
    EXPECT_TRUE (bar.midiListenButton.active);

    EXPECT_FALSE (bar.keyTriggerButton.active);
    mouse.click (bar.keyTriggerButton, centreOf (bar.keyTriggerButton));
    EXPECT_TRUE (s.keyboardTriggerEnabled);
    h.deliver();
    EXPECT_TRUE (bar.keyTriggerButton.active);
    // An active toggle takes accentPurple as its fill. Once inactive it goes back to buttonFill.
    EXPECT_EQ (bar.keyTriggerButton.findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());

    mouse.click (bar.keyTriggerButton, centreOf (bar.keyTriggerButton));
    h.deliver();
    EXPECT_FALSE (bar.keyTriggerButton.active);
    EXPECT_EQ (bar.keyTriggerButton.findColour (juce::TextButton::buttonColourId), Theme::buttonFill.get());
}

TEST_F (ToolbarComponentTest, SyncAndOutputFollowTheirParameters)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    // The plug-in writes MIDI and has no Output choice to offer.
    EXPECT_EQ (bar.outputChip.value, "MIDI only");
    // The plug-in has no outputMode parameter, so its chip shows a fixed value.
    EXPECT_EQ (h.processor->parameters.getParameter ("outputMode"), nullptr);
    EXPECT_FALSE (bar.syncButton.active);

    // Sync writes the hostSync parameter rather than the document. So the parameter and the
    // button's state are checked without a delivery.
    mouse.click (bar.syncButton, centreOf (bar.syncButton));
    EXPECT_FLOAT_EQ (h.parameter ("hostSync"), 1.0f);
    EXPECT_TRUE (bar.syncButton.active);
    EXPECT_EQ (bar.syncButton.findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());

    mouse.click (bar.syncButton, centreOf (bar.syncButton));
    EXPECT_FLOAT_EQ (h.parameter ("hostSync"), 0.0f);
    EXPECT_FALSE (bar.syncButton.active);

    // A host or automation changing the parameter.
    test::setParameter (*h.processor, "hostSync", 1.0f);
    EXPECT_TRUE (bar.syncButton.active);

    // The program follows every choice.
    test::ToolbarHarness program (Deliverable::program);
    EXPECT_EQ (program.toolbar->outputChip.value, "Both");
    // The program has an outputMode parameter. Its chip starts at Both and shows Synth only when
    // the parameter is set to 1.
    test::setParameter (*program.processor, "outputMode", 1.0f);
    EXPECT_EQ (program.toolbar->outputChip.value, "Synth only");
}

TEST_F (ToolbarComponentTest, PlayAndPatternCallOutAndThePlayStateShowsOnTheButton)
{
    test::ToolbarHarness h (Deliverable::program);
    auto& bar = *h.toolbar;
    int patternClicks = 0;
    bar.onPatternClicked = [&] { ++patternClicks; };

    mouse.click (bar.playButton, centreOf (bar.playButton));
    // h.plays counts the harness's onPlay calls.
    EXPECT_EQ (h.plays, 1);
    mouse.click (bar.patternButton, centreOf (bar.patternButton));
    EXPECT_EQ (patternClicks, 1);

    bar.setIsPlaying (true);
    EXPECT_EQ (bar.playButton.getButtonText(), "Playing");
    EXPECT_TRUE (bar.isPlaying);
    bar.setIsPlaying (false);
    EXPECT_EQ (bar.playButton.getButtonText(), "Play");

    // Empty callbacks are skipped.
    bar.onPlay = nullptr;
    mouse.click (bar.playButton, centreOf (bar.playButton));
    EXPECT_EQ (h.plays, 1);
}

//== The two products ==========================================================

TEST_F (ToolbarComponentTest, OnlyThePluginShowsCaptureAndSyncAndTheProgramGivesTheirRoomToTheTitle)
{
    test::ToolbarHarness program (Deliverable::program);
    test::ToolbarHarness plugin (Deliverable::plugin);
    auto& p = *program.toolbar;
    auto& q = *plugin.toolbar;
    // Wide enough for every widget of the plug-in at its full width.
    constexpr int kWidth = 1400;
    p.setSize (kWidth, 52);
    q.setSize (kWidth, 52);

    EXPECT_TRUE (p.isProgram());
    EXPECT_FALSE (q.isProgram());
    // The program never parents capture or sync, so they take no room in its layout.
    EXPECT_EQ (p.captureButton.getParentComponent(), nullptr);
    EXPECT_EQ (p.syncButton.getParentComponent(), nullptr);
    EXPECT_EQ (q.captureButton.getParentComponent(), &q);
    EXPECT_EQ (q.syncButton.getParentComponent(), &q);
    EXPECT_TRUE (q.captureButton.isVisible());
    EXPECT_EQ (q.captureButton.getTooltip(), "Capture MIDI");
    EXPECT_EQ (q.syncButton.getTooltip(), "DAW Playback Sync");

    struct Width { const char* name; juce::Component& program; juce::Component& plugin; int width; };
    // Every widget has the same width in both products. Each sits at y 11 with height 30, which
    // centres it in the 52-pixel bar: (52 - 30) / 2 = 11.
    const Width widths[] = {
        { "menu", p.menuButton, q.menuButton, 38 },       { "output", p.outputChip, q.outputChip, 160 },
        { "volume", p.volumeButton, q.volumeButton, 34 }, { "play", p.playButton, q.playButton, 82 },
        { "trigger", p.triggerField, q.triggerField, 100 }, { "key trigger", p.keyTriggerButton, q.keyTriggerButton, 34 },
        { "meter", p.meterChip, q.meterChip, 112 },       { "tempo", p.bpmChip, q.bpmChip, 102 },
        { "key", p.keyChip, q.keyChip, 176 },             { "pattern", p.patternButton, q.patternButton, 34 },
        { "listen", p.midiListenButton, q.midiListenButton, 34 }, { "redo", p.redoButton, q.redoButton, 28 },
        { "undo", p.undoButton, q.undoButton, 28 },       { "title", p.titleLabel, q.titleLabel, 114 },
    };
    for (const auto& w : widths)
    {
        SCOPED_TRACE (w.name);
        EXPECT_EQ (w.program.getWidth(), w.width);
        EXPECT_EQ (w.plugin.getWidth(), w.width);
        EXPECT_EQ (w.program.getY(), 11);
        EXPECT_EQ (w.program.getHeight(), 30);
    }
    EXPECT_EQ (q.syncButton.getWidth(), 34);
    EXPECT_EQ (q.captureButton.getWidth(), 34);

    // Packed from the right edge with their gaps.
    EXPECT_EQ (p.menuButton.getRight(), kWidth - 18);
    EXPECT_EQ (p.outputChip.getRight(), p.menuButton.getX() - 8);
    EXPECT_EQ (p.playButton.getRight(), p.volumeButton.getX() - 8);
    EXPECT_EQ (q.syncButton.getRight(), q.playButton.getX() - 4);
    EXPECT_EQ (q.triggerField.getRight(), q.syncButton.getX() - 8);
    EXPECT_EQ (p.triggerField.getRight(), p.playButton.getX() - 4);
    EXPECT_EQ (q.captureButton.getRight(), q.patternButton.getX() - 8);
    EXPECT_EQ (q.midiListenButton.getRight(), q.captureButton.getX() - 8);
    EXPECT_EQ (p.undoButton.getRight(), p.redoButton.getX() - 4);
    EXPECT_EQ (p.titleLabel.getX(), 18);

    const int programGap = p.undoButton.getX() - p.titleLabel.getRight();
    const int pluginGap = q.undoButton.getX() - q.titleLabel.getRight();
    // In the plug-in, trigger, 8, sync, 4, Play becomes trigger, 4, Play in the program, which
    // saves sync's 34 plus 8. Capture saves its 34 plus one 8-pixel gap. That is 42 + 42 = 84 more
    // room between title and undo.
    EXPECT_EQ (programGap - pluginGap, 84);
}

TEST_F (ToolbarComponentTest, AtTheUsualWidthEveryWidgetHasItsFullWidth)
{
    // The window's usual width: the plug-in's row fills it exactly, and the
    // program's leaves the room of capture and sync between title and undo.
    for (const auto deliverable : { Deliverable::plugin, Deliverable::program })
    {
        SCOPED_TRACE (deliverable == Deliverable::plugin ? "plugin" : "program");
        test::ToolbarHarness h (deliverable);
        auto& bar = *h.toolbar;
        bar.setSize (1280, 52);
        EXPECT_EQ (bar.folded, 0);
        EXPECT_EQ (bar.undoButton.getWidth(), 28);
        EXPECT_EQ (bar.redoButton.getWidth(), 28);
        EXPECT_EQ (bar.midiListenButton.getWidth(), 34);
        EXPECT_EQ (bar.titleLabel.getWidth(), 114);
        // The plug-in's row fills 1280 exactly, so the title touches undo. The program has the 84
        // pixels of capture and sync left over.
        EXPECT_EQ (bar.undoButton.getX() - bar.titleLabel.getRight(), deliverable == Deliverable::plugin ? 0 : 84);

        // The name fits its slot.
        EXPECT_LE (bar.titleLabel.getFont().getStringWidthFloat (bar.titleLabel.getText()), 114.0f);
    }
}

TEST_F (ToolbarComponentTest, ANarrowBarFoldsControlsIntoTheMainMenuAndKeepsTheRestWhole)
{
    struct Case
    {
        Deliverable deliverable;
        int width;
        int folded; // of output, velocity, sync, capture, MIDI Listen, pattern
        const char* menuTop; // the items the main menu gains, before its usual first one
    };
    // The plug-in needs 1280 for everything; each fold frees a control's width and gap.
    const Case cases[] = {
        { Deliverable::plugin, 1280, 0, "" },
        { Deliverable::plugin, 1279, 1, "Output" },
        { Deliverable::plugin, 1112, 1, "Output" },
        { Deliverable::plugin, 1111, 2, "Velocity...|Output" },
        { Deliverable::plugin, 1027, 4, "DAW Playback Sync|Velocity...|Output" },
        { Deliverable::plugin, 902, 6, "MIDI Listen|Pattern Mode|DAW Playback Sync|Velocity...|Output" },
        { Deliverable::program, 1196, 0, "" },
        { Deliverable::program, 1195, 1, "Output" },
        { Deliverable::program, 1000, 2, "Velocity...|Output" },
        { Deliverable::program, 950, 5, "MIDI Listen|Velocity...|Output" },
        { Deliverable::program, 902, 6, "MIDI Listen|Pattern Mode|Velocity...|Output" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.deliverable == Deliverable::plugin ? "plugin " : "program ") + juce::String (c.width));
        test::ToolbarHarness h (c.deliverable);
        auto& bar = *h.toolbar;
        bar.setSize (c.width, 52);
        EXPECT_EQ (bar.folded, c.folded);
        // Every case width is at least the bar's reported minimum.
        EXPECT_GE (c.width, bar.minimumWidth());

        // What stays is whole, inside the bar, and clear of its neighbours.
        juce::Array<juce::Component*> shown;
        for (auto* child : bar.getChildren())
            if (child->isVisible())
                shown.add (child);
        for (auto* child : shown)
        {
            SCOPED_TRACE (child->getTitle() + " " + child->getBounds().toString());
            // The 18 and 11 pixel reductions are the bar's side and vertical margins.
            EXPECT_TRUE (bar.getLocalBounds().reduced (18, 11).contains (child->getBounds()));
            EXPECT_GT (child->getWidth(), 0);
            for (auto* other : shown)
                EXPECT_TRUE (other == child || ! other->getBounds().intersects (child->getBounds()));
        }
        for (auto* always : std::initializer_list<juce::Component*> { &bar.undoButton, &bar.redoButton, &bar.keyChip, &bar.bpmChip,
                                                                      &bar.meterChip, &bar.keyTriggerButton, &bar.triggerField,
                                                                      &bar.playButton, &bar.menuButton })
            EXPECT_TRUE (shown.contains (always));
        EXPECT_EQ (bar.undoButton.getWidth(), 28);
        EXPECT_EQ (bar.titleLabel.getWidth(), 114);

        // The main menu offers what was folded, first.
        juce::StringArray top;
        const auto menu = bar.buildMainMenu();
        // The items the bar adds are read from the top of the menu. Reading stops at the first
        // separator or at Capture MIDI or Import MIDI, taken here as the start of the usual menu.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator || item.text == "Capture MIDI" || item.text == "Import MIDI")
                break;
            top.add (item.text);
        }
        EXPECT_EQ (top.joinIntoString ("|"), c.menuTop);
        // Capture is shown only by the plug-in, and only while it has folded fewer than four
        // controls.
        EXPECT_EQ (bar.captureButton.isVisible(), c.deliverable == Deliverable::plugin && c.folded < 4);
    }
}

TEST_F (ToolbarComponentTest, TheFoldedControlsActFromTheMainMenu)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    bar.setSize (902, 52);
    ASSERT_EQ (bar.folded, 6);
    int patternClicks = 0;
    bar.onPatternClicked = [&] { ++patternClicks; };

    // Searches submenus depth-first and returns the first item with the given text, or 0 when
    // there is none.
    const auto idOf = [&bar] (const juce::String& text)
    {
        std::function<int (const juce::PopupMenu&)> find = [&] (const juce::PopupMenu& menu)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                if (item.subMenu != nullptr)
                {
                    if (const int id = find (*item.subMenu); id != 0)
                        return id;
                }
                else if (item.text == text)
                {
                    return item.itemID;
                }
            }
            return 0;
        };
        const auto menu = bar.buildMainMenu();
        return find (menu);
    };

    const bool listening = h.state().midiListenEnabled;
    // The chosen id is passed straight to mainMenuChosen, which is how the popup would report a
    // pick without showing it.
    bar.mainMenuChosen (idOf ("MIDI Listen"));
    h.deliver();
    EXPECT_EQ (h.state().midiListenEnabled, ! listening);
    EXPECT_EQ (bar.midiListenButton.active, ! listening);

    bar.mainMenuChosen (idOf ("Pattern Mode"));
    EXPECT_EQ (patternClicks, 1);

    bar.mainMenuChosen (idOf ("DAW Playback Sync"));
    // Choosing it turns the hostSync parameter on, read here as any value from 0.5 up.
    EXPECT_GE (h.parameter ("hostSync"), 0.5f);

    // The plug-in offers only what it does, and has no parameter for it.
    EXPECT_EQ (idOf ("Synth only"), 0);
    EXPECT_EQ (idOf ("Both"), 0);
    bar.mainMenuChosen (idOf ("MIDI only"));
    // MIDI only, the plug-in's one output choice, leaves the chip showing it.
    EXPECT_EQ (bar.outputChip.value, "MIDI only");

    // Shown again once there is room.
    bar.setSize (1280, 52);
    EXPECT_EQ (bar.folded, 0);
    EXPECT_TRUE (bar.outputChip.isVisible());
    EXPECT_TRUE (bar.midiListenButton.isVisible());
}

TEST_F (ToolbarComponentTest, ABarNarrowerThanItsSmallestGivesTheWidgetsOnlyWhatIsLeft)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    // At 300 x 20 every foldable control is folded. The menu ends 18 pixels from the right, at
    // 282. Its height is 0 because the two 11-pixel margins exceed 20.
    bar.setSize (300, 20);
    EXPECT_EQ (bar.folded, ToolbarComponent::kFoldableWidgets);
    EXPECT_EQ (bar.menuButton.getRight(), 282);
    // Of the 264 pixels between the margins, menu 38 + 8 + Play 82 + 4 + trigger 100 + 4 leaves 28
    // for the key-trigger button. Undo and the title get nothing.
    EXPECT_EQ (bar.menuButton.getHeight(), 0);
    // 264 for the rest: the menu, a gap, Play, a gap, then the TRIGGER field and 28 of the key-trigger button.
    EXPECT_FALSE (bar.outputChip.isVisible());
    EXPECT_EQ (bar.playButton.getWidth(), 82);
    EXPECT_EQ (bar.triggerField.getWidth(), 100);
    EXPECT_EQ (bar.keyTriggerButton.getWidth(), 28);
    EXPECT_EQ (bar.undoButton.getWidth(), 0);
    EXPECT_EQ (bar.titleLabel.getWidth(), 0);
}

TEST_F (ToolbarComponentTest, OnlyTheProgramDragsItsWindowByTheBarsBackground)
{
    for (const auto deliverable : { Deliverable::program, Deliverable::plugin })
    {
        const bool program = deliverable == Deliverable::program;
        SCOPED_TRACE (program ? "program" : "plug-in");
        test::ToolbarHarness h (deliverable);
        // The drag is +40, +30, so the program's window goes from (100,100) to (140,130). The
        // plug-in's window stays where it was.
        h.window.setTopLeftPosition (100, 100);
        auto& bar = *h.toolbar;

        const juce::Point<float> from { 600.0f, 20.0f }, to { 640.0f, 50.0f };
        mouse.press (bar, from);
        bar.mouseDrag (test::FakeMouse::event (bar, to, juce::ModifierKeys::leftButtonModifier, 1, from));
        mouse.release (bar, to, juce::ModifierKeys::leftButtonModifier, from);

        EXPECT_EQ (h.window.getPosition(), program ? juce::Point<int> (140, 130) : juce::Point<int> (100, 100));
    }
}

//== Theme =====================================================================

TEST_F (ToolbarComponentTest, ApplyThemeTakesTheColoursOfTheThemeInForce)
{
    test::ToolbarHarness h (Deliverable::plugin);
    auto& bar = *h.toolbar;
    h.state().keyboardTriggerEnabled = true;
    // "X" names no note, so the trigger field must stay red through both theme changes below.
    h.state().triggerRootNote = "X";
    h.state().sendChangeMessage();
    h.deliver();

    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        bar.applyTheme();
        EXPECT_EQ (bar.playButton.findColour (juce::TextButton::buttonColourId), Theme::accentGreen.get());
        // The Play text colour is compared with a literal for each theme.
        EXPECT_EQ (bar.playButton.findColour (juce::TextButton::textColourOffId), juce::Colour (dark ? 0xff122505 : 0xffffffff));
        EXPECT_TRUE (static_cast<bool> (bar.playButton.getProperties()["useMediumFont"]));
        EXPECT_EQ (bar.keyTriggerButton.findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());
        EXPECT_EQ (bar.patternButton.findColour (juce::TextButton::buttonColourId), Theme::buttonFill.get());
        EXPECT_EQ (bar.titleLabel.findColour (juce::Label::textColourId), Theme::textPrimary.get());
        // An invalid trigger note stays red in either theme.
        EXPECT_EQ (bar.triggerField.editor.findColour (juce::TextEditor::textColourId), Theme::accentRed.get());
    }
}

TEST_F (ToolbarComponentTest, PaintsItsGradientAndBottomLineInBothThemes)
{
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::darkMode = dark;
        test::ToolbarHarness h (Deliverable::plugin);
        // Rows 0 and 50 at x 250 lie above and below the widgets, which fill rows 11 to 40, so
        // they show only the background.
        const auto image = h.toolbar->createComponentSnapshot ({ 0, 0, 1280, 52 }, false);
        const auto near = [] (juce::Colour a, juce::Colour b)
        {
            // Each channel may be off by two, which allows for rounding at the gradient's ends.
            const auto close = [] (juce::uint8 x, juce::uint8 y) { return std::abs (static_cast<int> (x) - static_cast<int> (y)) <= 2; };
            return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
        };
        // Above and below the widgets only the background shows: the gradient's ends.
        EXPECT_TRUE (near (image.getPixelAt (250, 0), juce::Colour (dark ? 0xff22242e : 0xfff9f5ec)));
        // Row 51 carries the bottom line, so it must differ from the background row just above.
        EXPECT_TRUE (near (image.getPixelAt (250, 50), juce::Colour (dark ? 0xff22242e : 0xfff2ece2)));
        // The half-pixel line along the bottom, in the border colour.
        EXPECT_FALSE (near (image.getPixelAt (250, 51), image.getPixelAt (250, 50)));
    }
}

} // namespace
} // namespace sorvane
