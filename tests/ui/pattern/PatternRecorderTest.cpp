/*
 * Tests the pattern recorder, which runs a capture on the processor and shows a status overlay on
 * the editor. In manual mode, begin either starts capturing at once or first runs a count-in
 * timer, one tick per bar. In host-synced mode, begin arms the processor, installs its three
 * capture hooks, and waits for the processor's timer to report the start, finish or cancel. Each
 * path ends in end, abandon, Escape, destruction or a host report. Every path must restore the
 * shared state that expectTornDown lists. Notes reach the processor either through the harness's
 * audio callback or by being pushed straight into captureBuffer under captureLock.
 */
#include "ui/pattern/PatternRecorder.h"

#include "ui/look/Theme.h"

#include "engine/support/AudioCallbackTestSupport.h"
#include "ui/support/FakeMouse.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{

using Captured = SorvaneAudioProcessor::CapturedMidiEvent;

// Only the count-in and metronome are chosen here; every other field keeps its default. The manual
// tests' 2000 ms bar and "1 measure" text come from those defaults.
PatternRecordSettings manualSettings (bool preCount, bool metronome = false)
{
    PatternRecordSettings s;
    s.preCount = preCount;
    s.metronome = metronome;
    return s;
}

/** A recorder over the harness's processor, its overlay on a stand-in editor,
    with a C major progression and Key Trigger Mode on. */
class PatternRecorderTest : public ::testing::Test
{
protected:
    // The host-synced subclass passes Deliverable::plugin to get a plugin harness; every other
    // test uses the program.
    explicit PatternRecorderTest (Deliverable d = Deliverable::program) : harness (d)
    {
        Theme::darkMode = false;
        // As a host's wrapper does before preparing audio.
        harness.p.setRateAndBufferSizeDetails (48000.0, 512);
        editor.setSize (1280, 860);
        // The first chord is the one the count-in text names.
        state().progression = { Chord ("C", "maj", {}, {}) };
        // Key trigger mode starts on so that the tests can see begin switch it off and teardown
        // switch it back on.
        state().keyboardTriggerEnabled = true;
        // Each pattern the recorder delivers is kept in order, so tests can check that a cancelled
        // take delivers none.
        recorder.onRecorded = [this] (CapturedPattern p) { recorded.push_back (std::move (p)); };
    }

    AppState& state() { return harness.p.state; }
    SorvaneAudioProcessor& processor() { return harness.p; }

    /** Events as the audio thread appends them, at samples from the capture start. */
    void inject (std::initializer_list<Captured> events)
    {
        // The lock is the one the audio thread takes when it appends, so injected events never
        // race a real callback.
        const juce::SpinLock::ScopedLockType lock (processor().captureLock);
        for (const auto& e : events)
            processor().captureBuffer.push_back (e);
    }

    // The whole state begin can touch must be back at rest: no overlay and no child on the editor,
    // no count-in timer, click and capture off, all three processor hooks empty, sync flags down,
    // and key trigger on again.
    void expectTornDown()
    {
        EXPECT_EQ (recorder.getOverlay(), nullptr);
        EXPECT_EQ (editor.getNumChildComponents(), 0);
        EXPECT_EQ (recorder.getPreCountTimer(), nullptr);
        EXPECT_FALSE (recorder.isRecordingActive());
        EXPECT_FALSE (processor().clickEnabled.load());
        EXPECT_FALSE (processor().capturing.load());
        EXPECT_FALSE (processor().onCaptureStarted || processor().onCaptureFinished || processor().onCaptureCancelled);
        EXPECT_FALSE (processor().syncCaptureArmed.load() || processor().syncCaptureRecording.load());
        EXPECT_TRUE (state().keyboardTriggerEnabled);
    }

    test::CallbackHarness harness;
    juce::Component editor;
    PatternRecorder recorder { harness.p, editor };
    std::vector<CapturedPattern> recorded;
};

class HostSyncedRecorderTest : public PatternRecorderTest
{
protected:
    HostSyncedRecorderTest() : PatternRecorderTest (Deliverable::plugin) {}

