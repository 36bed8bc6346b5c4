/*
 * Tests the import workflow from the outside, by calling ImportWorkflow's entry points, pressing
 * buttons on the newest dialog overlay and inspecting the processor's AppState and the dialog
 * contents. Fixture builders write small Standard MIDI Files with SmfFile: chords, a single melody
 * line, drums on channel 10, a hidden upbeat and a meter change. The tests cover the
 * Harmonize/Detect choice, drag-and-drop filtering, files that cannot be read, the Detect and
 * Harmonize dialogs, re-analysis of the retained import, and the deletion of captured files.
 * Dialogs open on a later message-loop turn, so after each press the message loop must run before
 * the next dialog or result can be checked.
 */
#include "ui/import/ImportWorkflow.h"

#include "ui/import/DetectChordsContent.h"
#include "ui/import/HarmonizeMelodyContent.h"
#include "engine/processor/ImportRuns.h"
#include "ui/look/Theme.h"

#include "engine/support/ProcessorTestSupport.h"
#include "ui/support/FindChild.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "support/MidiFixtures.h"
#include "ui/support/StandInEditor.h"
#include "ui/support/TestWindow.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using test::contentOf;
using test::SmfFile;

// Ticks per quarter note for every fixture, so all positions are multiples of it: a four-beat span
// is 1920 ticks and a thirty-second note is 60.
constexpr int kTicks = 480;

/** Four bars of triads at 110 BPM in 6/8 (or without a time signature). */
SmfFile chords (int bars = 4, bool withMeter = true)
{
    SmfFile smf (kTicks);
    // SmfFile's time-signature denominator is a power of two, as in the file format: 3 gives
    // eighths, so the dialog later reads 6/8.
    auto& track = smf.track();
    track.tempoBpm (0, 110);
    if (withMeter)
        track.timeSignature (0, 6, 3);
    for (int bar = 0; bar < bars; ++bar)
    {
        // Each pass covers four quarters: bar 2 starts at 2 * 4 * 480 = 3840 and ends at 5760, so
        // four passes end at 16 quarters, the endTick the Detect test expects.
        const auto start = (juce::uint32) (bar * 4 * kTicks);
        const auto end = start + 4 * kTicks;
        // A C-E-G triad held across the whole span, so three notes always sound together and the
        // material counts as polyphonic.
        track.note (start, end, 60).note (start, end, 64).note (start, end, 67);
    }
    return smf;
}

/** A one-line melody: one note per beat for `beats` beats. */
SmfFile melody (int beats = 8)
{
    SmfFile smf (kTicks);
    auto& track = smf.track();
    for (int beat = 0; beat < beats; ++beat)
        track.note ((juce::uint32) (beat * kTicks), (juce::uint32) (beat * kTicks + 400), 60 + beat % 5);
    return smf;
}

/** The chords() file with a kit on channel 10: an open hi-hat and a side
    stick ringing through every quarter, which as pitches (F#, C#) would
    change every chord. */
SmfFile chordsWithDrums()
{
    auto smf = chords();
    auto& kit = smf.track();
    for (juce::uint32 beat = 0; beat < 16; ++beat)
    {
        const auto at = beat * kTicks;
        // The last two arguments are velocity and channel, so both kit notes go to channel 10;
        // they end 10 ticks short of the next beat, and 16 beats of two notes give the 32 drum
        // notes the re-analysis test counts.
        kit.note (at, at + kTicks - 10, 46, 80, 10).note (at, at + kTicks - 10, 37, 110, 10);
    }
    return smf;
}

/** A tune in 4/4 whose one-beat upbeat the file writes as the start of a
    whole first bar: a melody note, then a bar each of C F G C, the bass on
    every beat and the chord after it. */
SmfFile hiddenUpbeat()
{
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.timeSignature (0, 4, 2);
    // The lone melody note fills beat one, and every later event is offset by one beat, so the
    // harmony's bars start a beat after the file's bars.
    track.note (0, kTicks, 79);
    const int roots[] = { 0, 5, 7, 0 };
    for (int bar = 0; bar < 4; ++bar)
        for (int beat = 0; beat < 4; ++beat)
        {
            // For bar 1 (F, root 5), beat 0: at = (1 + 4 + 0) * 480 = 2400, giving bass 41 on
            // channel 2, a 65/69/72 triad on channel 3 half a beat later, and melody note 77.
            const auto at = (juce::uint32) ((1 + bar * 4 + beat) * kTicks);
            const int root = roots[bar];
            track.note (at, at + kTicks / 2, 36 + root, 90, 2);
            track.note (at + kTicks / 2, at + kTicks, 60 + root, 90, 3)
                .note (at + kTicks / 2, at + kTicks, 64 + root, 90, 3)
                .note (at + kTicks / 2, at + kTicks, 67 + root, 90, 3);
            // The melody alternates between the root's octave and the third above it: 72 + root on
            // even beats, 76 + root on odd ones.
            track.note (at, at + kTicks, 72 + root + (beat % 2) * 4);
        }
    return smf;
}

