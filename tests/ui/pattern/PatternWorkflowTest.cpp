/*
 * Exercises the pattern workflow from end to end: the introduction, the create dialog, recording,
 * the confirm dialog, the pattern keeper and the engine. Each test runs twice, once as the plugin
 * and once as the program, chosen by the bool parameter. The fixture drives a processor through a
 * callback harness and gives the workflow a plain component in a test window as its editor. It
 * records every pattern-mode change in `button`. Recordings are faked by pushing MIDI events
 * straight into the capture buffer between beginPatternRecording and endPatternRecording. Each
 * dialog is closed through dismiss with a button index, so the tests read those indices as
 * outcomes.
 */
#include "ui/pattern/PatternWorkflow.h"

#include "ui/pattern/ConfirmPatternContent.h"
#include "ui/pattern/CreatePatternContent.h"
#include "ui/controls/OnceMarkers.h"
#include "ui/look/Theme.h"

#include "engine/support/AudioCallbackTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using Captured = SorvaneAudioProcessor::CapturedMidiEvent;

using test::contentOf;

// Builds a 4-beat pattern with one note per beat, each half a beat long at velocity 100, so { 60,
// 64 } puts 60 at beat 0 and 64 at beat 1.
CapturedPattern oneBar (std::initializer_list<int> notes)
{
    CapturedPattern p;
    p.totalBeats = 4.0;
    double beat = 0.0;
    for (const int n : notes)
        p.notes.push_back ({ beat++, 0.5, n, 100, 0, 0 });
    return p;
}

/** The workflow over a processor whose audio the test drives, in a window
    with a stand-in editor; the parameter says which product it is. */
class PatternWorkflowTest : public ::testing::TestWithParam<bool>
{
protected:
    // The harness is built for the product under test before any member below uses the processor.
    PatternWorkflowTest()
        : harness (plugin() ? Deliverable::plugin : Deliverable::program)
    {
        // Forces the light theme so a dark setting left by another test cannot change what the
        // dialogs show.
        Theme::darkMode = false;
        // With the marker gone, the first Pattern press must show the introduction again.
        onceMarkerFile (PatternWorkflow::kIntroMarker).deleteFile();
        // Only the program routes the shared preferences into wrapperStore, so the intro's "shown"
        // flag can be read back without touching real preferences.
        if (! plugin())
            GlobalPreferences::setSharedStoreProvider ([this] { return &wrapperStore; });
        // The sample positions used below depend on 48 kHz; the preview test takes 96000 samples
        // as one bar of 4/4 at 120 BPM.
        harness.p.setRateAndBufferSizeDetails (48000.0, 512);
        // A single C major chord, which the confirm dialog's warnings name and which decides which
        // recorded notes are kept.
        state().progression = { Chord ("C", "maj", {}, {}) };

        editor = &window.add (std::make_unique<juce::Component>(), window.getLocalBounds());
        workflow = std::make_unique<PatternWorkflow> (harness.p, *editor);
        // Appends each pattern-mode change, so tests can check both the order and the number of
        // switches.
        workflow->keeper().onPatternModeChanged = [this] (bool active) { button.push_back (active); };
    }

    ~PatternWorkflowTest() override
    {
        // The workflow goes first so that it removes its own overlays; the loop then waits until
        // none is left, which keeps overlays from one test out of the next.
        workflow.reset();
        test::runMessageLoopUntil ([] { return liveOverlays().isEmpty(); });
        GlobalPreferences::setSharedStoreProvider (nullptr);
        onceMarkerFile (PatternWorkflow::kIntroMarker).deleteFile();
    }

    bool plugin() const { return GetParam(); }
    AppState& state() { return harness.p.state; }
    SorvaneAudioProcessor& processor() { return harness.p; }

    void pressGotIt()
    {
        auto* intro = workflow->getIntro();
        ASSERT_NE (intro, nullptr);
        test::FakeMouse mouse;
        auto& gotIt = intro->getGotItButton();
        // Clicks the centre of Got it; the intro is only removed on a later message-loop turn,
        // which is why callers wait for getIntro to become null.
        mouse.click (gotIt, gotIt.getLocalBounds().getCentre().toFloat());
    }