    static PatternRecordSettings hostSettings (int bars)
    {
        auto s = manualSettings (true, true); // both ignored when host-synced
        s.recordFromDaw = true;
        s.bars = bars;
        return s;
    }

    /** The processor's 33 ms timer, which turns the audio thread's reports into hook calls. */
    void poll() { processor().timerCallback(); }
};

TEST_F (PatternRecorderTest, aManualRecordingCountsInTwoBarsThenRecordsUntilStop)
{
    recorder.begin (manualSettings (true, true));

    auto* overlay = recorder.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), &editor);
    EXPECT_EQ (overlay->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (overlay->statusText, "Record 1 measure of your pattern for the C chord");
    EXPECT_EQ (overlay->countdown, 2);
    EXPECT_TRUE (overlay->showMetronome && overlay->isTimerRunning());
    EXPECT_FALSE (state().keyboardTriggerEnabled);
    EXPECT_TRUE (processor().capturing.load());
    EXPECT_TRUE (processor().clickEnabled.load());
    EXPECT_TRUE (recorder.isRecordingActive());
    {
        const juce::SpinLock::ScopedLockType lock (processor().captureLock);
        // begin reserves the capture buffer up front; after end, the capacity falls back to zero.
        EXPECT_GE (processor().captureBuffer.capacity(), static_cast<size_t> (SorvaneAudioProcessor::kCaptureCapacity));
    }

    // One bar is 2000 ms at 120 BPM in 4/4: 2, then 1, then the recording proper.
    auto* timer = recorder.getPreCountTimer();
    ASSERT_NE (timer, nullptr);
    // 4 beats at 500 ms each, the tempo and meter defaults giving 2000 ms per bar.
    EXPECT_EQ (timer->getTimerInterval(), 2000);
    // Calling the callback directly moves the count-in on by one bar without waiting for real
    // time.
    timer->timerCallback();
    EXPECT_EQ (overlay->countdown, 1);
    EXPECT_TRUE (overlay->statusText.startsWith ("Record 1 measure"));
    timer->timerCallback();
    EXPECT_EQ (overlay->countdown, 0);
    EXPECT_EQ (overlay->statusText, "Recording pattern...");
    // At zero, the recording proper begins and the count-in timer stops itself.
    EXPECT_FALSE (timer->isTimerRunning());

    // Played through the audio callback: E on the first downbeat after the
    // count-in (8 beats of 24000 samples), G a beat later.
    harness.send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 192000);
    harness.send (juce::MidiMessage::noteOff (1, 64), 216000);
    harness.send (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 70), 216000);
    harness.send (juce::MidiMessage::noteOff (1, 67), 228000);
    // The run reaches sample 240000, ten beats, past the G's release at 228000, so both notes are
    // complete when end is called.
    harness.runTo (240000);
    recorder.end();

    ASSERT_EQ (recorded.size(), 1u);
    const auto& p = recorded.front();
    ASSERT_EQ (p.notes.size(), 2u);
    // Starts and durations are in beats from the first downbeat: G starts (216000 - 192000) /
    // 24000 = 1.0 beat in and lasts 12000 / 24000 = 0.5.
    EXPECT_NEAR (p.notes[0].start, 0.0, 1e-9);
    EXPECT_EQ (p.notes[0].midi, 64);
    EXPECT_NEAR (p.notes[1].start, 1.0, 1e-9);
    EXPECT_NEAR (p.notes[1].duration, 0.5, 1e-9);
    // The total comes from the settings, one bar of four beats, not from how long the take ran.
    EXPECT_DOUBLE_EQ (p.totalBeats, 4.0);
    EXPECT_TRUE (p.settings.preCount);
    expectTornDown();
    const juce::SpinLock::ScopedLockType lock (processor().captureLock);
    EXPECT_EQ (processor().captureBuffer.capacity(), 0u);
}