/** C and F in 4/4, then G7 and C in 3/4, a bar each. */
SmfFile meterChange()
{
    SmfFile smf (kTicks);
    auto& track = smf.track();
    // The meter switches to 3/4 at tick 3840, after two 4/4 bars.
    track.timeSignature (0, 4, 2).timeSignature (8 * kTicks, 3, 2);
    const std::vector<int> bars[] { { 48, 60, 64, 67 }, { 53, 60, 65, 69 }, { 43, 59, 62, 65, 67 }, { 48, 60, 64, 67 } };
    // Bar boundaries of 4, 4, 3 and 3 quarters. The fifth entry is the end of the last bar, so
    // each bar reads its end from starts[bar + 1].
    const juce::uint32 starts[] { 0, 4 * kTicks, 8 * kTicks, 11 * kTicks, 14 * kTicks };
    for (size_t bar = 0; bar < 4; ++bar)
        for (const int note : bars[bar])
            track.note (starts[bar], starts[bar + 1], note);
    return smf;
}

/** Each chord as "name@start" in beats from the first. */
juce::String layoutOf (const std::vector<Chord>& progression)
{
    juce::StringArray names;
    double beat = 0.0;
    for (const auto& chord : progression)
    {
        names.add ((chord.isRest() ? juce::String ("-") : chord.display) + "@" + juce::String (beat));
        beat += chord.duration;
    }
    return names.joinIntoString (" ");
}

class ImportWorkflowTest : public ::testing::Test
{
protected:
    // The members are initialised in declaration order. The processor must exist before state
    // binds to it, and window is declared before editor, so the window exists when the editor is
    // added to it.
    ImportWorkflowTest()
        : processor (test::makeProcessor (Deliverable::plugin)),
          state (processor->state),
          editor (window.add (std::make_unique<test::StandInEditor> (*processor), window.getLocalBounds())),
          workflow (std::make_unique<ImportWorkflow> (*processor, editor))
    {
        // darkMode is a static set through the class, so it is reset for each test and does not
        // carry over from an earlier one.
        Theme::darkMode = false;
        // Tests that expect a run to apply at once rely on this empty progression, because a
        // non-empty one makes the workflow ask Add or Overwrite first.
        state.progression.clear(); // a new document holds two chords
    }

    ~ImportWorkflowTest() override
    {
        // The workflow goes first, which is when it deletes captured files still in use. Any
        // overlays left over are then deleted from a copied array, so deleting one cannot disturb
        // the list being walked.
        workflow.reset();
        for (auto* overlay : juce::Array<SorvaneDialogOverlay*> (liveOverlays()))
            delete overlay;
        test::runMessageLoopFor (10);
        // Clears modifier state that FakeMouse clicks may have set, so that it does not leak into
        // the next test.
        juce::ModifierKeys::currentModifiers = {};
    }

    /** Presses `index` on the newest dialog and lets the loop run what it posts. */
    static void press (int index)
    {
        auto* overlay = test::newestDialog();
        ASSERT_NE (overlay, nullptr);
        // A SafePointer turns null once the overlay is deleted, which is the signal that the
        // dismissal has finished.
        juce::Component::SafePointer<SorvaneDialogOverlay> gone (overlay);
        overlay->dismiss (index);
        test::runMessageLoopUntil ([&] { return gone == nullptr; });
        // A further short run lets callbacks posted by the dismissal, such as opening the next
        // dialog or question, take place before the caller checks state.
        test::runMessageLoopFor (5);
    }

    // In the import dialogs, button 1 is the action button (Detect or Harmonize), so its enabled
    // flag tells whether a run is possible.
    static bool actionEnabled (SorvaneDialogOverlay* overlay) { return overlay->getButton (1)->isEnabled(); }

    // Counts buttons by probing indices from 0 until getButton returns null, so it assumes the
    // buttons are numbered without gaps.
    static int buttonCount (SorvaneDialogOverlay* overlay)
    {
        int count = 0;
        while (overlay->getButton (count) != nullptr)
            ++count;
        return count;
    }

    /** The import choice for `file`, then `choice` pressed (0 Harmonize, 1 Detect). */
    SorvaneDialogOverlay* chooseFor (const juce::File& file, int choice)
    {
        // importMidiFile opens the Harmonize/Detect choice, press runs the loop until the chosen
        // dialog is open, and importDialog then returns it.
        workflow->importMidiFile (file);
        press (choice);
        return workflow->importDialog();
    }

    std::unique_ptr<SorvaneAudioProcessor> processor;
    AppState& state;
    test::TestWindow window;
    test::StandInEditor& editor;
    std::unique_ptr<ImportWorkflow> workflow;
    test::FakeMouse mouse;
};

//== The import choice ==========================================================

TEST_F (ImportWorkflowTest, TheChoiceOpensTheChosenDialogOnALaterTurn)
{
    struct Case
    {
        const char* label;
        int result;
        bool detect, harmonize;
    };
    // Result -1 stands for a dismissal without any button; Cancel and -1 both leave no import
    // dialog open.
    const Case cases[] = {
        { "Harmonize Melody", 0, false, true },
        { "Detect Chords", 1, true, false },
        { "Cancel", 2, false, false },
        { "dismissed", -1, false, false },
    };

    const auto file = chords().write ("choice.mid");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        workflow->importMidiFile (file);
        auto* choice = test::newestDialog();
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (buttonCount (choice), 3);

        choice->dismiss (c.result);
        // Straight after dismiss no dialog exists yet, because the workflow posts the opening
        // rather than doing it inside the choice's callback.
        EXPECT_EQ (workflow->importDialog(), nullptr); // not inside the choice's callback
        test::runMessageLoopFor (20);

        auto* dialog = workflow->importDialog();
        EXPECT_EQ (contentOf<DetectChordsContent> (dialog) != nullptr, c.detect);
        EXPECT_EQ (contentOf<HarmonizeMelodyContent> (dialog) != nullptr, c.harmonize);
        // closeImportDialog is also called when nothing was opened, so it must tolerate an empty
        // slot.
        workflow->closeImportDialog();
        EXPECT_EQ (workflow->importDialog(), nullptr);
        test::runMessageLoopFor (5);
    }
}

