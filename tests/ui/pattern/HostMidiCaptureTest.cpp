/*
 * Tests the pieces that turn MIDI captured from a plug-in host into a file offered for import.
 * capturedMidiFileData writes captured events, each a sample position and three bytes, into a
 * one-track MIDI file at 480 ticks a quarter, after a tempo event. It can optionally start time at
 * the first note. captureFolder keeps a folder of the user's own under the temp directory, and
 * createCapturedMidiFile writes new private files into it. HostMidiCapture ties these to a plug-in
 * processor: begin arms the processor and covers the editor with a CaptureOverlay. stop writes the
 * appended events and opens the import choice through ImportWorkflow, or reports why not with a
 * toast.
 */
#include "ui/pattern/HostMidiCapture.h"

#include "ui/import/ImportWorkflow.h"
#include "ui/look/Theme.h"

#include "engine/support/ProcessorTestSupport.h"
#include "ui/support/FakeMouse.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/StandInEditor.h"
#include "ui/support/TestWindow.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane
{
namespace
{

using Event = SorvaneAudioProcessor::CapturedMidiEvent;

// The rate the fixture prepares the processor at, and the rate the conversions in the file tests
// assume.
constexpr double kSampleRate = 48000.0;

/** One event of the written file: its tick and bytes. */
struct Written
{
    int tick;
    std::vector<int> bytes;
    // Equality and the printer below let gtest compare whole event lists and, on failure, print
    // them with bytes in hex.
    bool operator== (const Written& o) const { return tick == o.tick && bytes == o.bytes; }
};

std::ostream& operator<< (std::ostream& out, const Written& w)
{
    out << "{" << w.tick << ":";
    for (int b : w.bytes)
        out << " " << std::hex << b << std::dec;
    return out << "}";
}

/** The events of the file's one track, end of track left out. */
std::vector<Written> eventsOf (const juce::MidiFile& midi)
{
    std::vector<Written> out;
    // Timestamps are read as ticks and rounded to whole ones.
    for (const auto* e : *midi.getTrack (0))
    {
        // End of track is left out so expectations list only the events the writer chose.
        if (e->message.isEndOfTrackMetaEvent())
            continue;
        const auto* raw = e->message.getRawData();
        out.push_back ({ juce::roundToInt (e->message.getTimeStamp()),
                         std::vector<int> (raw, raw + e->message.getRawDataSize()) });
    }
    return out;
}

juce::MidiFile parse (const juce::MemoryBlock& data)
{
    juce::MidiFile midi;
    juce::MemoryInputStream stream (data, false);
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void.
    EXPECT_TRUE (midi.readFrom (stream, false));
    return midi;
}

std::vector<int> tempoBytes (int microseconds)
{
    // The tempo meta event: FF 51 03, then microseconds per quarter note as three big-endian
    // bytes.
    return { 0xff, 0x51, 0x03, (microseconds >> 16) & 0xff, (microseconds >> 8) & 0xff, microseconds & 0xff };
}

juce::File tempFolder() { return juce::File::getSpecialLocation (juce::File::tempDirectory); }

// The user ID in the name gives each user on the machine a folder of their own.
juce::File privateFolder() { return tempFolder().getChildFile ("sorvane-" + juce::String ((juce::int64) ::getuid())); }

juce::Array<juce::File> capturedFiles()
{
    // Only files directly in the folder that carry the writer's name prefix.
    return privateFolder().findChildFiles (juce::File::findFiles, false, "sorvane_captured_*");
}

//== The file ===================================================================

TEST (CapturedMidiFile, EventsLieAtTheirTicksFromTheOriginAfterTheTempo)
{
    // 48 kHz at 120 BPM: 24,000 samples a beat, 50 samples a tick.
    const std::vector<Event> captured {
        { 100000, 0xb0, 64, 127 },  // the pedal, before the first note
        { 144000, 0x90, 60, 100 },  // the first note, three seconds in
        { 156000, 0x80, 60, 0 },    // 12,000 samples later: tick 240
        { 156000, 0x91, 62, 90 },   // same time, second channel: after it
        { 168030, 0x81, 62, 0 },    // 480.6 ticks: rounded by the writer
    };

    struct Case
    {
        const char* label;
        bool autoTrim;
        std::vector<Written> expected;
    };
    // At 50 samples a tick, trimmed times count from the first note at 144,000: 156,000 gives 240,
    // and 168,030 gives 480.6, written as 481. Untrimmed times count from sample 0: the pedal at
    // 100,000 lands at 2000 and the first note at 2880.
    const Case cases[] = {
        { "trimmed: the first note at tick 0, the pedal before it gone", true,
          { { 0, tempoBytes (500000) }, { 0, { 0x90, 60, 100 } }, { 240, { 0x80, 60, 0 } }, { 240, { 0x91, 62, 90 } },
            { 481, { 0x81, 62, 0 } } } },
        { "untrimmed: from the capture's start", false,
          { { 0, tempoBytes (500000) }, { 2000, { 0xb0, 64, 127 } }, { 2880, { 0x90, 60, 100 } }, { 3120, { 0x80, 60, 0 } },
            { 3120, { 0x91, 62, 90 } }, { 3361, { 0x81, 62, 0 } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // autoTrim chooses the origin: the first note, or the start of the capture.
        const auto midi = parse (capturedMidiFileData (captured, 120.0f, kSampleRate, c.autoTrim));
        EXPECT_EQ (midi.getTimeFormat(), 480);
        ASSERT_EQ (midi.getNumTracks(), 1);
        EXPECT_EQ (eventsOf (midi), c.expected);
    }
}

TEST (CapturedMidiFile, TheTempoIsTheParameterClampedAndTruncatedToMicroseconds)
{
    struct Case
    {
        float bpm;
        int microseconds;
        int tickOfOneSecond; // an event 48,000 samples after the first note
    };
    // Microseconds are 60,000,000 / BPM, truncated: 96 gives 625,000, and 70 gives 857,142.857,
    // kept as 857,142. BPM is held to 40 to 240, so 300 writes 250,000 and 10 writes 1,500,000.
    // One second is BPM / 60 beats of 480 ticks: 768 at 96, 560 at 70, 320 at the clamped 40.
    const Case cases[] = { { 96.0f, 625000, 768 }, { 240.0f, 250000, 1920 }, { 70.0f, 857142, 560 },
                           { 300.0f, 250000, 1920 }, { 10.0f, 1500000, 320 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        const std::vector<Event> captured { { 0, 0x90, 60, 100 }, { 48000, 0x80, 60, 0 } };
        const auto events = eventsOf (parse (capturedMidiFileData (captured, c.bpm, kSampleRate, true)));
        // The tempo, the note-on and the note-off, nothing more.
        ASSERT_EQ (events.size(), 3u);
        EXPECT_EQ (events[0], (Written { 0, tempoBytes (c.microseconds) }));
        EXPECT_EQ (events[2].tick, c.tickOfOneSecond);
    }
}

TEST (CapturedMidiFile, WithoutASampleRateEverythingLandsOnTickZero)
{
    const std::vector<Event> captured { { 0, 0x90, 60, 100 }, { 48000, 0x80, 60, 0 }, { 96000, 0x90, 64, 80 } };
    // Without a rate, samples cannot become seconds, so every event is written at tick 0 instead
    // of being divided by zero.
    for (const auto& e : eventsOf (parse (capturedMidiFileData (captured, 120.0f, 0.0, false))))
        EXPECT_EQ (e.tick, 0);
}

TEST (CapturedMidiFile, ANoteStruckAgainBeforeItsReleaseIsEndedFirst)
{
    // The second strike, at 24,000 samples or tick 480, is preceded by a note-off for the held
    // note, then the new note-on at the same tick. The release at 960 ends the second note.
    const std::vector<Event> captured { { 0, 0x90, 60, 100 }, { 24000, 0x90, 60, 90 }, { 48000, 0x80, 60, 0 } };
    const auto events = eventsOf (parse (capturedMidiFileData (captured, 120.0f, kSampleRate, true)));
    const std::vector<Written> expected { { 0, tempoBytes (500000) }, { 0, { 0x90, 60, 100 } }, { 480, { 0x80, 60, 0 } },
                                          { 480, { 0x90, 60, 90 } }, { 960, { 0x80, 60, 0 } } };
    EXPECT_EQ (events, expected);
}

//== The folder and the file on disk ============================================

class CaptureFolderTest : public ::testing::Test
{
protected:
    // Each test starts without the folder, so captureFolder must make it.
    void SetUp() override { privateFolder().deleteRecursively(); }
    void TearDown() override
    {
        // The unlink after it also removes a link left under that name.
        privateFolder().deleteRecursively();
        ::unlink (privateFolder().getFullPathName().toRawUTF8());
    }

    static mode_t modeOf (const juce::File& f)
    {
        // lstat reports on the path itself, not on a link's target; only the permission bits are
        // kept.
        struct stat info {};
        ::lstat (f.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 0777;
    }
};

TEST_F (CaptureFolderTest, IsMadeForThisUserAloneAndRefusesAnythingElseUnderItsName)
{
    const auto folder = captureFolder();
    ASSERT_TRUE (folder.has_value());
    EXPECT_EQ (*folder, privateFolder());
    EXPECT_TRUE (folder->isDirectory());
    // 0700: only the owner may read, write or enter.
    EXPECT_EQ (modeOf (*folder), 0700u);

    // One of ours that others could enter is closed again.
    ::chmod (folder->getFullPathName().toRawUTF8(), 0755);
    // Asking again puts 0700 back on a folder of ours that was opened up.
    ASSERT_TRUE (captureFolder().has_value());
    EXPECT_EQ (modeOf (*folder), 0700u);

    // A link in its place, even to a folder of ours, is not followed.
    folder->deleteRecursively();
    const auto elsewhere = tempFolder().getChildFile ("elsewhere");
    elsewhere.createDirectory();
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), privateFolder().getFullPathName().toRawUTF8()), 0);
    // With a link under the folder's name, captureFolder returns nothing. Writing through the link
    // fails too, leaving its target empty.
    EXPECT_FALSE (captureFolder().has_value());
    EXPECT_FALSE (createCapturedMidiFile (privateFolder(), juce::MemoryBlock (16)).has_value());
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles), 0);
    ::unlink (privateFolder().getFullPathName().toRawUTF8());
    elsewhere.deleteRecursively();

    // A file of that name.
    privateFolder().replaceWithText ("x");
    // A plain file under that name is refused as well.
    EXPECT_FALSE (captureFolder().has_value());
}

TEST_F (CaptureFolderTest, FilesAreNewEachTimeAndPrivate)
{
    const auto folder = captureFolder();
    ASSERT_TRUE (folder.has_value());
    const juce::MemoryBlock data ("MThd", 4);

    const auto first = createCapturedMidiFile (*folder, data);
    const auto second = createCapturedMidiFile (*folder, data);
    ASSERT_TRUE (first.has_value() && second.has_value());
    // Two writes in a row get two different names.
    EXPECT_NE (*first, *second);
    for (const auto& file : { *first, *second })
    {
        const auto name = file.getFileName();
        EXPECT_TRUE (name.startsWith ("sorvane_captured_"));
        EXPECT_TRUE (name.endsWith (".mid"));
        // The name is 17 characters of prefix, 8 lowercase hex characters, then ".mid".
        EXPECT_EQ (name.length(), 17 + 8 + 4);
        EXPECT_TRUE (name.substring (17, 25).containsOnly ("0123456789abcdef"));
        EXPECT_EQ (file.getParentDirectory(), *folder);
        // 0600: only the owner may read or write the file.
        EXPECT_EQ (modeOf (file), 0600u);
        juce::MemoryBlock back;
        file.loadFileAsData (back);
        EXPECT_EQ (back, data);
    }
}

TEST_F (CaptureFolderTest, AWriteCutShortLeavesNoFileBehind)
{
    const auto folder = captureFolder();
    ASSERT_TRUE (folder.has_value());

    // A file-size limit cuts the write short, as a full disk would.
    struct rlimit old {};
    ::getrlimit (RLIMIT_FSIZE, &old);
    // Past the size limit the kernel sends SIGXFSZ, which by default ends the process; with the
    // signal ignored, the write fails with an error instead.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 1000-byte soft limit, well under the 5000 bytes written.
    small.rlim_cur = 1000;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);

    const auto written = createCapturedMidiFile (*folder, juce::MemoryBlock (5000, true));

    ::setrlimit (RLIMIT_FSIZE, &old);
    // The limit and handler are restored before the checks, so those run under normal conditions.
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (written.has_value());
    // The partly written file must be removed, not left in the folder.
    EXPECT_TRUE (capturedFiles().isEmpty());
}

//== The capture ================================================================

class HostMidiCaptureTest : public ::testing::Test
{
protected:
    HostMidiCaptureTest()
        : processor (test::makeProcessor (Deliverable::plugin)),
          state (processor->state),
          editor (window.add (std::make_unique<test::StandInEditor> (*processor), window.getLocalBounds())),
          workflow (std::make_unique<ImportWorkflow> (*processor, editor)),
          capture (std::make_unique<HostMidiCapture> (*processor, editor, *workflow))
    {
        Theme::darkMode = false;
        privateFolder().deleteRecursively();
        // As a host does: the rate first, then the preparation.
        processor->setRateAndBufferSizeDetails (kSampleRate, 512);
        processor->prepareToPlay (kSampleRate, 512);
        test::setParameter (*processor, "tempo", 120.0f);
        // Cleared so each test sees only the toasts it causes.
        state.pendingToast = {};
    }

    ~HostMidiCaptureTest() override
    {
        // The capture goes before the workflow it refers to.
        capture.reset();
        workflow.reset();
        // Dialogs still open are deleted while walking a copy of the list rather than the live
        // one.
        for (auto* dialog : juce::Array<SorvaneDialogOverlay*> (liveOverlays()))
            delete dialog;
        // A short turn of the message loop lets work posted during the test run before the
        // processor is released.
        test::runMessageLoopFor (10);
        processor->releaseResources();
        privateFolder().deleteRecursively();
        ::unlink (privateFolder().getFullPathName().toRawUTF8());
        // Modifier keys are global; clearing them keeps a simulated click's state from reaching
        // the next test.
        juce::ModifierKeys::currentModifiers = {};
    }

    /** What the audio thread would append. */
    void inject (const std::vector<Event>& events)
    {
        // Appends under captureLock, the same lock that guards the audio thread's own appends.
        const juce::SpinLock::ScopedLockType lock (processor->captureLock);
        for (const auto& e : events)
            processor->captureBuffer.push_back (e);
    }

    /** The file the import choice was opened for, read back. */
    static juce::File newestCapture()
    {
        const auto files = capturedFiles();
        // An empty File when nothing was written; the tests write at most one capture at a time.
        return files.isEmpty() ? juce::File() : files.getFirst();
    }

    std::unique_ptr<SorvaneAudioProcessor> processor;
    AppState& state;
    test::TestWindow window;
    test::StandInEditor& editor;
    std::unique_ptr<ImportWorkflow> workflow;
    std::unique_ptr<HostMidiCapture> capture;
};

TEST_F (HostMidiCaptureTest, BeginArmsTheCaptureAndCoversTheEditor)
{
    ASSERT_TRUE (capture->begin());
    EXPECT_TRUE (processor->capturing.load());
    // The capture clock restarts at zero. The buffer is reserved to full capacity up front, so the
    // audio thread appends without growing it.
    EXPECT_EQ (processor->captureClock.load(), 0);
    EXPECT_TRUE (processor->captureBuffer.empty());
    EXPECT_GE (processor->captureBuffer.capacity(), (size_t) SorvaneAudioProcessor::kCaptureCapacity);
    auto* overlay = capture->getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), &editor);
    EXPECT_EQ (overlay->getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (overlay->isVisible());
    // Last among the editor's children, so the overlay sits on top of everything else.
    EXPECT_EQ (editor.getChildren().getLast(), overlay);
    EXPECT_TRUE (capture->isRunning());

    // One capture at a time.
    EXPECT_FALSE (capture->begin());
    EXPECT_EQ (capture->getOverlay(), overlay);

    // A window resize keeps the editor covered.
    editor.setSize (900, 600);
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
}