TEST_F (PatternRecorderTest, withoutCountInItRecordsAtOnceAndStopEndsIt)
{
    recorder.begin (manualSettings (false));
    auto* overlay = recorder.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->statusText, "Recording pattern...");
    EXPECT_EQ (overlay->countdown, 0);
    EXPECT_EQ (recorder.getPreCountTimer(), nullptr);
    EXPECT_FALSE (overlay->showMetronome);
    EXPECT_FALSE (processor().clickEnabled.load());

    // Each event reads as sample offset, MIDI status, note, velocity: a C note-on at 0 and its
    // note-off half a beat later.
    inject ({ { 0, 0x90, 60, 100 }, { 12000, 0x80, 60, 0 } });

    // The Stop button ends the recording and deletes the overlay it sits on.
    test::FakeMouse mouse;
    // The Stop button deletes the overlay it sits on, so nothing reads the overlay pointer after
    // this click.
    mouse.click (overlay->stopButton, overlay->stopButton.getLocalBounds().getCentre().toFloat());

    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded.front().notes.size(), 1u);
    expectTornDown();
}

TEST_F (PatternRecorderTest, aRecordingWithoutChordTonesEndsWithAToast)
{
    struct Case
    {
        const char* label;
        std::vector<Chord> progression;
        std::vector<Captured> events;
    };
    // A default-built Chord is the "only rests" case below.
    Chord rest;
    const Case cases[] = {
        { "nothing played", { Chord ("C", "maj", {}, {}) }, {} },
        { "an empty progression", {}, { { 0, 0x90, 60, 100 }, { 1000, 0x80, 60, 0 } } },
        { "only rests", { rest }, { { 0, 0x90, 60, 100 }, { 1000, 0x80, 60, 0 } } },
        { "no chord tone", { Chord ("C", "maj", {}, {}) }, { { 0, 0x90, 61, 100 }, { 1000, 0x80, 61, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state().progression = c.progression;
        // The recorder and state are reused across cases, so the toast is cleared first for each
        // check to see only its own case's message.
        state().pendingToast = {};
        recorder.begin (manualSettings (false));
        for (const auto& e : c.events)
            inject ({ e });
        recorder.end();

        EXPECT_TRUE (recorded.empty());
        EXPECT_EQ (state().pendingToast, "No chord-tone notes captured");
        expectTornDown();
    }
}

TEST_F (PatternRecorderTest, theMetronomeClicksOncePerDenominatorNote)
{
    struct Case
    {
        const char* label;
        float bpm;
        int num, den;
        TimeSigGrouping grouping;
        bool prepared;
        double samplesPerClick;
        int beatsPerBar, accents;
        double msPerBeat;
    };
    // A 3+2+2 grouping of 7/8, with count telling how many of the groups are used.
    auto threeTwoTwo = TimeSigGrouping::unset();
    threeTwoTwo.groups[0] = 3;
    threeTwoTwo.groups[1] = 2;
    threeTwoTwo.groups[2] = 2;
    threeTwoTwo.count = 3;

    // samplesPerClick is rate * 60 / bpm, divided by 2 for eighths: 6/8 at 90 gives 32000 / 2 =
    // 16000. Bit n of the accent mask marks beat n + 1, so 0b101001 accents beats 1, 4 and 6, the
    // starts of the 3+2+2 groups. A tempo of 10 is raised to 20: 48000 * 60 / 20 = 144000 samples
    // and 3000 ms. A processor that was never prepared uses 44.1 kHz: 44100 * 60 / 120 = 22050.
    const Case cases[] = {
        { "4/4 at 120, 48 kHz", 120.0f, 4, 4, TimeSigGrouping::unset(), true, 24000.0, 4, 1, 500.0 },
        { "6/8 at 90: eighths, accents on 1 and 4", 90.0f, 6, 8, TimeSigGrouping::unset(), true, 16000.0, 6, 0b1001, 1000.0 / 3.0 },
        { "7/8 grouped 3+2+2 at 120", 120.0f, 7, 8, threeTwoTwo, true, 12000.0, 7, 0b101001, 250.0 },
        { "a slow tempo counts as 20", 10.0f, 4, 4, TimeSigGrouping::unset(), true, 144000.0, 4, 1, 3000.0 },
        { "audio never prepared: 44.1 kHz", 120.0f, 4, 4, TimeSigGrouping::unset(), false, 22050.0, 4, 1, 500.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The makeProcessor result is never given a sample rate; it is used only in the unprepared
        // case.
        auto unprepared = test::makeProcessor (Deliverable::program);
        auto& p = c.prepared ? processor() : *unprepared;
        PatternRecorder r (p, editor);

        auto s = manualSettings (false, true);
        s.bpm = c.bpm;
        s.tsNum = c.num;
        s.tsDen = c.den;
        s.grouping = c.grouping;
        r.begin (s);

        EXPECT_TRUE (p.clickEnabled.load());
        EXPECT_NEAR (p.clickSamplesPerBeat.load(), c.samplesPerClick, 1e-6);
        EXPECT_EQ (p.clickBeatsPerBar.load(), c.beatsPerBar);
        EXPECT_EQ (p.clickAccentMask.load(), c.accents);
        ASSERT_NE (r.getOverlay(), nullptr);
        EXPECT_EQ (r.getOverlay()->beatsPerBar, c.beatsPerBar);
        EXPECT_EQ (r.getOverlay()->accentMask, c.accents);
        EXPECT_NEAR (r.getOverlay()->msPerBeat, c.msPerBeat, 1e-9);
        EXPECT_EQ (r.getOverlay()->currentBeat, 0);
        // A fresh overlay starts on beat 0 with a full pulse.
        EXPECT_EQ (r.getOverlay()->pulse, 1.0);

        // Abandon must switch the click off on whichever processor this case used.
        r.abandon();
        EXPECT_FALSE (p.clickEnabled.load());
    }
}

TEST (PatternRecorderTexts, countInTextAndBarLength)
{
    struct TextCase
    {
        const char* label;
        int bars;
        std::optional<Chord> reference;
        const char* expected;
    };
    // A chord with an empty display name, to check that the count-in text then leaves the chord
    // out.
    auto unnamed = Chord ("D", "min", {}, {});
    unnamed.display = {};
    // The text uses singular or plural by bar count, and adds "for the X chord" only when there is
    // a chord with a non-empty display name.
    const TextCase texts[] = {
        { "one bar over C", 1, Chord ("C", "maj", {}, {}), "Record 1 measure of your pattern for the C chord" },
        { "two bars", 2, Chord ("C", "maj7", {}, "Cmaj7"), "Record 2 measures of your pattern for the Cmaj7 chord" },
        { "no chord with a root", 1, std::nullopt, "Record 1 measure of your pattern" },
        { "a chord without a name", 2, unnamed, "Record 2 measures of your pattern" },
    };
    for (const auto& c : texts)
    {
        SCOPED_TRACE (c.label);
        PatternRecordSettings s;
        s.bars = c.bars;
        EXPECT_EQ (PatternRecorder::preCountText (s, c.reference), c.expected);
    }

    struct BarCase
    {
        float bpm;
        int num, den, ms;
    };
    // Bar length is beats times the beat's length: 6/8 at 90 is 6 * 333.3 = 2000 ms, and 2/2 at
    // 240 is 2 * 500 = 1000 ms. 7/8 at 133 is 7 * 225.56 = 1578.9, rounded to 1579. A tempo of 10
    // counts as 20, giving 4 * 3000 = 12000 ms. A very high tempo still yields 10 ms rather than a
    // fraction of one.
    const BarCase bars[] = {
        { 120.0f, 4, 4, 2000 }, { 90.0f, 6, 8, 2000 }, { 240.0f, 2, 2, 1000 }, { 133.0f, 7, 8, 1579 },
        { 10.0f, 4, 4, 12000 }, { 100000.0f, 1, 8, 10 },
    };
    for (const auto& c : bars)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " " + juce::String (c.num) + "/" + juce::String (c.den));
        PatternRecordSettings s;
        s.bpm = c.bpm;
        s.tsNum = c.num;
        s.tsDen = c.den;
        EXPECT_EQ (PatternRecorder::barMilliseconds (s), c.ms);
    }
}

TEST_F (PatternRecorderTest, abandoningProcessesNothingAndLeavesNothingBehind)
{
    recorder.begin (manualSettings (true, true));
    // These notes fall after the two count-in bars; abandon must drop them anyway.
    inject ({ { 200000, 0x90, 60, 100 }, { 210000, 0x80, 60, 0 } });
    recorder.abandon();

    EXPECT_TRUE (recorded.empty());
    EXPECT_TRUE (state().pendingToast.isEmpty());
    expectTornDown();
    const juce::SpinLock::ScopedLockType lock (processor().captureLock);
    EXPECT_EQ (processor().captureBuffer.capacity(), 0u);
}

TEST_F (PatternRecorderTest, escapeOnTheOverlayDiscardsTheTakeAndReturnDoesNothing)
{
    recorder.begin (manualSettings (false));
    auto* overlay = recorder.getOverlay();
    ASSERT_NE (overlay, nullptr);
    inject ({ { 0, 0x90, 60, 100 }, { 12000, 0x80, 60, 0 } });

    // Return is the overlay's and does nothing; neither it nor other keys stop the take.
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Neither a letter key nor space may end the take.
    for (const auto& key : { juce::KeyPress ('a', {}, 'a'), juce::KeyPress (juce::KeyPress::spaceKey) })
        overlay->keyPressed (key);
    EXPECT_TRUE (recorder.isRunning());
    EXPECT_TRUE (recorded.empty());

    // Escape is consumed, and it ends the take without delivering a pattern or a toast.
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (recorded.empty()) << "the notes played are discarded";
    EXPECT_TRUE (state().pendingToast.isEmpty());
    expectTornDown();
}

TEST_F (PatternRecorderTest, destroyingTheRecorderEndsItsRecording)
{
    {
        // The local recorder shares the fixture's processor and editor, so leaving this scope must
        // restore the state expectTornDown checks.
        PatternRecorder local (processor(), editor);
        local.begin (manualSettings (true, true));
        EXPECT_FALSE (state().keyboardTriggerEnabled);
    }
    expectTornDown();
}

TEST_F (HostSyncedRecorderTest, recordsTheBarsAfterTheHostStartsInItsMeterAndTempo)
{
    // 6/8 at 90 BPM: a bar is 3 quarter notes of 32000 samples.
    harness.host = { true, 90.0, 0.5, false, 6, 8 };
    // Two bars are requested; the pre-count and metronome in these settings play no part.
    recorder.begin (hostSettings (2));

    auto* overlay = recorder.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->statusText, PatternRecorder::waitingText());
    EXPECT_EQ (overlay->countdown, 0);
    EXPECT_FALSE (overlay->showMetronome);
    // The processor is armed with its hooks installed, but nothing is captured and no click sounds
    // until the host reaches a bar line.
    EXPECT_TRUE (processor().syncCaptureArmed.load());
    EXPECT_EQ (processor().syncCaptureBars.load(), 2);
    EXPECT_TRUE (processor().onCaptureStarted && processor().onCaptureFinished && processor().onCaptureCancelled);
    EXPECT_FALSE (processor().clickEnabled.load());
    EXPECT_FALSE (processor().capturing.load());
    EXPECT_FALSE (recorder.isRecordingActive());

    // Stopped, the host keeps the recording waiting.
    harness.run (48000);
    poll();
    EXPECT_TRUE (processor().syncCaptureArmed.load());
    EXPECT_EQ (overlay->statusText, PatternRecorder::waitingText());

    // Playing from 0.5: the bar line at 3.0 lies 80000 samples on.
    harness.host.playing = true;
    // From quarter note 0.5 to the bar line at 3.0 is 2.5 quarters * 32000 = 80000 samples.
    const auto barLine = harness.clock + 80000;
    harness.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), barLine);
    harness.send (juce::MidiMessage::noteOff (1, 60), barLine + 32000);
    // This note starts 96000 samples, three quarters, after the bar line, so it lands on the
    // second bar's downbeat.
    harness.send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), barLine + 96000);
    harness.send (juce::MidiMessage::noteOff (1, 64), barLine + 128000);
    // The capture starts on the audio thread; only the poll turns that report into the overlay's
    // recording state.
    harness.runTo (barLine + 1024);
    poll();
    EXPECT_EQ (overlay->statusText, "Recording pattern...");
    EXPECT_TRUE (recorder.isRecordingActive());

    // Two bars later the processor reports the end, and the recording ends itself.
    harness.runTo (barLine + 6 * 32000 + 1024);
    poll();

    ASSERT_EQ (recorded.size(), 1u);
    const auto& p = recorded.front();
    EXPECT_EQ (p.settings.tsNum, 6);
    EXPECT_EQ (p.settings.tsDen, 8);
    // The delivered settings take the host's meter and tempo in place of the requested ones, with
    // no count-in.
    EXPECT_FLOAT_EQ (p.settings.bpm, 90.0f);
    EXPECT_FALSE (p.settings.preCount);
    // Beats are counted in quarter notes: two 6/8 bars are 6.0, and the second note starts at 3.0.
    EXPECT_DOUBLE_EQ (p.totalBeats, 6.0);
    ASSERT_EQ (p.notes.size(), 2u);
    EXPECT_NEAR (p.notes[0].start, 0.0, 1e-6);
    EXPECT_NEAR (p.notes[1].start, 3.0, 1e-6);
    EXPECT_FALSE (recorder.settings().preCount);
    EXPECT_EQ (recorder.settings().tsDen, 8);
    expectTornDown();
}