TEST_F (ImportWorkflowTest, ADropImportsItsFirstMidiFile)
{
    // Only the song.mid path is written to disk. notes.txt and SONG.MIDI are bare paths, so the
    // check works on names and extensions and does not need the files to exist.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto text = folder.getChildFile ("notes.txt").getFullPathName();
    const auto upper = folder.getChildFile ("SONG.MIDI").getFullPathName();
    const auto mid = chords().write ("song.mid").getFullPathName();

    struct Case
    {
        const char* label;
        juce::StringArray paths;
        juce::String expected;
    };
    const Case cases[] = {
        { "a text file and a MIDI file", { text, mid }, mid },
        { "either extension, any case, the first in drop order", { text, upper, mid }, upper },
        { "a text file alone", { text }, {} },
        { "a relative path", { "song.mid" }, {} },
        { "nothing", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (ImportWorkflow::isInterestedInFileDrag (c.paths), c.expected.isNotEmpty());
        const auto first = ImportWorkflow::firstMidiFileOf (c.paths);
        EXPECT_EQ (first.has_value() ? first->getFullPathName() : juce::String(), c.expected);
    }

    // What the editor's filesDropped does with it.
    if (const auto file = ImportWorkflow::firstMidiFileOf ({ text, mid }))
        workflow->importMidiFile (*file);
    ASSERT_NE (test::newestDialog(), nullptr);
    EXPECT_EQ (buttonCount (test::newestDialog()), 3);
}

TEST_F (ImportWorkflowTest, AFileThatIsNoMidiFileOrHoldsNoNotesOpensNothingAndSaysWhy)
{
    // sizeof on a string literal counts its trailing null, so "ab" gives 3 and the block keeps 2
    // bytes.
    const auto textBytes = [] (const auto& text) { return juce::MemoryBlock (text, sizeof (text) - 1); }; // without the final 0
    auto truncated = chords().bytes();
    // Cutting seven bytes from a valid file leaves a header that promises more data than the file
    // holds.
    truncated.setSize (truncated.getSize() - 7);
    SmfFile silent;
    // The third file is well formed, with a tempo, a meter and one controller event, but it has no
    // note at all.
    silent.track().tempoBpm (0, 90).timeSignature (0, 3, 2).event (960, { 0xb0, 64, 127 });

    struct Case
    {
        const char* label;
        juce::String name;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    const Case cases[] = {
        { "a text file renamed", "letter.mid", textBytes ("Dear Anna,\nthe chords are C, Am, F, G.\n"),
          " could not be read as a MIDI file" },
        { "a truncated file", "cut.mid", truncated, " could not be read as a MIDI file" },
        { "a sound file renamed", "take.midi", textBytes ("RIFF\x24\x08\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00"),
          " could not be read as a MIDI file" },
        { "a file with no notes", "silence.mid", silent.bytes(), " holds no notes" },
    };

    const std::vector<Chord> before { Chord ("D", "min", {}, {}) };
    // Each bad file goes through both entry points, and both must refuse it with the same toast.
    for (const bool capturedRoad : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.label) + (capturedRoad ? ", captured" : ", chosen"));
            state.progression = before;
            state.pendingToast = {};
            const auto file = SmfFile::writeBytes (c.name, c.bytes);
            if (capturedRoad)
                workflow->importCapturedFile (file);
            else
                workflow->importMidiFile (file);
            test::runMessageLoopFor (10);

            // The toast is the file's name followed by the reason, for example "cut.mid could not
            // be read as a MIDI file".
            EXPECT_EQ (state.pendingToast, c.name + c.reason);
            EXPECT_EQ (liveOverlays().size(), 0);
            EXPECT_EQ (workflow->importDialog(), nullptr);
            ASSERT_EQ (state.progression.size(), 1u);
            EXPECT_EQ (state.progression[0].id, before[0].id);
            EXPECT_FALSE (state.keyOverride.has_value());
            // On the captured road even a refused file is deleted, while a file the user chose is
            // left in place.
            EXPECT_EQ (file.existsAsFile(), ! capturedRoad); // a captured file's road has ended
        }
    }
}

//== Detect Chords ==============================================================

