// The import, capture and pattern workflows as the window runs them: files
// dropped on the editor, the strip's re-analyze icon, the toolbar's capture
// and Pattern buttons, MIDI played into the processor's audio callback, and
// the window closing half-way through.

#include "ui/editor/PluginEditor.h"

#include "engine/support/AudioCallbackTestSupport.h"
#include "ui/pattern/ConfirmPatternContent.h"
#include "ui/pattern/CreatePatternContent.h"
#include "ui/import/DetectChordsContent.h"
#include "ui/import/HarmonizeMelodyContent.h"
#include "ui/controls/OnceMarkers.h"
#include "ui/progression/ProgressionHeaderButtons.h"
#include "ui/progression/ProgressionStrip.h"
#include "ui/progression/ProgressionCard.h"
#include "ui/controls/SorvaneDialogOverlay.h"
#include "ui/look/Theme.h"
#include "ui/support/DialogButtons.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/FileDialogs.h"
#include "ui/support/FindChild.h"
#include "ui/support/MessageLoop.h"
#include "support/MidiFixtures.h"
#include "ui/support/OnDesktop.h"
#include "ui/support/Toasts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace sorvane
{
namespace
{

// Chooses how open() builds the harness: program maps to the Standalone wrapper type, plugin maps
// to LV2.
enum class Product
{
    program,
    plugin
};

// At this rate and the 120 BPM the tests assume, one beat is 48000 × 60 / 120 = 24000 samples.
constexpr double kSampleRate = 48000.0;
constexpr juce::int64 kSamplesPerBeat = 24000; // at 120 BPM
// Ticks per quarter note for the SMF fixtures, so 4 * kTicks is four quarter notes, 1920 ticks.
constexpr int kTicks = 480;

// Capture files go to a per-user folder under the temp directory, named with the POSIX user id.
// SetUp and TearDown can then clear it, and tests can count what a capture left behind.
juce::File captureFolderOfThisUser()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sorvane-" + juce::String ((juce::int64) ::getuid()));
}

// Lists only files directly inside the folder that match the capture prefix, without recursing.
juce::Array<juce::File> capturedFiles()
{
    return captureFolderOfThisUser().findChildFiles (juce::File::findFiles, false, "sorvane_captured_*");
}

/** Four bars of C major triads, one per bar, at 110 BPM in 6/8. */
juce::File fourBarsOfTriads()
{
    test::SmfFile smf (kTicks);
    auto& track = smf.track();
    track.tempoBpm (0, 110);
    // The last argument is the denominator as a power of two, as in the SMF meta event: 3 gives
    // eighths and 2 gives quarters.
    track.timeSignature (0, 6, 3);
    for (juce::uint32 bar = 0; bar < 4; ++bar)
    {
        // Each chord spans 4 * kTicks ticks. For example, bar 2 runs from tick 3840 to 5760.
        const auto start = bar * 4 * kTicks, end = start + 4 * kTicks;
        track.note (start, end, 60).note (start, end, 64).note (start, end, 67);
    }
    return smf.write ("editor-triads.mid");
}

using test::contentOf;
using test::newestDialog;

/** The real editor over a processor whose audio callback the test drives. */
class EditorWorkflowTest : public ::testing::Test
{
protected:
    // Every test starts with the light theme, no stored preferences, no pattern-intro marker and
    // no leftover capture files. It also installs the real editor as the one the processor
    // creates.
    void SetUp() override
    {
        Theme::darkMode = false;
        test::ScopedPreferences::clear();
        onceMarkerFile (PatternWorkflow::kIntroMarker).deleteFile();
        captureFolderOfThisUser().deleteRecursively();
        SorvaneAudioProcessorEditor::installAsProcessorEditor();
    }

    void TearDown() override
    {
        // The editor is destroyed before the harness that owns the processor it refers to. The
        // short message loop then lets pending async callbacks run before the factory and shared
        // state are reset.
        editor.reset();
        harness.reset();
        test::runMessageLoopFor (20);
        SorvaneAudioProcessor::setEditorFactory (nullptr);
        test::ScopedPreferences::clear();
        onceMarkerFile (PatternWorkflow::kIntroMarker).deleteFile();
        captureFolderOfThisUser().deleteRecursively();
        Theme::darkMode = false;
        // Clears any global modifier state a fake click left behind, so it cannot carry into the
        // next test.
        juce::ModifierKeys::currentModifiers = {};
    }

    /** A processor of `product` prepared at 48 kHz with the tempo at 120, an
        empty progression, and its editor. */
    SorvaneAudioProcessorEditor& open (Product product)
    {
        // Drops any previous editor first, because it refers to the processor that the new harness
        // replaces.
        editor.reset();
        harness = std::make_unique<test::CallbackHarness> (
            product == Product::plugin ? Deliverable::plugin : Deliverable::program, kSampleRate, 512,
            product == Product::plugin ? juce::AudioProcessor::wrapperType_LV2 : juce::AudioProcessor::wrapperType_Standalone);
        // As a host does: the rate is told before the preparation.
        harness->p.setRateAndBufferSizeDetails (kSampleRate, 512);
        harness->p.prepareToPlay (kSampleRate, 512);
        // An empty progression lets imports that would otherwise ask before adding to existing
        // chords run at once, unless a test fills the progression itself.
        state().progression.clear();
        return reopen();
    }

    /** A new editor over the same processor, as a host reopening the window. */
    SorvaneAudioProcessorEditor& reopen()
    {
        editor.reset();
        // createEditor goes through the factory installed in SetUp. A null cast result means some
        // other editor type came back, and that is turned into an exception instead of being
        // dereferenced.
        editor.reset (dynamic_cast<SorvaneAudioProcessorEditor*> (harness->p.createEditor()));
        if (editor == nullptr)
            throw std::runtime_error ("the processor made no Sorvane editor");
        return *editor;
    }

    SorvaneAudioProcessor& processor() { return harness->p; }
    AppState& state() { return harness->p.state; }
    // Flushes the state's pending change messages synchronously, so listeners such as the engine
    // see edits before the test reads them.
    void deliver() { state().dispatchPendingMessages(); }

    void click (juce::Component& target, juce::Point<float> at) { mouse.click (target, at); }
    void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre().toFloat()); }

    // Clicks the button at that index in the newest dialog; each call site names the button it
    // means.
    void press (int index) { test::clickNewestDialogButton (mouse, index); }

    /** Note-ons and note-offs played into the processor from now on, one
        every `spacing` samples, each held for `length`. */
    void play (std::initializer_list<int> notes, juce::int64 spacing = kSamplesPerBeat, juce::int64 length = 20000)
    {
        // Events are scheduled from the harness clock. With the defaults, three notes start at 0,
        // 24000 and 48000 samples from now, each released 20000 samples later. The run then goes
        // to 72000 + 24000 = 96000 samples from now.
        juce::int64 at = harness->clock;
        for (const int n : notes)
        {
            harness->send (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), at);
            harness->send (juce::MidiMessage::noteOff (1, n), at + length);
            at += spacing;
        }
        harness->runTo (at + kSamplesPerBeat);
    }

    std::unique_ptr<test::CallbackHarness> harness;
    std::unique_ptr<SorvaneAudioProcessorEditor> editor;
    test::FakeMouse mouse;
};