TEST_F (HostMidiCaptureTest, StopWritesTheCaptureAndOffersItForImport)
{
    // The tempo is set before begin, and the file is written at this tempo.
    test::setParameter (*processor, "tempo", 96.0f);
    ASSERT_TRUE (capture->begin());
    inject ({ { 1000, 0xb0, 64, 127 }, { 30000, 0x90, 60, 100 }, { 60000, 0x80, 60, 0 } });

    test::FakeMouse mouse;
    auto& stopButton = capture->getOverlay()->stopButton;
    mouse.click (stopButton, stopButton.getLocalBounds().getCentre().toFloat());

    EXPECT_EQ (capture->getOverlay(), nullptr);
    EXPECT_FALSE (processor->capturing.load());
    EXPECT_EQ (processor->captureBuffer.capacity(), 0u); // the storage left with the capture
    EXPECT_FALSE (capture->isRunning());
    // A successful capture shows no toast; the import choice follows instead.
    EXPECT_TRUE (state.pendingToast.isEmpty());

    const auto file = newestCapture();
    ASSERT_TRUE (file.existsAsFile());
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    ASSERT_TRUE (midi.readFrom (in, false));
    // 96 BPM at 48 kHz: 30,000 samples a beat; auto-trim on.
    EXPECT_EQ (eventsOf (midi), (std::vector<Written> { { 0, tempoBytes (625000) }, { 0, { 0x90, 60, 100 } }, { 480, { 0x80, 60, 0 } } }));
    EXPECT_EQ (liveOverlays().size(), 1); // the import choice

    // The road ends with the choice dismissed: the file goes.
    juce::Component::SafePointer<SorvaneDialogOverlay> choice (liveOverlays().getLast());
    // The choice is dismissed with -1 and goes away later through the message loop, so the test
    // waits for the pointer to clear.
    choice->dismiss (-1);
    test::runMessageLoopUntil ([&] { return choice == nullptr; });
    EXPECT_FALSE (file.existsAsFile());
}