TEST_F (ImportWorkflowTest, TheDetectDialogOpensOnWhatTheFileHolds)
{
    // The document is given its own key and meter first, to show that the file's notes and time
    // signature take precedence over them.
    state.keyOverride = KeyInfo { "E", "minor", 1.0 };
    state.meterNum = 7;
    state.meterDen = 8;

    auto* dialog = chooseFor (chords().write ("detect.mid"), 1);
    auto* content = contentOf<DetectChordsContent> (dialog);
    ASSERT_NE (content, nullptr);
    // The file's own notes (C major triads) give the key, as its meter
    // replaces the document's.
    EXPECT_EQ (content->key.displayName(), "C major");
    EXPECT_EQ (content->initialKey.displayName(), "C major");
    EXPECT_EQ (content->tsNum, 6);
    EXPECT_EQ (content->tsDen, 8);
    EXPECT_EQ (content->ticksPerQuarter, kTicks);
    EXPECT_EQ (content->endTick, 16.0 * kTicks);
    EXPECT_EQ (content->firstNoteOn, 0.0);
    EXPECT_EQ (content->lastNoteOff, 16.0 * kTicks);
    EXPECT_EQ (content->bpmChip.editor.getText(), "110");
    EXPECT_FALSE (content->monophonic);
    EXPECT_TRUE (content->autoMode);
    EXPECT_EQ (content->chordCount, -2);
    EXPECT_TRUE (actionEnabled (dialog));
    EXPECT_EQ (content->offsetEditor.getText(), "0"); // its bars are the music's

    // Without a meter in the file: the document's, or 4/4 for a free meter.
    const std::pair<std::pair<int, int>, std::pair<int, int>> meters[] = { { { 7, 8 }, { 7, 8 } }, { { 0, 0 }, { 4, 4 } } };
    for (auto [document, expected] : meters)
    {
        workflow->closeImportDialog();
        state.meterNum = document.first;
        state.meterDen = document.second;
        auto* plain = contentOf<DetectChordsContent> (chooseFor (chords (4, false).write ("plain.mid"), 1));
        ASSERT_NE (plain, nullptr);
        EXPECT_EQ (plain->tsNum, expected.first);
        EXPECT_EQ (plain->tsDen, expected.second);
    }
}

TEST_F (ImportWorkflowTest, TheDetectDialogProposesTheKeyASongIsWrittenIn)
{
    // A song with an A minor signature, Am first and last and E7 to Am, though
    // its C, F and G sound longest.
    SmfFile smf (kTicks);
    auto& track = smf.track();
    // Key-signature arguments of no accidentals with the minor flag give A minor, which the
    // expected key follows.
    track.timeSignature (0, 4, 2);
    track.keySignature (0, 0, true);
    // The bars run Am F C G F C E7 Am by root; C, F and G together sound longest, yet the
    // signature and the cadence point to A minor.
    const std::vector<std::vector<int>> bars { { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 48, 55, 60, 64 }, { 43, 55, 59, 62 },
                                               { 41, 57, 60, 65 }, { 48, 55, 60, 64 }, { 40, 56, 59, 62, 64 }, { 45, 57, 60, 64 } };
    for (size_t bar = 0; bar < bars.size(); ++bar)
        for (const int note : bars[bar])
            track.note ((juce::uint32) (bar * 4 * kTicks), (juce::uint32) ((bar + 1) * 4 * kTicks), note);

    auto* content = contentOf<DetectChordsContent> (chooseFor (smf.write ("song.mid"), 1));
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->key.displayName(), "A minor");
    EXPECT_EQ (content->initialKey.displayName(), "A minor");
}

TEST_F (ImportWorkflowTest, TheDetectDialogProposesTheBarsTheMusicPlays)
{
    auto* content = contentOf<DetectChordsContent> (chooseFor (hiddenUpbeat().write ("upbeat.mid"), 1));
    ASSERT_NE (content, nullptr);
    // The one-beat shift built into hiddenUpbeat is found and written into the offset, and
    // captureRunSettings carries it into the run as 1.0f.
    EXPECT_EQ (content->offsetEditor.getText(), "1");
    EXPECT_EQ (content->statusText(), "The music's bars start 1 beat later; offset set to 1 beat.");
    EXPECT_EQ (content->captureRunSettings ({}).offsetBeats, 1.0f);
}