    /** A manual recording of C and E over the C chord, and F, which is no chord tone. */
    void record (int firstNote = 60)
    {
        // With no pre-count and no metronome, the recording can be started and ended at once, with
        // no audio run in between.
        PatternRecordSettings s;
        s.preCount = false;
        s.metronome = false;
        workflow->beginPatternRecording (s);
        {
            // The buffer is filled under captureLock, so endPatternRecording sees all six events
            // together.
            const juce::SpinLock::ScopedLockType lock (processor().captureLock);
            // Three notes, each held 12000 samples and starting 24000 apart: firstNote, then 64,
            // then 65. Over C major, 60 and 64 are chord tones and 65 is not, so the default
            // recording keeps two notes and excludes one.
            for (const Captured e : { Captured { 0, 0x90, (juce::uint8) firstNote, 100 }, Captured { 12000, 0x80, (juce::uint8) firstNote, 0 },
                                      Captured { 24000, 0x90, 64, 100 }, Captured { 36000, 0x80, 64, 0 },
                                      Captured { 48000, 0x90, 65, 100 }, Captured { 60000, 0x80, 65, 0 } })
                processor().captureBuffer.push_back (e);
        }
        workflow->endPatternRecording();
    }

    void closeDialog (int index)
    {
        // The index picks the dialog's button; -1 closes it without one.
        auto* dialog = workflow->getDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->dismiss (index);
    }

    std::vector<int> engineNotes()
    {
        std::vector<int> notes;
        // MIDI numbers of the pattern the engine currently plays, in stored order; empty when
        // there is no pattern.
        for (const auto& n : processor().engine.currentPattern().notes)
            notes.push_back (n.midi);
        return notes;
    }

    test::CallbackHarness harness;
    juce::PropertySet wrapperStore;
    test::TestWindow window;
    juce::Component* editor = nullptr;
    std::unique_ptr<PatternWorkflow> workflow;
    // One entry per onPatternModeChanged call, true when pattern mode was switched on.
    std::vector<bool> button;
};

// On the first press, the marker file and the preference are both written before the intro
// appears. The intro covers the whole window and no dialog exists yet. Got it then leads to the
// create dialog, whose height depends on the product.
TEST_P (PatternWorkflowTest, theFirstPressShowsTheIntroductionOnceThenCreatePattern)
{
    workflow->patternButtonClicked();

    // Counted as shown before it appears.
    EXPECT_EQ (onceMarkerFile (".patternintro").loadFileAsString(), "1");
    bool preference = false;
    GlobalPreferences::read ([&] (const juce::PropertySet& p) { preference = p.getBoolValue ("patternIntroShown", false); });
    EXPECT_TRUE (preference);

    auto* intro = workflow->getIntro();
    ASSERT_NE (intro, nullptr);
    // The intro is parented to the window itself, not to the editor, and fills it.
    EXPECT_EQ (intro->getParentComponent(), &window);
    EXPECT_EQ (intro->getBounds(), window.getLocalBounds());
    EXPECT_EQ (workflow->getDialog(), nullptr);

    pressGotIt();
    EXPECT_NE (workflow->getIntro(), nullptr); // removed on a later turn, not inside the click
    ASSERT_TRUE (test::runMessageLoopUntil ([this] { return workflow->getIntro() == nullptr; }));

    auto* content = contentOf<CreatePatternContent> (workflow->getDialog());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->isPlugin, plugin());
    EXPECT_EQ (content->getHeight(), plugin() ? 400 : 314);
    closeDialog (-1);
    ASSERT_TRUE (test::runMessageLoopUntil ([] { return liveOverlays().isEmpty(); }));

    // The second press opens the dialog directly.
    workflow->patternButtonClicked();
    EXPECT_EQ (workflow->getIntro(), nullptr);
    EXPECT_NE (contentOf<CreatePatternContent> (workflow->getDialog()), nullptr);
}