//== MIDI import ==============================================================

TEST_F (EditorWorkflowTest, aDroppedFileBecomesChordsThatTheStripsIconAnalysesAgain)
{
    auto& e = open (Product::program);
    const Chord before ("D", "min", {}, {});
    state().progression = { before };

    // A text file and a MIDI file dropped together: the MIDI file is offered.
    const auto text = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("readme.txt");
    // The text file is in the list, but only the MIDI file reaches the import choice, which is
    // parented to the editor.
    e.filesDropped ({ text.getFullPathName(), fourBarsOfTriads().getFullPathName() }, 100, 100);
    ASSERT_EQ (liveOverlays().size(), 1);
    EXPECT_EQ (newestDialog()->getParentComponent(), &e);

    press (1); // "Detect Chords"
    auto* detect = e.importWorkflow.importDialog();
    // The SafePointer becomes null when the Detect dialog is deleted, and that later shows the
    // re-analyze dialog is a new component.
    const juce::Component::SafePointer<juce::Component> detectDialog (detect);
    auto* content = contentOf<DetectChordsContent> (detect);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (detect->getParentComponent(), &e);
    // The 6/8 meter and the 110 BPM read from the file fill the dialog's fields.
    EXPECT_EQ (content->tsNum, 6);
    EXPECT_EQ (content->bpmChip.editor.getText(), "110");

    press (1); // "Detect": the progression holds a chord, so the question follows
    press (1); // "Add"
    deliver();

    auto& s = state();
    ASSERT_GE (s.progression.size(), 2u);
    EXPECT_EQ (s.progression.front().id, before.id);
    // The retained import is anchored to the first imported chord, at index 1 after the kept D
    // minor.
    EXPECT_EQ (processor().retainedImport.anchorChordId, s.progression[1].id);
    EXPECT_EQ (s.meterNum, 6);
    EXPECT_EQ (s.meterDen, 8);
    EXPECT_FLOAT_EQ (processor().tempoValue.load(), 110.0f);
    EXPECT_TRUE (s.keyOverride.has_value());
    EXPECT_TRUE (test::lastToast (e.toastOverlay).endsWith (" added"));

    // The strip shows the icon; a click opens "Re-analyze MIDI" over the window.
    auto& icon = e.progressionPanel.getReanalyzeButton();
    ASSERT_TRUE (icon.isVisible());
    click (icon);
    auto* reanalyze = e.importWorkflow.importDialog();
    content = contentOf<DetectChordsContent> (reanalyze);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (detectDialog, nullptr); // a new dialog (the old one's memory may hold it)
    EXPECT_TRUE (content->autoMode);

    // Fixed two-beat chords; the tempo field is not the run's.
    click (*content, { 170.0f, 140.0f });  // "Fixed"
    // The cell's position depends on the content's layout once Fixed is selected.
    click (*content, { 170.0f, 260.0f });  // the half-note cell
    ASSERT_FALSE (content->autoMode);
    ASSERT_FLOAT_EQ (content->harmonicRhythmBeats, 2.0f);
    content->bpmChip.editor.setText ("200", juce::dontSendNotification);
    press (1); // "Re-analyze"
    deliver();

    ASSERT_EQ (s.progression.size(), 9u); // the chord before the import, then 16 beats in halves
    EXPECT_EQ (s.progression.front().id, before.id);
    EXPECT_EQ (processor().retainedImport.anchorChordId, s.progression[1].id);
    // Re-analysis keeps the tempo from the first import; the 200 typed into the chip does not
    // reach tempoValue.
    EXPECT_FLOAT_EQ (processor().tempoValue.load(), 110.0f);
    EXPECT_TRUE (icon.isVisible());

    // A saved progression loaded from the library lets the import go.
    ASSERT_FALSE (s.savedProgressions.empty());
    // Loading a saved progression replaces the document, so the retained import no longer applies:
    // the icon hides and clicking it opens nothing.
    s.loadSaved (s.savedProgressions.front()->id);
    deliver();
    EXPECT_FALSE (icon.isVisible());
    click (icon);
    EXPECT_EQ (e.importWorkflow.importDialog(), nullptr);
}