TEST_F (ImportWorkflowTest, DetectIsEnabledForPolyphonicMaterialWithAUsableCount)
{
    // 800 four-beat bars give 3,200 beats, so the chord count depends on the harmonic rhythm
    // chosen in each step below.
    auto* dialog = chooseFor (chords (800).write ("long.mid"), 1);
    auto* content = contentOf<DetectChordsContent> (dialog);
    ASSERT_NE (content, nullptr);

    struct Step
    {
        const char* label;
        bool autoMode;
        float rhythm;
        bool enabled;
    };
    // Fixed at 4 beats a chord gives 800 chords, which fits. At 1 beat it gives 3,200, which
    // exceeds the 3,000 the editor holds and disables Detect. Auto mode stays enabled.
    const Step steps[] = {
        { "Auto", true, 4.0f, true },
        { "Fixed: 800 chords", false, 4.0f, true },
        { "Fixed: 3,200 chords, more than the editor holds", false, 1.0f, false },
        { "Auto again", true, 2.0f, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        content->autoMode = step.autoMode;
        content->harmonicRhythmBeats = step.rhythm;
        content->updateChordCount();
        EXPECT_EQ (actionEnabled (dialog), step.enabled);
    }

    // Monophonic material: disabled in both modes.
    workflow->closeImportDialog();
    auto* other = chooseFor (melody().write ("line.mid"), 1);
    auto* otherContent = contentOf<DetectChordsContent> (other);
    ASSERT_NE (otherContent, nullptr);
    // The melody fixture has no overlapping notes, so Detect is disabled whether auto or fixed
    // mode is chosen.
    EXPECT_TRUE (otherContent->monophonic);
    EXPECT_FALSE (actionEnabled (other));
    otherContent->autoMode = false;
    otherContent->updateChordCount();
    EXPECT_FALSE (actionEnabled (other));
}

TEST_F (ImportWorkflowTest, APieceLongerThanTheChordLimitSaysWhatIsLeftOutBeforeAndAfterDetect)
{
    // 3,100 bars of one triad a bar: the first 3,000 fit.
    SmfFile smf (kTicks);
    auto& track = smf.track();
    track.timeSignature (0, 4, 2);
    // Bars alternate between C and F triads, so each bar is its own chord: 3,100 chords against a
    // 3,000 limit, leaving bars 3,001 to 3,100 out.
    for (juce::uint32 bar = 0; bar < 3100; ++bar)
    {
        const auto start = bar * 4 * kTicks;
        for (const int note : bar % 2 == 0 ? std::vector<int> { 60, 64, 67 } : std::vector<int> { 53, 57, 60 })
            track.note (start, start + 4 * kTicks, note);
    }
    auto* dialog = chooseFor (smf.write ("very-long.mid"), 1);
    auto* content = contentOf<DetectChordsContent> (dialog);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->statusText(), juce::String (juce::CharPointer_UTF8 (
        "Bars 3,001\xe2\x80\x93" "3,100 will be left out: first 3,000 chords kept: bars 1\xe2\x80\x93" "3,000 of 3,100.")));
    EXPECT_TRUE (content->statusIsWarning());
    EXPECT_TRUE (actionEnabled (dialog));

    // The truncated piece still runs: exactly 3,000 chords are added, and the toast repeats what
    // was left out.
    press (1); // "Detect", at once into the empty progression
    EXPECT_EQ (state.progression.size(), 3000u);
    EXPECT_EQ (state.pendingToast, juce::String (juce::CharPointer_UTF8 (
        "Chords detected \xe2\x80\x94 first 3,000 chords kept: bars 1\xe2\x80\x93" "3,000 of 3,100")));
}

TEST_F (ImportWorkflowTest, NotesSoundTogetherForDetectionOnlyBeyondAThirtySecondNote)
{
    struct Case
    {
        const char* label;
        juce::uint32 firstEnd;
        bool monophonic;
    };
    // At 480 ticks a quarter the tolerance is 60 ticks; the second note starts at 480.
    const Case cases[] = { { "an overlap of exactly 60 ticks", 540, true }, { "61 ticks", 541, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SmfFile smf (kTicks);
        smf.track().note (0, c.firstEnd, 60).note (480, 960, 64);
        auto* dialog = chooseFor (smf.write ("threshold.mid"), 1);
        auto* content = contentOf<DetectChordsContent> (dialog);
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->monophonic, c.monophonic);
        EXPECT_EQ (actionEnabled (dialog), ! c.monophonic);
        // Each case closes its dialog and runs the loop, so the next chooseFor starts with no
        // dialog open.
        workflow->closeImportDialog();
        test::runMessageLoopFor (5);
    }
}

TEST_F (ImportWorkflowTest, DetectRunsAtOnceOnAnEmptyProgressionAndAsksOtherwise)
{
    const auto file = chords().write ("run.mid");

    // The first run goes into an empty progression, so it applies without a question, and its
    // chord count is the baseline for the cases below.
    chooseFor (file, 1);
    press (1); // Detect
    const size_t detected = state.progression.size();
    EXPECT_GE (detected, 1u);
    EXPECT_EQ (state.pendingToast, "Chords detected");
    EXPECT_EQ (liveOverlays().size(), 0);

    struct Case
    {
        const char* label;
        int answer;
        size_t expected;
    };
    // Question answers are 0 Cancel, 1 Add, 2 Overwrite and -1 dismissed. Add appends after the
    // existing D minor chord; Overwrite replaces it, so only then does the first chord's id
    // change.
    const Case cases[] = { { "Cancel", 0, 1 }, { "dismissed", -1, 1 }, { "Add", 1, 1 + detected }, { "Overwrite", 2, detected } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.progression = { Chord ("D", "min", {}, {}) };
        const auto first = state.progression[0].id;

        chooseFor (file, 1);
        press (1);
        // The question is posted after the Detect dialog is gone, so exactly one overlay is live.
        ASSERT_EQ (liveOverlays().size(), 1); // the question, posted after the dialog went
        EXPECT_EQ (buttonCount (test::newestDialog()), 3);
        EXPECT_EQ (state.progression.size(), 1u);
        press (c.answer);

        EXPECT_EQ (state.progression.size(), c.expected);
        EXPECT_EQ (state.progression[0].id == first, c.answer != 2);
    }
}

TEST_F (ImportWorkflowTest, CancellingTheDetectDialogChangesNothing)
{
    state.progression = { Chord ("D", "min", {}, {}) };
    chooseFor (chords().write ("cancel.mid"), 1);
    // Button 0 in the Detect dialog cancels it: no question, no chords and no key override follow.
    press (0);
    EXPECT_EQ (liveOverlays().size(), 0);
    EXPECT_EQ (state.progression.size(), 1u);
    EXPECT_FALSE (state.keyOverride.has_value());
}

//== Re-analysis ================================================================