// Marking the intro as already shown makes the first press open the create dialog directly. A
// click 8 px inside the dialog's top-right corner brings the intro back. Got it then closes only
// the intro and leaves the same dialog as the only overlay.
TEST_P (PatternWorkflowTest, theHelpCornerShowsTheIntroductionAgainAndGotItOnlyClosesIt)
{
    markShownOnce (".patternintro", "patternIntroShown");
    workflow->patternButtonClicked();
    auto* dialog = workflow->getDialog();
    auto* content = contentOf<CreatePatternContent> (dialog);
    ASSERT_NE (content, nullptr);

    test::FakeMouse mouse;
    mouse.click (*content, { static_cast<float> (content->getWidth() - 8), 8.0f });
    ASSERT_NE (workflow->getIntro(), nullptr);
    pressGotIt();
    ASSERT_TRUE (test::runMessageLoopUntil ([this] { return workflow->getIntro() == nullptr; }));
    // Gives any posted follow-up 20 ms to run, so the test would catch a dialog that was reopened
    // or replaced.
    test::runMessageLoopFor (20);
    EXPECT_EQ (workflow->getDialog(), dialog);
    EXPECT_EQ (liveOverlays().size(), 1);
}

// Tempo 87.6 is shown as "88". A 6/8 meter is kept and flagged as taken from the progression. A
// zero numerator or a zero denominator falls back to 4/4 without the flag. The progression starts
// with a default Chord, yet the dialog names "Dm", so that first entry is skipped.
TEST_P (PatternWorkflowTest, createPatternStartsFromTheTempoMeterAndFirstChord)
{
    markShownOnce (".patternintro", "patternIntroShown");
    test::setParameter (processor(), "tempo", 87.6f);
    Chord rest;
    state().progression = { rest, Chord ("D", "min", {}, {}) };

    struct Case
    {
        int meterNum, meterDen;
        int num, den;
        bool fixed;
    };
    const Case cases[] = { { 6, 8, 6, 8, true }, { 0, 0, 4, 4, false }, { 3, 0, 4, 4, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.meterNum) + "/" + juce::String (c.meterDen));
        state().meterNum = c.meterNum;
        state().meterDen = c.meterDen;
        workflow->showCreatePatternDialog();
        auto* content = contentOf<CreatePatternContent> (workflow->getDialog());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->bpmChip.editor.getText(), "88");
        EXPECT_EQ (content->tsNum, c.num);
        EXPECT_EQ (content->tsDen, c.den);
        EXPECT_EQ (content->meterFromProgression, c.fixed);
        EXPECT_EQ (content->firstChordName, "Dm");
        // Index 0 closes without recording, as the next test confirms, so the loop can reopen the
        // dialog.
        closeDialog (0);
    }
}

// Only index 2 starts a recording. It takes the bar count, the metronome choice and the typed
// tempo from the dialog's fields, and the recorder's overlay is parented to the editor.
TEST_P (PatternWorkflowTest, onlyRecordStartsARecordingWithTheChosenSettings)
{
    for (const int index : { -1, 0, 1 })
    {
        SCOPED_TRACE (index);
        workflow->showCreatePatternDialog();
        closeDialog (index);
        EXPECT_FALSE (workflow->recorder().isRunning());
    }

    workflow->showCreatePatternDialog();
    auto* content = contentOf<CreatePatternContent> (workflow->getDialog());
    ASSERT_NE (content, nullptr);
    content->lengthBars = 2;
    content->metronome = false;
    content->bpmChip.editor.setText ("100", false);
    closeDialog (2);

    ASSERT_TRUE (workflow->recorder().isRunning());
    EXPECT_EQ (workflow->recorder().getOverlay()->getParentComponent(), editor);
    EXPECT_EQ (workflow->recorder().settings().bars, 2);
    EXPECT_FALSE (workflow->recorder().settings().metronome);
    EXPECT_FLOAT_EQ (workflow->recorder().settings().bpm, 100.0f);
}