TEST_F (EditorWorkflowTest, aPickupFilesDownbeatChordStartsABarOfTheStripInTheFilesOwnMeter)
{
    auto& e = open (Product::program);
    // Zero for both meter fields marks a free meter, which lets the imported file set it.
    state().meterNum = state().meterDen = 0; // a free meter: the file brings its own

    // G on a 3/8 pickup bar, then C for a bar of 12/8 and F for the next.
    test::SmfFile smf (kTicks);
    auto& track = smf.track();
    // At 480 ticks per quarter, 3/8 is 720 ticks and 12/8 is 2880 ticks. So G fills ticks 0 to
    // 720, C fills 720 to 3600, and F fills 3600 to 6480.
    track.tempoBpm (0, 72).timeSignature (0, 3, 3).timeSignature (720, 12, 3);
    for (const int n : { 55, 59, 62 })
        track.note (0, 720, n);
    for (const int n : { 48, 60, 64, 67 })
        track.note (720, 3600, n);
    for (const int n : { 53, 57, 60, 65 })
        track.note (3600, 6480, n);
    e.importMidiFile (smf.write ("pickup-12-8.mid"));
    press (1); // "Detect Chords"
    auto* content = contentOf<DetectChordsContent> (e.importWorkflow.importDialog());
    ASSERT_NE (content, nullptr);
    // The dialog offers the meter that follows the pickup, not the pickup's own 3/8.
    EXPECT_EQ (content->tsNum, 12);
    EXPECT_EQ (content->tsDen, 8);
    press (1); // "Detect", at once into the empty progression
    deliver();
    // A few message-loop passes let the toolbar chip catch up with the meter change.
    test::runMessageLoopFor (5);

    EXPECT_EQ (state().meterNum, 12);
    EXPECT_EQ (state().meterDen, 8);
    EXPECT_EQ (e.toolbar.meterChip.value, "12/8");

    // A rest fills the pickup's bar: the downbeat's C starts bar 2, and every bar adds up.
    const auto& chords = state().progression;
    const auto downbeat = std::find_if (chords.begin(), chords.end(), [] (const Chord& c) { return c.root == "C"; });
    ASSERT_NE (downbeat, chords.end());
    double before = 0.0;
    for (auto it = chords.begin(); it != downbeat; ++it)
        before += it->duration;
    // The chords before C must sum to 6.0, a full 12/8 bar of six quarter-note beats. The pickup's
    // G alone covers 1.5 of them, and the leading rest covers the remainder.
    EXPECT_DOUBLE_EQ (before, 6.0);
    EXPECT_TRUE (chords.front().isRest());

    auto& strip = e.progressionPanel.getStrip();
    const int downbeatCard = (int) std::distance (chords.begin(), downbeat);
    ASSERT_EQ (strip.getNumCards(), (int) chords.size());
    const auto& segments = strip.getMeterSegments();
    ASSERT_FALSE (segments.empty());
    // Bar 2's first segment must start at the x of the card holding C, and no segment may report a
    // mismatch between chord durations and bar lengths.
    const auto bar2 = std::find_if (segments.begin(), segments.end(), [] (const auto& s) { return s.firstOfBar && s.bar == 2; });
    ASSERT_NE (bar2, segments.end());
    EXPECT_EQ (bar2->x, strip.getCard (downbeatCard)->getX());
    for (const auto& segment : segments)
        EXPECT_FALSE (segment.mismatch) << "bar " << segment.bar << segment.label;
}