TEST_F (ImportWorkflowTest, TheReanalyzeDialogOpensFromTheRetainedImport)
{
    // Before any run nothing is retained, so re-analysis cannot start and opens no dialog.
    EXPECT_FALSE (workflow->canReanalyze());
    workflow->reanalyzeLastImport();
    EXPECT_EQ (workflow->importDialog(), nullptr);

    struct Case
    {
        const char* label;
        float chordBeats;
        int minNoteEighths;
        bool autoMode;
        float rhythm, minNote;
    };
    // A chordBeats of 0 reopens the dialog in auto mode with a 4-beat rhythm, and minNoteEighths
    // maps to beats at half a beat each: 1 gives 0.5 and 3 gives 1.5.
    const Case cases[] = {
        { "fixed, 2 beats", 2.0f, 1, false, 2.0f, 0.5f },
        { "auto, three eighths", 0.0f, 3, true, 4.0f, 1.5f },
    };

    const auto file = chords().write ("retained.mid");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.progression.clear();
        DetectRunSettings settings;
        settings.file = file;
        settings.key = { "G", "minor", 0.7 };
        settings.chordBeats = c.chordBeats;
        settings.minNoteEighths = c.minNoteEighths;
        settings.offsetBeats = 1.5f;
        settings.tsNum = 5;
        settings.tsDen = 4;
        settings.grouping = { { 3, 2, 0, 0 }, 2 };
        settings.precision = 2;
        settings.ignoreExtensions = true;
        // Runs detection straight from settings, without the dialog, so the import is retained
        // with exactly these values for the dialog to restore.
        ASSERT_TRUE (runDetection (*processor, settings, false));
        // The tempo changes after the run, and the reopened dialog shows 77: the processor's
        // current tempo, not the file's 110 or any stored value.
        test::setParameter (*processor, "tempo", 77.0f);

        ASSERT_TRUE (workflow->canReanalyze());
        workflow->reanalyzeLastImport();
        auto* content = contentOf<DetectChordsContent> (workflow->importDialog());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->key.displayName(), "G minor");
        EXPECT_EQ (content->initialKey.displayName(), "G minor");
        EXPECT_EQ (content->autoMode, c.autoMode);
        EXPECT_EQ (content->harmonicRhythmBeats, c.rhythm);
        EXPECT_EQ (content->minNoteBeats, c.minNote);
        EXPECT_EQ (content->tsNum, 5);
        EXPECT_EQ (content->tsDen, 4);
        EXPECT_EQ (content->grouping.count, 2);
        EXPECT_EQ (content->precision, 2);
        EXPECT_TRUE (content->ignoreExtensions);
        EXPECT_EQ (content->offsetEditor.getText(), "1.5");
        EXPECT_EQ (content->bpmChip.editor.getText(), "77");
        EXPECT_EQ (content->ticksPerQuarter, kTicks);
        EXPECT_EQ (content->firstNoteOn, 0.0);
        EXPECT_EQ (content->lastNoteOff, 16.0 * kTicks);
        workflow->closeImportDialog();
        test::runMessageLoopFor (5);
    }
}

TEST_F (ImportWorkflowTest, ReanalyzeAppliesTheDialogsSettingsButNeverItsTempo)
{
    DetectRunSettings settings;
    settings.file = chords().write ("again.mid");
    settings.chordBeats = 4.0f;
    ASSERT_TRUE (runDetection (*processor, settings, false));
    // Four four-beat bars at 4 beats a chord give 4 chords.
    ASSERT_EQ (state.progression.size(), 4u);
    const float tempo = processor->parameters.getRawParameterValue (ParamIDs::tempo)->load();

    workflow->reanalyzeLastImport();
    auto* content = contentOf<DetectChordsContent> (workflow->importDialog());
    ASSERT_NE (content, nullptr);
    // Half-bar windows over 16 beats give 8 chords, and the 200 typed into the BPM field must have
    // no effect on the tempo parameter.
    content->harmonicRhythmBeats = 2.0f; // half a bar: 8 chords
    content->bpmChip.editor.setText ("200", false);
    content->updateChordCount();
    EXPECT_TRUE (actionEnabled (workflow->importDialog()));
    press (1);

    EXPECT_EQ (state.progression.size(), 8u);
    EXPECT_EQ (processor->parameters.getRawParameterValue (ParamIDs::tempo)->load(), tempo);
}