// A recording first only fills the confirm dialog: nothing is adopted and the engine plays
// nothing. The click 10 px below strictRowY turns strict mode on. Index 2 then hands the two kept
// notes to the engine with strict set and pattern mode on, and the one excluded note is counted.
TEST_P (PatternWorkflowTest, confirmMakesTheRecordingThePatternTheEnginePlays)
{
    record();
    auto* content = contentOf<ConfirmPatternContent> (workflow->getDialog());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getExclusionWarning(), "Some notes excluded. Pattern must contain only notes from C.");
    EXPECT_EQ (content->getUnplayedWarning(), "Some notes from C were not played.");
    EXPECT_EQ (content->getHeight(), 196);
    EXPECT_FALSE (workflow->keeper().hasPattern());
    EXPECT_TRUE (engineNotes().empty());

    test::FakeMouse mouse;
    mouse.click (*content, { 100.0f, static_cast<float> (content->strictRowY() + 10) });
    closeDialog (2);

    EXPECT_TRUE (workflow->keeper().hasPattern());
    EXPECT_EQ (engineNotes(), (std::vector<int> { 60, 64 }));
    EXPECT_TRUE (processor().engine.currentPattern().strict);
    EXPECT_TRUE (processor().engine.patternEnabled.load());
    EXPECT_EQ (button, std::vector<bool> { true });
    ASSERT_NE (workflow->keeper().patternOrNull(), nullptr);
    EXPECT_EQ (workflow->keeper().patternOrNull()->excludedNoteCount, 1);
}

// A second recording, started at 67, leaves the confirmed pattern playing while its dialog is
// open. Dismissing that dialog keeps the first pattern and switches nothing. The Pattern button
// then reopens the confirm dialog on the kept pattern.
TEST_P (PatternWorkflowTest, dismissingANewRecordingKeepsTheConfirmedPattern)
{
    record();
    closeDialog (2);
    button.clear();

    record (67);
    EXPECT_EQ (engineNotes(), (std::vector<int> { 60, 64 })); // what a saved progression would keep meanwhile
    closeDialog (-1);

    EXPECT_EQ (engineNotes(), (std::vector<int> { 60, 64 }));
    EXPECT_TRUE (processor().engine.patternEnabled.load());
    EXPECT_TRUE (button.empty());
    ASSERT_NE (workflow->keeper().patternOrNull(), nullptr);
    EXPECT_EQ (workflow->keeper().patternOrNull()->notes.front().midi, 60);

    // The Pattern button now offers the confirmed pattern again.
    workflow->patternButtonClicked();
    EXPECT_NE (contentOf<ConfirmPatternContent> (workflow->getDialog()), nullptr);
    EXPECT_EQ (workflow->keeper().candidate().notes.front().midi, 60);
}

// Re-Record (index 1) starts a new run with the last settings and leaves the engine's pattern
// alone. Opening the dialog from the Pattern button and choosing index 0 clears the pattern,
// empties the engine and switches pattern mode off, giving the sequence true then false.
TEST_P (PatternWorkflowTest, clearSwitchesPatternModeOffAndReRecordKeepsThePattern)
{
    record();
    closeDialog (2);

    record (67);
    closeDialog (1); // Re-Record, with the last recording's settings
    ASSERT_TRUE (workflow->recorder().isRunning());
    EXPECT_FALSE (workflow->recorder().settings().preCount);
    EXPECT_EQ (engineNotes(), (std::vector<int> { 60, 64 }));
    // Ends the re-recording so the Pattern button opens the dialog for the kept pattern rather
    // than acting on a running recording.
    workflow->recorder().abandon();

    workflow->patternButtonClicked();
    closeDialog (0);
    EXPECT_FALSE (workflow->keeper().hasPattern());
    EXPECT_TRUE (engineNotes().empty());
    EXPECT_FALSE (processor().engine.patternEnabled.load());
    EXPECT_EQ (button, (std::vector<bool> { true, false }));
    EXPECT_EQ (workflow->keeper().patternOrNull(), nullptr);
}