TEST_F (EditorWorkflowTest, aHarmonizedMelodyTakesItsFilesMeter)
{
    auto& e = open (Product::program);
    state().meterNum = state().meterDen = 0;

    test::SmfFile smf (kTicks);
    auto& track = smf.track();
    track.timeSignature (0, 4, 2);
    for (juce::uint32 beat = 0; beat < 8; ++beat)
        track.note (beat * kTicks, beat * kTicks + 400, 60 + (int) beat % 5);
    e.importMidiFile (smf.write ("melody-4-4.mid"));
    press (0); // "Harmonize Melody"
    ASSERT_NE (contentOf<HarmonizeMelodyContent> (e.importWorkflow.importDialog()), nullptr);
    press (1); // "Harmonize"
    deliver();
    test::runMessageLoopFor (5);

    // Harmonizing the two bars gives two chords, and the file's 4/4 becomes the document and
    // toolbar meter.
    EXPECT_EQ (state().progression.size(), 2u);
    EXPECT_EQ (state().meterNum, 4);
    EXPECT_EQ (state().meterDen, 4);
    EXPECT_EQ (e.toolbar.meterChip.value, "4/4");
}

TEST_F (EditorWorkflowTest, drumsOnChannelTenAreLeftOutOfTheChordsAndTheDialogSaysSo)
{
    auto& e = open (Product::program);

    // C F G7 C, a bar each, with kick, snare and hi-hat on channel 10.
    test::SmfFile smf (kTicks);
    auto& keys = smf.track();
    keys.timeSignature (0, 4, 2);
    // Four voicings with a bass note: C, F, G7 and C again. The drums go on a separate track.
    const std::vector<int> harmony[] { { 48, 60, 64, 67 }, { 53, 60, 65, 69 }, { 43, 59, 62, 65 }, { 48, 60, 64, 67 } };
    auto& drums = smf.track();
    for (juce::uint32 bar = 0; bar < 4; ++bar)
    {
        const auto at = bar * 4 * kTicks;
        for (const int n : harmony[bar])
            keys.note (at, at + 4 * kTicks, n);
        for (juce::uint32 eighth = 0; eighth < 8; ++eighth)
        {
            const auto hit = at + eighth * kTicks / 2;
            drums.note (hit, hit + 60, 42, 80, 10);
            // Each eighth gets a hi-hat (42) and either a kick (36, on eighths 0 and 4) or a snare
            // (38), all on channel 10.
            drums.note (hit, hit + 120, eighth % 4 == 0 ? 36 : 38, 100, 10);
        }
    }
    e.importMidiFile (smf.write ("band-with-drums.mid"));
    press (1); // "Detect Chords"
    auto* dialog = e.importWorkflow.importDialog();
    auto* content = contentOf<DetectChordsContent> (dialog);
    ASSERT_NE (content, nullptr);
    // 4 bars × 8 eighths × 2 hits gives 64 drum notes. Drums start excluded, and the dialog grows
    // by one row to show the option.
    EXPECT_EQ (content->drumNoteCount(), 64);
    EXPECT_FALSE (content->includeDrums);
    EXPECT_EQ (content->getHeight(), DetectChordsContent::kHeight + DetectChordsContent::kDrumsRowHeight);

    // The check box includes them; again leaves them out.
    click (*content, { 60.0f, 517.0f });
    EXPECT_TRUE (content->includeDrums);
    click (*content, { 60.0f, 517.0f });
    EXPECT_FALSE (content->includeDrums);

    press (1); // "Detect"
    deliver();
    juce::StringArray names;
    for (const auto& chord : state().progression)
        names.add (chord.display);
    // With drums left out, the detected names match the keyboard part chord for chord.
    EXPECT_EQ (names.joinIntoString (" "), "C F G7 C");
}

TEST_F (EditorWorkflowTest, aFileThatIsNoMidiFileOrHoldsNoNotesIsNamedAndOpensNothingOnEitherRoad)
{
    test::OnDesktop::ignoreXErrors();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("unusable-imports");
    folder.deleteRecursively();
    folder.createDirectory();

    const juce::String text ("C  Am  F  G\nrepeat twice\n");
    // Three unusable files: text saved with a .mid name, a valid SMF cut to half its bytes, and a
    // well-formed SMF holding only tempo and meter events.
    folder.getChildFile ("chords.mid").replaceWithText (text);
    juce::MemoryBlock cut;
    fourBarsOfTriads().loadFileAsData (cut);
    cut.setSize (cut.getSize() / 2);
    folder.getChildFile ("half.mid").replaceWithData (cut.getData(), cut.getSize());
    test::SmfFile silent (kTicks);
    silent.track().tempoBpm (0, 80).timeSignature (0, 4, 2);
    folder.getChildFile ("tempo-only.mid").replaceWithData (silent.bytes().getData(), silent.bytes().getSize());

    struct Case
    {
        const char* name;
        const char* toast;
    };
    const Case cases[] = {
        { "chords.mid", "chords.mid could not be read as a MIDI file" },
        { "half.mid", "half.mid could not be read as a MIDI file" },
        { "tempo-only.mid", "tempo-only.mid holds no notes" },
    };

    auto& e = open (Product::program);
    const Chord before ("D", "min", {}, {});
    // Each file is tried both dropped and through the toolbar's chooser. The test drives the
    // chooser by setting its browser's root and file name, then ending its modal state.
    for (const bool fromMenu : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (fromMenu ? " from the menu" : " dropped"));
            state().progression = { before };
            const auto file = folder.getChildFile (c.name);
            if (fromMenu)
            {
                e.toolbar.onImportMidi();
                auto* chooser = test::openFileDialog ("Import MIDI file");
                ASSERT_NE (chooser, nullptr);
                auto* browser = test::browserIn (*chooser);
                ASSERT_NE (browser, nullptr);
                browser->setRoot (folder);
                browser->setFileName (c.name);
                chooser->exitModalState (1); // as its open button does
            }
            else
            {
                e.filesDropped ({ file.getFullPathName() }, 100, 100);
            }

            // Consecutive cases say different things, so the record's last
            // notice changing to this case's shows that this file was refused.
            EXPECT_TRUE (test::runMessageLoopUntil ([&] { return test::lastToast (e.toastOverlay) == c.toast; }))
                << test::lastToast (e.toastOverlay);
            EXPECT_TRUE (liveOverlays().isEmpty());
            EXPECT_EQ (e.importWorkflow.importDialog(), nullptr);
            // A refused file leaves the progression untouched: only the D minor chord remains,
            // with the same id.
            ASSERT_EQ (state().progression.size(), 1u);
            EXPECT_EQ (state().progression[0].id, before.id);
        }
    }
    folder.deleteRecursively();
}