TEST_F (HostMidiCaptureTest, AutoTrimOffKeepsTheTimeFromTheCapturesStart)
{
    // Auto-trim comes from the app state, not from an argument.
    state.autoTrimImportSilence = false;
    ASSERT_TRUE (capture->begin());
    inject ({ { 1000, 0xb0, 64, 127 }, { 144000, 0x90, 60, 100 }, { 156000, 0x80, 60, 0 } });
    capture->stop();

    juce::MidiFile midi;
    juce::FileInputStream in (newestCapture());
    ASSERT_TRUE (midi.readFrom (in, false));
    // At 120 BPM and 50 samples a tick, the pedal at 1000 is tick 20 and the note at 144,000 is
    // tick 2880.
    EXPECT_EQ (eventsOf (midi), (std::vector<Written> { { 0, tempoBytes (500000) }, { 20, { 0xb0, 64, 127 } },
                                                        { 2880, { 0x90, 60, 100 } }, { 3120, { 0x80, 60, 0 } } }));
}

TEST_F (HostMidiCaptureTest, NothingPlayedSaysSoAndWritesNothing)
{
    struct Case
    {
        const char* label;
        std::vector<Event> events;
    };
    // By MIDI convention, a note-on with velocity 0 counts as a release, and a pedal alone is no
    // note. So no case gives the file a note to hold.
    const Case cases[] = {
        { "nothing", {} },
        { "note-offs only", { { 10, 0x80, 60, 0 }, { 20, 0x90, 62, 0 } } },
        { "the pedal only", { { 10, 0xb0, 64, 127 }, { 20, 0xb0, 64, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.pendingToast = {};
        state.pendingToastIsError = false;
        // The same capture object begins again after each stop.
        ASSERT_TRUE (capture->begin());
        inject (c.events);
        capture->stop();
        EXPECT_EQ (state.pendingToast, "No MIDI captured");
        EXPECT_TRUE (state.pendingToastIsError); // shown until read
        EXPECT_FALSE (capture->isRunning());
        // Nothing is written and no import choice opens.
        EXPECT_TRUE (capturedFiles().isEmpty());
        EXPECT_TRUE (liveOverlays().isEmpty());
    }
}

TEST_F (HostMidiCaptureTest, KeyTriggerModeIsOffDuringTheCaptureAndBackAfterIt)
{
    struct Case
    {
        const char* label;
        bool onAtStart;
        bool capturedNotes;
    };
    const Case cases[] = {
        { "on, with notes", true, true },
        { "on, nothing captured", true, false },
        { "off", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.keyboardTriggerEnabled = c.onAtStart;
        ASSERT_TRUE (capture->begin());
        // begin switches the app's key trigger setting off.
        EXPECT_FALSE (state.keyboardTriggerEnabled);
        processor->timerCallback(); // the processor's tick hands the flag to the audio thread
        EXPECT_FALSE (processor->keyTriggerEnabled.load());

        if (c.capturedNotes)
            inject ({ { 0, 0x90, 60, 100 }, { 100, 0x80, 60, 0 } });
        capture->stop();
        EXPECT_EQ (state.keyboardTriggerEnabled, c.onAtStart);
        processor->timerCallback();
        // stop restores the setting as it was at begin, whether or not anything was captured.
        EXPECT_EQ (processor->keyTriggerEnabled.load(), c.onAtStart);

        // The import choice opened by a capture with notes is closed before the next case.
        for (auto* dialog : juce::Array<SorvaneDialogOverlay*> (liveOverlays()))
            delete dialog;
    }
}

TEST_F (HostMidiCaptureTest, AFileThatCannotBeWrittenIsNotImported)
{
    // Another folder took the capture folder's name through a link.
    const auto elsewhere = tempFolder().getChildFile ("not-ours");
    elsewhere.createDirectory();
    // With a link under the capture folder's name, the folder is refused, so stop cannot write the
    // file.
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), privateFolder().getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (capture->begin());
    inject ({ { 0, 0x90, 60, 100 }, { 100, 0x80, 60, 0 } });
    capture->stop();

    // The failed write is reported in the toast, and no import choice opens.
    EXPECT_EQ (state.pendingToast, "Couldn't write captured MIDI");
    EXPECT_FALSE (capture->isRunning());
    EXPECT_TRUE (liveOverlays().isEmpty());
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles), 0);
    elsewhere.deleteRecursively();
}

TEST_F (HostMidiCaptureTest, AFullBufferStopsGrowingAndIsReportedAsTruncated)
{
    ASSERT_TRUE (capture->begin());
    std::vector<Event> events;
    // Pairs of note-on and note-off fill the buffer to kCaptureCapacity events.
    for (int i = 0; i < SorvaneAudioProcessor::kCaptureCapacity / 2; ++i)
    {
        events.push_back ({ i * 100, 0x90, (juce::uint8) (36 + i % 48), 100 });
        events.push_back ({ i * 100 + 50, 0x80, (juce::uint8) (36 + i % 48), 0 });
    }
    inject (events);
    const auto capacity = processor->captureBuffer.capacity();

    // The audio thread adds no more once it is full.
    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer midi;
    // A note at sample 10 that would be captured if there were room.
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 10);
    processor->processBlock (audio, midi);
    EXPECT_EQ (processor->captureBuffer.size(), (size_t) SorvaneAudioProcessor::kCaptureCapacity);
    // Size and capacity are unchanged: the full buffer drops the event rather than growing.
    EXPECT_EQ (processor->captureBuffer.capacity(), capacity);

    capture->stop();
    // A truncated capture is still written and offered for import, with this toast.
    EXPECT_EQ (state.pendingToast, "Capture truncated");
    EXPECT_EQ (capturedFiles().size(), 1);
    EXPECT_EQ (liveOverlays().size(), 1); // imported all the same
}