// A click at (20, 20) starts a preview. It is scheduled to end at 96000 samples and holds four
// events, a note-on and note-off for each of the two notes.
TEST_P (PatternWorkflowTest, thePreviewPlaysThePatternOnceAndTheButtonReturnsByItself)
{
    auto pattern = oneBar ({ 60, 64 });
    pattern.strict = true;
    workflow->keeper().adopt (pattern);
    workflow->patternButtonClicked();
    auto* content = contentOf<ConfirmPatternContent> (workflow->getDialog());
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->getStrictMode());

    test::FakeMouse mouse;
    mouse.click (*content, { 20.0f, 20.0f });
    ASSERT_TRUE (processor().previewReplayActive.load());
    {
        const juce::SpinLock::ScopedLockType lock (processor().previewReplayLock);
        EXPECT_EQ (processor().previewReplayEnd, 96000); // one bar of 4/4 at 120 BPM, 48 kHz
        EXPECT_EQ (processor().previewReplayEvents.size(), 4u);
    }

    // The audio thread plays it once and ends it; the button sees that.
    const auto start = harness.clock;
    // One extra block past the end lets the audio thread reach the end sample and clear the active
    // flag.
    harness.run (96000 + 512);
    EXPECT_FALSE (processor().previewReplayActive.load());
    // Notes heard on channel 1, offset from the clock at the start of the run: 60 from 0 to 12000,
    // and 64 from 24000 to 36000.
    const std::vector<test::NoteEvent> heard = { { start, true, 60 }, { start + 12000, false, 60 },
                                                 { start + 24000, true, 64 }, { start + 36000, false, 64 } };
    EXPECT_EQ (harness.notes (1), heard);
    EXPECT_TRUE (test::runMessageLoopUntil ([content] { return ! content->getPreviewing(); }));

    // Any close of the dialog stops a preview that runs.
    mouse.click (*content, { 20.0f, 20.0f });
    ASSERT_TRUE (processor().previewReplayActive.load());
    closeDialog (-1);
    EXPECT_FALSE (processor().previewReplayActive.load());
}

// An intro and a create dialog are open together, yet liveOverlays counts one. close removes both.
// A DAW-synced recording switches the keyboard trigger off, and close restores it, clears the
// capture callbacks, disarms sync capture and leaves no toast.
TEST_P (PatternWorkflowTest, closingDeletesWhatTheWorkflowOpenedAndEndsTheRecording)
{
    state().keyboardTriggerEnabled = true;
    workflow->showPatternIntro ({});
    workflow->showCreatePatternDialog();
    ASSERT_NE (workflow->getIntro(), nullptr);
    ASSERT_EQ (liveOverlays().size(), 1);

    workflow->close();
    EXPECT_EQ (workflow->getIntro(), nullptr);
    EXPECT_EQ (workflow->getDialog(), nullptr);
    EXPECT_TRUE (liveOverlays().isEmpty());

    PatternRecordSettings s;
    s.recordFromDaw = true;
    workflow->beginPatternRecording (s);
    EXPECT_FALSE (state().keyboardTriggerEnabled);
    workflow->close();
    EXPECT_FALSE (workflow->recorder().isRunning());
    EXPECT_FALSE (processor().onCaptureStarted || processor().onCaptureFinished || processor().onCaptureCancelled);
    EXPECT_FALSE (processor().syncCaptureArmed.load());
    EXPECT_TRUE (state().keyboardTriggerEnabled);
    EXPECT_TRUE (state().pendingToast.isEmpty());
}

// The workflow is destroyed while Got it's dismissal is still posted. The posted step must open no
// dialog, leaving the editor as the window's only child.
TEST_P (PatternWorkflowTest, anIntroDismissedJustBeforeTheEditorClosesOpensNothing)
{
    workflow->patternButtonClicked();
    pressGotIt();
    workflow.reset(); // before the posted dismissal runs
    test::runMessageLoopFor (50);
    EXPECT_TRUE (liveOverlays().isEmpty());
    EXPECT_EQ (window.getNumChildComponents(), 1); // only the editor
}

// Runs every test as program (false) and plugin (true), named after the product in the test
// output.
INSTANTIATE_TEST_SUITE_P (Products, PatternWorkflowTest, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "plugin" : "program"; });

} // namespace
} // namespace sorvane