//== Host MIDI capture ========================================================

TEST_F (EditorWorkflowTest, aCaptureFromTheToolbarIsHarmonizedAndItsFileGoesWithItsRoad)
{
    auto& e = open (Product::plugin);
    // Key Trigger Mode starts on so the test can see the capture switch it off and Stop restore
    // it.
    state().keyboardTriggerEnabled = true;

    click (e.toolbar.captureButton);
    auto* overlay = e.hostCapture.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), &e);
    // The capture overlay covers the whole editor.
    EXPECT_EQ (overlay->getBounds(), e.getLocalBounds());
    EXPECT_FALSE (state().keyboardTriggerEnabled);

    // A zoomed window stays covered, the Stop button under its middle.
    e.setZoom (1.5f);
    EXPECT_EQ (overlay->getBounds(), e.getLocalBounds());
    // At zoom 1.5 the Stop button is 120 × 40, centred horizontally, with its top 20 pixels below
    // the vertical centre.
    EXPECT_EQ (overlay->stopButton.getBounds(), juce::Rectangle<int> (e.getWidth() / 2 - 60, e.getHeight() / 2 + 20, 120, 40));

    // Two beats of silence, then C E G C, a beat each.
    harness->run (2 * kSamplesPerBeat);
    // Four notes one beat apart, each held 20000 samples, then one more beat of run.
    play ({ 60, 64, 67, 72 });

    click (overlay->stopButton);
    EXPECT_EQ (e.hostCapture.getOverlay(), nullptr);
    EXPECT_FALSE (processor().capturing.load());
    EXPECT_TRUE (state().keyboardTriggerEnabled);
    // Stop writes exactly one capture file and opens the import choice for it.
    ASSERT_EQ (capturedFiles().size(), 1);
    ASSERT_EQ (liveOverlays().size(), 1); // the import choice

    press (0); // "Harmonize Melody"
    auto* harmonize = contentOf<HarmonizeMelodyContent> (e.importWorkflow.importDialog());
    ASSERT_NE (harmonize, nullptr);
    // A captured single line defaults to monophonic harmonizing.
    EXPECT_FALSE (harmonize->polyphonic);
    click (*harmonize, { 300.0f, 140.0f }); // one chord a beat
    ASSERT_FLOAT_EQ (harmonize->harmonicRhythmBeats, 1.0f);
    press (1); // "Harmonize": the progression is empty, so it runs at once
    deliver();

    // The silence was trimmed: one placeholder per note.
    const auto& chords = state().progression;
    // The two silent beats at the start are trimmed, so each played note becomes one chord and the
    // first melody event sits at time 0.
    ASSERT_EQ (chords.size(), 4u);
    EXPECT_EQ (chords[0].melodyNote, "C");
    EXPECT_EQ (chords[1].melodyNote, "E");
    EXPECT_EQ (chords[2].melodyNote, "G");
    EXPECT_EQ (chords[3].melodyNote, "C");
    EXPECT_EQ (test::lastToast (e.toastOverlay), "Melody imported");
    const auto melody = processor().engine.getMelodyEvents();
    // Eight events are four note-ons and four note-offs, on channel 2 rather than the channel 1
    // they were played on.
    ASSERT_EQ (melody.size(), 8u);
    EXPECT_EQ (melody.front().message.getChannel(), 2);
    EXPECT_DOUBLE_EQ (melody.front().time, 0.0);

    // The road has ended: its file is gone.
    EXPECT_TRUE (test::runMessageLoopUntil ([] { return capturedFiles().isEmpty(); }));
}

TEST_F (EditorWorkflowTest, nothingPlayedDuringACaptureSaysSoAndOpensNothing)
{
    auto& e = open (Product::plugin);
    click (e.toolbar.captureButton);
    // A note-off with no note-on inside the capture counts as nothing played.
    harness->send (juce::MidiMessage::noteOff (1, 60), harness->clock + 100); // a key released, none struck
    harness->run (kSamplesPerBeat);

    click (e.hostCapture.getOverlay()->stopButton);
    deliver();
    EXPECT_EQ (test::lastToast (e.toastOverlay), "No MIDI captured");
    EXPECT_TRUE (liveOverlays().isEmpty());
    EXPECT_TRUE (capturedFiles().isEmpty());
}