TEST_F (ImportWorkflowTest, TheReanalyzeDialogOffersTheFilesDrumsAsTheImportDialogDid)
{
    struct Case
    {
        const char* label;
        SmfFile smf;
        int drumNotes;
    };
    const Case cases[] = {
        { "with drums on channel 10", chordsWithDrums(), 32 },
        { "without drums", chords(), 0 },
    };
    for (const auto& c : cases)
    {
        // Each case first detects through the import dialog with drums left out, which is the
        // retained state that re-analysis starts from.
        SCOPED_TRACE (c.label);
        state.progression.clear();
        auto* detect = contentOf<DetectChordsContent> (chooseFor (c.smf.write ("drums.mid"), 1));
        ASSERT_NE (detect, nullptr);
        EXPECT_EQ (detect->drumNoteCount(), c.drumNotes);
        press (1); // Detect, drums left out
        const auto withoutDrums = layoutOf (state.progression);
        EXPECT_FALSE (processor->retainedImport.drumsIncluded);

        workflow->reanalyzeLastImport();
        auto* content = contentOf<DetectChordsContent> (workflow->importDialog());
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->drumNoteCount(), c.drumNotes);
        EXPECT_FALSE (content->includeDrums);
        // The dialog grows by the drums row only when the file has drum notes.
        EXPECT_EQ (content->getHeight(), DetectChordsContent::kHeight + (c.drumNotes > 0 ? DetectChordsContent::kDrumsRowHeight : 0));
        if (c.drumNotes == 0)
        {
            workflow->closeImportDialog();
            test::runMessageLoopFor (5);
            continue;
        }

        // "Include drums", as a musician ticks it; the kit then counts as pitches.
        mouse.click (*content, { 30.0f, 515.0f });
        EXPECT_TRUE (content->includeDrums);
        press (1);
        EXPECT_TRUE (processor->retainedImport.drumsIncluded);
        // With the kit counted as pitches the chords change, so the layout must differ from the
        // run without drums.
        EXPECT_NE (layoutOf (state.progression), withoutDrums);

        // The next re-analysis starts from that choice, and can leave them out again.
        workflow->reanalyzeLastImport();
        content = contentOf<DetectChordsContent> (workflow->importDialog());
        ASSERT_NE (content, nullptr);
        EXPECT_TRUE (content->includeDrums);
        mouse.click (*content, { 30.0f, 515.0f });
        press (1);
        // Unticking restores the run without drums exactly, so including drums leaves nothing
        // behind in the retained import.
        EXPECT_EQ (layoutOf (state.progression), withoutDrums);
    }
}

TEST_F (ImportWorkflowTest, AMeterChangeKeepsTheFilesBarsAndIsSaidBeforeAndAfter)
{
    const auto file = meterChange().write ("meters.mid");
    auto* content = contentOf<DetectChordsContent> (chooseFor (file, 1));
    ASSERT_NE (content, nullptr);
    // The dialog keeps the file's first meter, 4/4, and reports the later change instead of
    // adopting it.
    EXPECT_EQ (content->tsNum, 4);
    EXPECT_EQ (content->meterChangeText(), "3/4 from bar 3: the strip's bars stay 4/4");
    press (1);

    // Chords follow the file's own bars: the 3/4 bars give G7 three beats, so the last C starts at
    // beat 11 rather than 12.
    EXPECT_EQ (layoutOf (state.progression), "C@0 F@4 G7@8 C@11");
    EXPECT_EQ (state.meterNum, 4);
    EXPECT_TRUE (state.pendingToast.endsWith ("3/4 from bar 3: the strip's bars stay 4/4, chords keep the file's bars"))
        << state.pendingToast;

    // Re-analysis keeps to the same bars and says so again.
    workflow->reanalyzeLastImport();
    content = contentOf<DetectChordsContent> (workflow->importDialog());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->meterChangeText(), "3/4 from bar 3: the strip's bars stay 4/4");
    // The toast is cleared so that the check below can only pass on a toast written by the
    // re-analysis run.
    state.pendingToast.clear();
    press (1);
    EXPECT_EQ (layoutOf (state.progression), "C@0 F@4 G7@8 C@11");
    EXPECT_TRUE (state.pendingToast.endsWith ("chords keep the file's bars")) << state.pendingToast;

    // A file of one meter has nothing to say.
    state.progression.clear();
    content = contentOf<DetectChordsContent> (chooseFor (chords().write ("one-meter.mid"), 1));
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->meterChangeText(), "");
}

//== Harmonize Melody ===========================================================

TEST_F (ImportWorkflowTest, HarmonizeTakesTheMelodysKeyIntoTheDocument)
{
    struct Case
    {
        const char* label;
        std::vector<int> notes; // one a beat
        const char* key;
        const char* spelled;
    };
    // Twelve notes at one a beat, at 1 beat a chord, give twelve chords, each spelled with its
    // melody note in the detected key: flats for Eb major, sharps for C# minor.
    const Case cases[] = {
        { "E flat major", { 63, 65, 67, 68, 70, 72, 74, 75, 70, 67, 63, 63 }, "Eb major", "Eb F G Ab Bb C D Eb Bb G Eb Eb" },
        { "C sharp minor", { 61, 64, 68, 66, 64, 63, 61, 60, 61, 68, 64, 61 }, "C# minor", "C# E G# F# E D# C# C C# G# E C#" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.progression.clear();
        // The override is cleared so that the key after the run can only come from the Harmonize
        // dialog.
        state.setKeyOverride (std::nullopt); // a new document has no key of its own
        SmfFile smf (kTicks);
        auto& track = smf.track();
        track.timeSignature (0, 3, 2);
        for (size_t i = 0; i < c.notes.size(); ++i)
            track.note ((juce::uint32) i * kTicks, (juce::uint32) i * kTicks + 400, c.notes[i]);

        auto* content = contentOf<HarmonizeMelodyContent> (chooseFor (smf.write ("tune.mid"), 0));
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->key.displayName(), c.key);
        content->harmonicRhythmBeats = 1.0f;
        content->updateChordCount();
        press (1);

        // Queried at index -1, the document's effective key is now the melody's key.
        EXPECT_EQ (state.effectiveKeyAfterIndex (-1).displayName(), c.key);
        juce::StringArray spelled;
        for (const auto& chord : state.progression)
            spelled.add (chord.melodyNote);
        EXPECT_EQ (spelled.joinIntoString (" "), c.spelled);
        // The file's 3/4 becomes the document's meter.
        EXPECT_EQ (state.meterNum, 3);
        EXPECT_EQ (state.meterDen, 4);
    }
}