TEST_F (HostSyncedRecorderTest, withoutAHostPositionItWaitsAndStopEndsItCleanly)
{
    // With no host position there is never a bar line to start on, so the recording stays armed.
    harness.host.reporting = false;
    recorder.begin (hostSettings (1));
    harness.run (96000);
    poll();
    EXPECT_TRUE (processor().syncCaptureArmed.load());
    EXPECT_FALSE (processor().capturing.load());

    recorder.end();
    EXPECT_TRUE (recorded.empty());
    EXPECT_TRUE (state().pendingToast.isEmpty());
    expectTornDown();
}

TEST_F (HostSyncedRecorderTest, stopBeforeTheStartWasReportedDropsTheCapture)
{
    // Playing at 3.9 in 4/4 at 120 BPM, the bar line at 4.0 lies 0.1 * 24000 = 2400 samples ahead.
    harness.host = { true, 120.0, 3.9, true, 4, 4 };
    recorder.begin (hostSettings (1));
    harness.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 2000);
    harness.run (4096); // across the bar line: the audio thread started the capture
    ASSERT_TRUE (processor().capturing.load());

    recorder.end(); // before the processor's timer reported the start
    // The start the audio thread already reported reaches the hooks only now, after end, and it
    // must produce neither a pattern nor a toast.
    poll();
    EXPECT_TRUE (recorded.empty());
    EXPECT_TRUE (state().pendingToast.isEmpty());
    expectTornDown();
    const juce::SpinLock::ScopedLockType lock (processor().captureLock);
    EXPECT_EQ (processor().captureBuffer.capacity(), 0u);
}

TEST_F (HostSyncedRecorderTest, theHostStoppingCancelsSilently)
{
    harness.host = { true, 120.0, 3.9, true, 4, 4 };
    recorder.begin (hostSettings (2));
    harness.run (4096);
    poll();
    ASSERT_TRUE (recorder.isRecordingActive());
    EXPECT_FALSE (state().keyboardTriggerEnabled);

    // The host stopping mid-take is reported as a cancel on the next poll.
    harness.host.playing = false;
    harness.run (512);
    poll();

    EXPECT_EQ (recorder.getOverlay(), nullptr);
    EXPECT_FALSE (recorder.isRecordingActive());
    EXPECT_TRUE (state().keyboardTriggerEnabled);
    EXPECT_TRUE (recorded.empty());
    EXPECT_TRUE (state().pendingToast.isEmpty());
    EXPECT_TRUE (processor().onCaptureStarted != nullptr); // until the next end

    // Only end clears the hooks the cancel left installed.
    recorder.end();
    expectTornDown();
}

} // namespace
} // namespace sorvane