TEST_F (EditorWorkflowTest, closingTheWindowEndsTheCaptureRoadWithoutLeavingFiles)
{
    struct Case
    {
        const char* label;
        bool stopFirst; // Stop pressed: a file waits at the import choice
    };
    for (const auto c : { Case { "capturing", false }, Case { "at the import choice", true } })
    {
        SCOPED_TRACE (c.label);
        auto& e = open (Product::plugin);
        state().keyboardTriggerEnabled = true;
        // Starts the capture directly through the toolbar's handler, without a click.
        e.toolbar.onCaptureMidi();
        play ({ 60, 64 });
        if (c.stopFirst)
        {
            click (e.hostCapture.getOverlay()->stopButton);
            ASSERT_EQ (capturedFiles().size(), 1);
        }

        // Destroying the editor mid-capture must stop capturing, free the capture buffer's
        // storage, close overlays and delete any capture file.
        editor.reset();
        test::runMessageLoopFor (10);
        EXPECT_FALSE (processor().capturing.load());
        EXPECT_EQ (processor().captureBuffer.capacity(), 0u);
        EXPECT_TRUE (liveOverlays().isEmpty());
        EXPECT_TRUE (capturedFiles().isEmpty());
        // A capture cut off by the window stays as it left Key Trigger Mode.
        EXPECT_EQ (state().keyboardTriggerEnabled, c.stopFirst);
    }
}

//== Pattern mode =============================================================

TEST_F (EditorWorkflowTest, theIntroductionShowsOnceInEachProduct)
{
    for (const auto product : { Product::program, Product::plugin })
    {
        SCOPED_TRACE (product == Product::program ? "program" : "plug-in");
        // Both records are cleared for each product, so the second product also sees a first run.
        test::ScopedPreferences::clear();
        onceMarkerFile (PatternWorkflow::kIntroMarker).deleteFile();
        auto& e = open (product);

        click (e.toolbar.patternButton);
        auto* intro = e.patternWorkflow.getIntro();
        ASSERT_NE (intro, nullptr);
        // The intro is attached to the top-level component.
        EXPECT_EQ (intro->getParentComponent(), e.getTopLevelComponent());
        EXPECT_EQ (e.patternWorkflow.getDialog(), nullptr);
        // Showing the intro writes both the marker file and the preference flag.
        EXPECT_TRUE (onceMarkerFile (PatternWorkflow::kIntroMarker).existsAsFile());
        EXPECT_TRUE (juce::PropertiesFile (sorvanePrefsOptions()).getBoolValue (PatternWorkflow::kIntroPreference));

        // "Got it!" leads on to Create Pattern.
        click (intro->getGotItButton());
        // Create Pattern opens asynchronously after Got it!, so the loop waits for it.
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return e.patternWorkflow.getDialog() != nullptr; }));
        EXPECT_EQ (e.patternWorkflow.getIntro(), nullptr);
        ASSERT_NE (contentOf<CreatePatternContent> (e.patternWorkflow.getDialog()), nullptr);
        press (0);

        // Once shown, never again: not in this window, nor in a new one, and
        // either record alone is enough.
        for (const bool keepMarker : { true, false })
        {
            // The second pass deletes the marker, leaving only the preference flag to suppress the
            // intro.
            if (! keepMarker)
                onceMarkerFile (PatternWorkflow::kIntroMarker).deleteFile();
            auto& again = reopen();
            click (again.toolbar.patternButton);
            EXPECT_EQ (again.patternWorkflow.getIntro(), nullptr);
            EXPECT_NE (contentOf<CreatePatternContent> (again.patternWorkflow.getDialog()), nullptr);
            press (0);
        }
    }
}