TEST_F (ImportWorkflowTest, HarmonizeIsEnabledForAMelodyOfAUsableLength)
{
    struct Case
    {
        const char* label;
        juce::File file;
        bool enabled;
    };
    // The chords fixture is polyphonic, so it is not a melody and Harmonize stays disabled.
    const Case cases[] = {
        { "a melody", melody().write ("tune.mid"), true },
        { "chords", chords().write ("chords.mid"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto* dialog = chooseFor (c.file, 0);
        ASSERT_NE (contentOf<HarmonizeMelodyContent> (dialog), nullptr);
        EXPECT_EQ (actionEnabled (dialog), c.enabled);
        workflow->closeImportDialog();
        test::runMessageLoopFor (5);
    }

    // 1,501 beats at half a beat per window give 3,002 windows, over the limit; at one beat they
    // give 1,501, which fits.
    auto* dialog = chooseFor (melody (1501).write ("long-tune.mid"), 0);
    auto* content = contentOf<HarmonizeMelodyContent> (dialog);
    content->harmonicRhythmBeats = 0.5f;
    content->updateChordCount();
    EXPECT_FALSE (actionEnabled (dialog)); // 3,002 windows
    content->harmonicRhythmBeats = 1.0f;
    content->updateChordCount();
    EXPECT_TRUE (actionEnabled (dialog));
}

TEST_F (ImportWorkflowTest, HarmonizeRunsAtOnceOnAnEmptyProgressionAndAsksOtherwise)
{
    const auto file = melody().write ("tune.mid");
    chooseFor (file, 0);
    press (1);
    // The eight-beat melody at the dialog's default rhythm gives two chords.
    EXPECT_EQ (state.progression.size(), 2u);
    EXPECT_EQ (state.pendingToast, "Melody imported");

    chooseFor (file, 0);
    press (1);
    ASSERT_EQ (liveOverlays().size(), 1);
    // Button 1 in the question is Add, so two more chords are appended, and the toast counts only
    // the added ones.
    press (1); // Add
    EXPECT_EQ (state.progression.size(), 4u);
    EXPECT_EQ (state.pendingToast, "2 chords added");
}

//== Captured files =============================================================

class CapturedFileTest : public ImportWorkflowTest
{
protected:
    // Captured files are melodies written under a given name, so each case's file is new and
    // exists until its road ends.
    juce::File captured (const juce::String& name) const { return melody().write (name); }
};

TEST_F (CapturedFileTest, ACapturedFileIsDeletedWhenItsRoadEnds)
{
    struct Case
    {
        const char* label;
        bool progressionFilled; // a run then asks Add or Overwrite first
        std::vector<int> presses; // on the newest dialog, in turn
    };
    // Press indices: on the choice, 0 is Harmonize, 1 Detect, 2 Cancel and -1 dismiss; in a
    // dialog, 0 is cancel and 1 the action; in the question, 0 is Cancel and 1 Add.
    const Case cases[] = {
        { "choice dismissed", false, { -1 } },
        { "choice cancelled", false, { 2 } },
        { "Harmonize dialog cancelled", false, { 0, 0 } },
        { "Detect dialog dismissed", false, { 1, -1 } },
        { "harmonized at once", false, { 0, 1 } },
        { "question cancelled", true, { 0, 1, 0 } },
        { "added after the question", true, { 0, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.progression.clear();
        if (c.progressionFilled)
            state.progression = { Chord ("D", "min", {}, {}) };
        const auto file = captured ("sorvane_captured_test.mid");
        workflow->importCapturedFile (file);
        for (size_t i = 0; i < c.presses.size(); ++i)
        {
            // The file must survive every step before the last, since deletion belongs to the end
            // of the road, not to the first press.
            EXPECT_TRUE (file.existsAsFile()) << "before press " << i;
            press (c.presses[i]);
        }
        test::runMessageLoopFor (10);
        EXPECT_EQ (liveOverlays().size(), 0);
        EXPECT_FALSE (file.existsAsFile());
    }
}

TEST_F (CapturedFileTest, CapturedFilesStillOnTheRoadGoWithTheWorkflow)
{
    // The first captured file waits at its choice. The second's choice is newer, so press(1) takes
    // only that file into the Detect dialog.
    const auto atChoice = captured ("sorvane_captured_a.mid");
    workflow->importCapturedFile (atChoice);
    const auto inDialog = captured ("sorvane_captured_b.mid");
    workflow->importCapturedFile (inDialog);
    press (1);
    ASSERT_NE (workflow->importDialog(), nullptr);

    const auto chosen = chords().write ("chosen.mid");
    workflow->importMidiFile (chosen);

    // Resetting the workflow ends every road still open, so both captured files go, while the
    // chosen file, also still waiting at its choice, stays.
    workflow.reset(); // the editor closing; its dialogs go after it
    EXPECT_FALSE (atChoice.existsAsFile());
    EXPECT_FALSE (inDialog.existsAsFile());
    EXPECT_TRUE (chosen.existsAsFile()); // a chosen file is the user's
}

} // namespace
} // namespace sorvane