TEST_F (HostMidiCaptureTest, ClosingTheEditorAbandonsTheCapture)
{
    state.keyboardTriggerEnabled = true;
    ASSERT_TRUE (capture->begin());
    inject ({ { 0, 0x90, 60, 100 }, { 100, 0x80, 60, 0 } });

    // abandon ends the capture with no file, no overlay and no import choice.
    capture->abandon();
    EXPECT_FALSE (processor->capturing.load());
    EXPECT_EQ (processor->captureBuffer.capacity(), 0u);
    EXPECT_FALSE (capture->isRunning());
    EXPECT_TRUE (editor.getChildren().isEmpty());
    EXPECT_TRUE (capturedFiles().isEmpty());
    EXPECT_TRUE (liveOverlays().isEmpty());
    EXPECT_FALSE (state.keyboardTriggerEnabled); // as the capture left it

    // Destroyed while running: the same.
    ASSERT_TRUE (capture->begin());
    // Destroying a running capture abandons it as well.
    capture.reset();
    EXPECT_FALSE (processor->capturing.load());
    EXPECT_TRUE (editor.getChildren().isEmpty());

    // Stop and abandon without a capture do nothing.
    capture = std::make_unique<HostMidiCapture> (*processor, editor, *workflow);
    state.pendingToast = {};
    capture->stop();
    capture->abandon();
    // With nothing running, stop neither writes a file nor shows a toast.
    EXPECT_TRUE (state.pendingToast.isEmpty());
}

TEST_F (HostMidiCaptureTest, CapturedFilesGoAtTeardown)
{
    ASSERT_TRUE (capture->begin());
    inject ({ { 0, 0x90, 60, 100 }, { 100, 0x80, 60, 0 } });
    capture->stop();
    const auto file = newestCapture();
    ASSERT_TRUE (file.existsAsFile());

    workflow->closeImportDialog(); // the choice is still open; the editor goes
    // Once the capture and the workflow are destroyed, the captured file is gone too.
    capture.reset();
    workflow.reset();
    EXPECT_FALSE (file.existsAsFile());
}

} // namespace
} // namespace sorvane