TEST_F (EditorWorkflowTest, aPatternPlayedAndConfirmedPlaysFromTheEngineAndLightsTheButton)
{
    // Marks the intro as already shown, so the Pattern button goes straight to Create Pattern.
    markShownOnce (PatternWorkflow::kIntroMarker, PatternWorkflow::kIntroPreference);
    auto& e = open (Product::program);
    state().progression = { Chord ("C", "maj", {}, {}), Chord ("F", "maj", {}, {}) };
    state().keyboardTriggerEnabled = true;

    click (e.toolbar.patternButton);
    auto* create = contentOf<CreatePatternContent> (e.patternWorkflow.getDialog());
    ASSERT_NE (create, nullptr);
    // Without a count-in the recording starts at once, so the notes played next fall inside it.
    create->preCount = false;
    press (2); // "Record"

    auto* overlay = e.patternWorkflow.recorder().getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), &e);
    EXPECT_EQ (overlay->getBounds(), e.getLocalBounds());
    // Recording shows the metronome, enables the click and suspends Key Trigger Mode; Stop
    // reverses the last two.
    EXPECT_TRUE (overlay->showMetronome);
    EXPECT_TRUE (processor().clickEnabled.load());
    EXPECT_FALSE (state().keyboardTriggerEnabled);

    // Three notes a beat apart, each held 12000 samples, which is half a beat.
    play ({ 60, 64, 67 }, kSamplesPerBeat, 12000);
    click (overlay->stopButton);
    EXPECT_EQ (e.patternWorkflow.recorder().getOverlay(), nullptr);
    EXPECT_FALSE (processor().clickEnabled.load());
    EXPECT_TRUE (state().keyboardTriggerEnabled);

    // Waiting for Confirm, the recording is neither played nor saved.
    auto* confirm = e.patternWorkflow.getDialog();
    ASSERT_NE (contentOf<ConfirmPatternContent> (confirm), nullptr);
    EXPECT_EQ (confirm->getParentComponent(), &e);
    EXPECT_EQ (e.progressionPanel.getPattern(), nullptr);
    // Until Confirm, neither the panel nor the state's pattern holds the recording, and the button
    // stays unlit.
    EXPECT_TRUE (state().getPatternHook().notes.empty());
    EXPECT_FALSE (e.toolbar.patternButton.active);

    // The preview plays the recording; closing the dialog stops it.
    click (*contentOf<ConfirmPatternContent> (confirm), { 20.0f, 20.0f });
    EXPECT_TRUE (processor().previewReplayActive.load());
    press (2); // "Confirm"
    EXPECT_FALSE (processor().previewReplayActive.load());
    EXPECT_TRUE (processor().engine.patternEnabled.load());
    EXPECT_EQ (processor().engine.currentPattern().notes.size(), 3u);
    EXPECT_EQ (state().getPatternHook().notes.size(), 3u);
    ASSERT_NE (e.progressionPanel.getPattern(), nullptr);
    EXPECT_DOUBLE_EQ (e.progressionPanel.getPattern()->totalBeats, 4.0);
    EXPECT_TRUE (e.toolbar.patternButton.active);
    // An active button is filled with the purple accent. When inactive, it goes back to the
    // theme's button fill.
    EXPECT_EQ (e.toolbar.patternButton.findColour (juce::TextButton::buttonColourId), Theme::accentPurple.get());

    // With a pattern held the button opens Confirm Pattern at once; Clear ends pattern mode.
    click (e.toolbar.patternButton);
    ASSERT_NE (contentOf<ConfirmPatternContent> (e.patternWorkflow.getDialog()), nullptr);
    press (0); // "Clear"
    EXPECT_FALSE (processor().engine.patternEnabled.load());
    EXPECT_TRUE (processor().engine.currentPattern().notes.empty());
    EXPECT_EQ (e.progressionPanel.getPattern(), nullptr);
    EXPECT_FALSE (e.toolbar.patternButton.active);
    EXPECT_EQ (e.toolbar.patternButton.findColour (juce::TextButton::buttonColourId), Theme::buttonFill.get());
}

TEST_F (EditorWorkflowTest, aHostSyncedRecordingInThePluginFollowsTheHostsTransport)
{
    markShownOnce (PatternWorkflow::kIntroMarker, PatternWorkflow::kIntroPreference);
    auto& e = open (Product::plugin);
    state().progression = { Chord ("C", "maj", {}, {}) };

    click (e.toolbar.patternButton);
    auto* create = contentOf<CreatePatternContent> (e.patternWorkflow.getDialog());
    ASSERT_NE (create, nullptr);
    // Host sync makes the recording wait for the host's transport instead of starting on its own.
    create->recordFromDaw = true;
    press (2); // "Record"

    auto* overlay = e.patternWorkflow.recorder().getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->statusText.startsWith ("Waiting for DAW"));
    // Arming installs the processor's capture-started callback, and it is cleared once the
    // recording ends.
    EXPECT_TRUE (processor().onCaptureStarted != nullptr);

    // The recording holds the capture buffer: no host capture starts meanwhile.
    e.toolbar.onCaptureMidi();
    // The pattern recording holds the capture buffer, so a host capture asked for now does not
    // start.
    EXPECT_FALSE (e.hostCapture.isRunning());

    // The host plays 3/4 at 90 from beat 2; the recording starts at the next bar line.
    auto& host = harness->host;
    host.reporting = true;
    host.playing = true;
    host.bpm = 90.0;
    host.numerator = 3;
    host.denominator = 4;
    // At ppq 2.0 in 3/4 the next bar line is ppq 3.0, one beat away.
    host.ppq = 2.0;
    // 48000 × 60 / 90 = 32000 samples per beat.
    const juce::int64 samplesPerBeat = 32000; // at 90 BPM
    // One beat plus a buffer crosses the bar line. timerCallback is then called directly so the
    // overlay picks up the change without waiting for a timer.
    harness->run (samplesPerBeat + 1024);
    processor().timerCallback();
    EXPECT_EQ (overlay->statusText, "Recording pattern...");

    // Notes half a beat apart, so all three land inside the single 3-beat bar being recorded.
    play ({ 60, 64, 67 }, samplesPerBeat / 2, 8000);
    harness->run (3 * samplesPerBeat); // past the end of the one bar
    processor().timerCallback();

    auto* confirm = e.patternWorkflow.getDialog();
    ASSERT_NE (contentOf<ConfirmPatternContent> (confirm), nullptr);
    EXPECT_EQ (e.patternWorkflow.recorder().getOverlay(), nullptr);
    EXPECT_TRUE (processor().onCaptureStarted == nullptr);
    const auto& recorded = e.patternWorkflow.keeper().candidate();
    EXPECT_EQ (recorded.settings.tsNum, 3);
    EXPECT_EQ (recorded.settings.tsDen, 4);
    EXPECT_FLOAT_EQ (recorded.settings.bpm, 90.0f);
    EXPECT_FALSE (recorded.settings.preCount);
    // The candidate is one 3/4 bar of 3.0 beats, at the host's tempo and meter, with no count-in.
    EXPECT_DOUBLE_EQ (recorded.totalBeats, 3.0);
    EXPECT_EQ (recorded.notes.size(), 3u);

    // Dismissed, the recording leaves pattern mode as it was.
    confirm->dismiss (-1);
    test::runMessageLoopFor (5);
    EXPECT_FALSE (e.patternWorkflow.keeper().hasPattern());
    EXPECT_FALSE (processor().engine.patternEnabled.load());
    EXPECT_FALSE (e.toolbar.patternButton.active);
}

TEST_F (EditorWorkflowTest, closingTheWindowAtConfirmStopsThePreviewAndKeepsNoRecording)
{
    markShownOnce (PatternWorkflow::kIntroMarker, PatternWorkflow::kIntroPreference);
    auto& e = open (Product::plugin);
    state().progression = { Chord ("C", "maj", {}, {}) };
    click (e.toolbar.patternButton);
    contentOf<CreatePatternContent> (e.patternWorkflow.getDialog())->preCount = false;
    press (2);
    play ({ 60, 64, 67 });
    click (e.patternWorkflow.recorder().getOverlay()->stopButton);
    auto* confirm = contentOf<ConfirmPatternContent> (e.patternWorkflow.getDialog());
    ASSERT_NE (confirm, nullptr);
    click (*confirm, { 20.0f, 20.0f });
    ASSERT_TRUE (processor().previewReplayActive.load());

    editor.reset();
    // Destroying the editor stops the preview and leaves pattern mode off with no stored notes.
    EXPECT_FALSE (processor().previewReplayActive.load());
    EXPECT_TRUE (liveOverlays().isEmpty());
    EXPECT_FALSE (processor().engine.patternEnabled.load());
    EXPECT_TRUE (processor().engine.currentPattern().notes.empty());

    // The next window has no pattern to show either.
    auto& next = reopen();
    EXPECT_FALSE (next.patternWorkflow.keeper().hasPattern());
    EXPECT_FALSE (next.toolbar.patternButton.active);
}

TEST_F (EditorWorkflowTest, closingTheWindowDuringARecordingEndsItUnprocessed)
{
    struct Case
    {
        const char* label;
        Product product;
        bool fromHost;
    };
    const Case cases[] = {
        { "counting in with the metronome", Product::program, false },
        { "armed for the host", Product::plugin, true },
    };

    markShownOnce (PatternWorkflow::kIntroMarker, PatternWorkflow::kIntroPreference);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& e = open (c.product);
        state().progression = { Chord ("C", "maj", {}, {}) };
        state().keyboardTriggerEnabled = true;
        click (e.toolbar.patternButton);
        contentOf<CreatePatternContent> (e.patternWorkflow.getDialog())->recordFromDaw = c.fromHost;
        press (2);
        // Both cases have the recorder running at close: counting in with the metronome in the
        // program, and waiting for the host in the plug-in.
        ASSERT_TRUE (e.patternWorkflow.recorder().isRunning());
        play ({ 60, 64 });
        deliver();

        editor.reset();
        test::runMessageLoopFor (10);
        // A second deliver flushes any messages posted while the editor was torn down.
        deliver();

        auto& p = processor();
        EXPECT_FALSE (p.clickEnabled.load());
        EXPECT_FALSE (p.capturing.load());
        EXPECT_TRUE (p.onCaptureStarted == nullptr);
        EXPECT_TRUE (p.onCaptureFinished == nullptr);
        EXPECT_TRUE (p.onCaptureCancelled == nullptr);
        // All five sync-capture flags must be down, so no later audio callback acts on the
        // abandoned recording.
        for (const auto* flag : { &p.syncCaptureArmed, &p.syncCaptureRecording, &p.syncCaptureStarted,
                                  &p.syncCaptureFinished, &p.syncCaptureCancelled })
            EXPECT_FALSE (flag->load());
        EXPECT_TRUE (state().keyboardTriggerEnabled);
        EXPECT_TRUE (liveOverlays().isEmpty());
        EXPECT_TRUE (p.engine.currentPattern().notes.empty());
        // No toast is queued for a recording the window cut off.
        EXPECT_TRUE (state().pendingToast.isEmpty());
    }
}

} // namespace
} // namespace sorvane
