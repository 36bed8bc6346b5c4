/*
 * Drives SorvaneAudioProcessor's audio callback through CallbackHarness. h.host sets the position
 * each block reports, h.send queues a message at an absolute sample, run, runBlock and runTo
 * advance the clock, and h.output collects what leaves the callback. At 120 BPM and 48 kHz a
 * quarter note is 24000 samples, so 0.01 quarter notes is 240 samples. The tests check bar-synced
 * capture against these positions. They also check which messages capture keeps, key-triggered
 * chords, held-note tracking, host tempo and transport reports, and LV2 positions that are kept
 * between the host's reports.
 */
#include "engine/support/AudioCallbackTestSupport.h"
#include "engine/support/TestChords.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace test;

using Captured = SorvaneAudioProcessor::CapturedMidiEvent;

// The buffer is copied under captureLock, the lock guarding captureBuffer, so the copy is taken
// whole.
std::vector<Captured> capturedEvents (SorvaneAudioProcessor& p)
{
    const juce::SpinLock::ScopedLockType lock (p.captureLock);
    return p.captureBuffer;
}

// The end beat starts at 0, so the value checked later must come from the callback. The capture is
// armed last, after the buffer and bar count are ready.
void armBarSyncedCapture (SorvaneAudioProcessor& p, int bars)
{
    p.reserveCaptureBuffer();
    p.syncCaptureBars = bars;
    p.syncCaptureEndBeat = 0.0;
    p.syncCaptureArmed = true;
}

TEST (ProcessorAudioInput, barSyncedCaptureStartsAtTheBarLineInsideTheBlock)
{
    // 4/4 at 120 BPM and 48 kHz, the block starting at 3.99 quarter notes:
    // the bar line at 4.0 lies 240 samples into it.
    CallbackHarness h (Deliverable::plugin);
    h.host = { true, 120.0, 3.99, true, 4, 4 };
    armBarSyncedCapture (h.p, 1);
    // This note comes 140 samples before the bar line at 240, so it is stored at 100 - 240 = -140.
    // The note on the bar line is stored at 0, so captured samples count from the bar line.
    h.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 100);
    h.send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 240);
    h.runBlock (512);

    EXPECT_TRUE (h.p.syncCaptureStarted.load());
    EXPECT_TRUE (h.p.syncCaptureRecording.load());
    EXPECT_FALSE (h.p.syncCaptureArmed.load());
    EXPECT_TRUE (h.p.capturing.load());
    // The bar line at quarter note 4 plus one bar of four quarter notes gives an end beat of 8.
    EXPECT_DOUBLE_EQ (h.p.syncCaptureEndBeat.load(), 8.0);
    EXPECT_EQ (h.p.syncCaptureTsNum.load(), 4);
    EXPECT_EQ (h.p.syncCaptureTsDen.load(), 4);
    EXPECT_FLOAT_EQ (h.p.syncCaptureBpm.load(), 120.0f);

    const auto events = capturedEvents (h.p);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].sample, -140);
    EXPECT_EQ (events[0].data1, 60);
    EXPECT_EQ (events[1].sample, 0);
    EXPECT_EQ (events[1].data1, 64);
    // The capture clock has counted the 512 - 240 = 272 samples since the bar line.
    EXPECT_EQ (h.p.captureClock.load(), 512 - 240);
}

TEST (ProcessorAudioInput, barSyncedCaptureEndsAfterItsBarsInQuarterNotes)
{
    struct Case
    {
        const char* label;
        int numerator, denominator, bars;
        double startPpq;
        double endBeat;
    };
    // A bar of 6/8 is six eighths, which is three quarter notes. Starting at 2.99, the bar line is
    // at 3, and two bars end at 9. In 3/4 starting at 0, two bars end at 6.
    const Case cases[] = {
        { "one bar of 4/4", 4, 4, 1, 3.99, 8.0 },
        { "two bars of 6/8: three quarter notes a bar", 6, 8, 2, 2.99, 9.0 },
        { "two bars of 3/4", 3, 4, 2, 0.0, 6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        h.host = { true, 120.0, c.startPpq, true, c.numerator, c.denominator };
        armBarSyncedCapture (h.p, c.bars);
        h.runBlock (512);
        ASSERT_TRUE (h.p.syncCaptureRecording.load());
        EXPECT_DOUBLE_EQ (h.p.syncCaptureEndBeat.load(), c.endBeat);

        // Finished in the block that reaches the end beat; capture goes on.
        h.runTo ((juce::int64) ((c.endBeat - c.startPpq) * 24000) - 600);
        EXPECT_FALSE (h.p.syncCaptureFinished.load());
        h.run (1024);
        EXPECT_TRUE (h.p.syncCaptureFinished.load());
        EXPECT_FALSE (h.p.syncCaptureRecording.load());
        EXPECT_TRUE (h.p.capturing.load());
    }
}

TEST (ProcessorAudioInput, barSyncedCaptureWaitsForPlayAndCancelsOnStop)
{
    CallbackHarness h (Deliverable::plugin);
    // The host reports itself stopped at quarter note 0.5.
    h.host = { true, 120.0, 0.5, false, 4, 4 };
    armBarSyncedCapture (h.p, 1);
    h.run (48000);
    EXPECT_TRUE (h.p.syncCaptureArmed.load()); // the host is stopped: the arm waits

    h.host.playing = true;
    h.host.ppq = 3.99; // the bar line 240 samples into the next block
    // The note lands 250 samples into the block, which is 10 samples after the bar line, so it is
    // stored at sample 10.
    h.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), h.clock + 250);
    h.runBlock (512);
    ASSERT_TRUE (h.p.syncCaptureRecording.load());
    ASSERT_EQ (capturedEvents (h.p).size(), 1u);
    EXPECT_EQ (capturedEvents (h.p)[0].sample, 10);

    h.host.playing = false;
    h.runBlock (512);
    EXPECT_TRUE (h.p.syncCaptureCancelled.load());
    EXPECT_FALSE (h.p.syncCaptureRecording.load());
    EXPECT_FALSE (h.p.capturing.load());

    const juce::SpinLock::ScopedLockType lock (h.p.captureLock);
    EXPECT_TRUE (h.p.captureBuffer.empty());
    EXPECT_GE (h.p.captureBuffer.capacity(), (size_t) SorvaneAudioProcessor::kCaptureCapacity); // kept for the next take
}

TEST (ProcessorAudioInput, captureTakesNotesAndThePedalOnly)
{
    struct Case
    {
        const char* label;
        juce::MidiMessage message;
        bool taken;
    };
    // A note-on with velocity 0 is kept like any note. Of the controllers, only number 64, the
    // sustain pedal, is kept.
    const Case cases[] = {
        { "note-on", juce::MidiMessage::noteOn (3, 60, (juce::uint8) 90), true },
        { "note-on with velocity 0", juce::MidiMessage (0x92, 60, 0), true },
        { "note-off", juce::MidiMessage::noteOff (3, 60, (juce::uint8) 40), true },
        { "sustain pedal", juce::MidiMessage::controllerEvent (1, 64, 127), true },
        { "other controller", juce::MidiMessage::controllerEvent (1, 1, 64), false },
        { "pitch bend", juce::MidiMessage::pitchWheel (1, 9000), false },
        { "program change", juce::MidiMessage::programChange (1, 5), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        h.p.reserveCaptureBuffer();
        // The capture clock starts at 0 when capturing begins. The note sent at 1024 + 33 is
        // therefore stored at 1057.
        h.p.captureClock = 0;
        h.p.capturing = true;
        h.run (1024);
        h.send (c.message, 1024 + 33);
        h.run (1024);

        const auto events = capturedEvents (h.p);
        ASSERT_EQ (events.size(), c.taken ? 1u : 0u);
        if (c.taken)
        {
            EXPECT_EQ (events[0].sample, 1024 + 33);
            // The three raw bytes are stored unchanged, channel included.
            EXPECT_EQ (events[0].status, c.message.getRawData()[0]);
            EXPECT_EQ (events[0].data1, c.message.getRawData()[1]);
            EXPECT_EQ (events[0].data2, c.message.getRawData()[2]);
        }
    }
}

TEST (ProcessorAudioInput, aFullCaptureBufferDropsTheRest)
{
    CallbackHarness h (Deliverable::plugin);
    h.p.reserveCaptureBuffer();
    {
        const juce::SpinLock::ScopedLockType lock (h.p.captureLock);
        // The buffer is filled to two below its capacity, so two of the five notes fit.
        h.p.captureBuffer.resize ((size_t) SorvaneAudioProcessor::kCaptureCapacity - 2);
    }
    h.p.capturing = true;
    for (int i = 0; i < 5; ++i)
        h.send (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 90), i);
    h.runBlock (512);

    const auto events = capturedEvents (h.p);
    // The notes on 60 and 61 fill the last two places. The others are dropped.
    ASSERT_EQ (events.size(), (size_t) SorvaneAudioProcessor::kCaptureCapacity);
    EXPECT_EQ (events[events.size() - 2].data1, 60);
    EXPECT_EQ (events.back().data1, 61);
    const juce::SpinLock::ScopedLockType lock (h.p.captureLock);
    // The capacity is unchanged, so the buffer never grew during the callback.
    EXPECT_EQ (h.p.captureBuffer.capacity(), (size_t) SorvaneAudioProcessor::kCaptureCapacity);
}

TEST (ProcessorAudioInput, keyTriggerPlaysChordsAndConsumesOnlyItsOwnKeys)
{
    using M = juce::MidiMessage;
    struct Case
    {
        const char* label;
        std::vector<M> keys; // one per block
        std::vector<int> passed; // note numbers (or controller numbers) that leave as pass-through
        int triggered;
        std::vector<int> sounded; // preview notes of the last triggered chord
    };
    // With the root at 60, keys 60 to 63 play chords 1 to 4 (indices 0 to 3), and key 64 is past
    // the fourth chord. The expected notes are C major 60 64 67, D minor 62 65 69, E minor 64 67
    // 71 and G major 67 71 74.
    const Case cases[] = {
        { "key 60 plays chord 1", { M::noteOn (1, 60, (juce::uint8) 90) }, {}, 0, { 60, 64, 67 } },
        { "key 63 plays chord 4", { M::noteOn (1, 63, (juce::uint8) 90) }, {}, 3, { 67, 71, 74 } },
        { "key 64 passes", { M::noteOn (1, 64, (juce::uint8) 90) }, { 64 }, -1, {} },
        { "a key below the root passes", { M::noteOn (1, 59, (juce::uint8) 90) }, { 59 }, -1, {} },
        { "a controller in the range passes", { M::controllerEvent (1, 61, 10) }, { 61 }, -1, {} },
        { "the release of a played key is consumed", { M::noteOn (1, 61, (juce::uint8) 90), M::noteOff (1, 61) }, {}, 1,
          { 62, 65, 69 } },
        { "the release of a key that played nothing passes", { M::noteOff (1, 61) }, { 61 }, -1, {} },
        { "a velocity-0 note-on releases like a note-off",
          { M::noteOn (1, 62, (juce::uint8) 90), M (0x90, 62, 0) }, {}, 2, { 64, 67, 71 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        h.p.state.progression = { chord ("C", "maj"), chord ("D", "min"), chord ("E", "min"), chord ("G", "maj") };
        h.p.state.sendChangeMessage(); // as every edit of the document does
        // The listener is called directly, so the processor takes the new progression without
        // waiting for the message loop.
        h.p.changeListenerCallback (&h.p.state);
        h.p.keyTriggerRootNote = 60;
        h.p.keyTriggerEnabled = true;

        for (size_t i = 0; i < c.keys.size(); ++i)
            h.send (c.keys[i], (juce::int64) i * 512 + 300);
        h.run (512 * (juce::int64) c.keys.size());

        std::vector<int> passed;
        // Byte 1 of the raw data is the note number, or the controller number for a controller.
        for (const auto& e : h.output)
            if (e.sample % 512 == 300)
                passed.push_back (e.message.getRawData()[1]);
        EXPECT_EQ (passed, c.passed);
        EXPECT_EQ (h.p.triggeredChordIndex.load(), c.triggered);

        // A triggered chord starts at the first sample of its key's block.
        std::vector<int> sounded;
        for (const auto& e : h.output)
            if (e.message.isNoteOn() && e.sample % 512 == 0)
                sounded.push_back (e.message.getNoteNumber());
        if (! c.sounded.empty())
        {
            ASSERT_GE (sounded.size(), c.sounded.size());
            // Only the notes of the last chord are compared, so earlier notes sounded at block
            // starts are erased.
            sounded.erase (sounded.begin(), sounded.end() - (long) c.sounded.size());
        }
        EXPECT_EQ (sounded, c.sounded);
    }
}

TEST (ProcessorAudioInput, keyTriggerIsOffWithoutARootNote)
{
    CallbackHarness h (Deliverable::plugin);
    h.p.keyTriggerEnabled = true;
    h.p.keyTriggerRootNote = -1;
    h.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 10);
    h.runBlock (512);
    // With no root note, the note passes through as the only output, and no chord is triggered.
    ASSERT_EQ (h.output.size(), 1u);
    EXPECT_EQ (h.p.triggeredChordIndex.load(), -1);
}

TEST (ProcessorAudioInput, heldNotesTrackPitchClassesAndTheLowestNote)
{
    struct Step
    {
        juce::MidiMessage message;
        int mask;
        int lowest;
    };
    // Each bit is a pitch class, the note number modulo 12. For example, 79 modulo 12 is 7, which
    // is G.
    constexpr int C = 1 << 0, E = 1 << 4, G = 1 << 7;
    const Step steps[] = {
        { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), E, 64 },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), C | E, 60 },
        { juce::MidiMessage::noteOn (1, 79, (juce::uint8) 90), C | E | G, 60 },
        // The lowest note is forgotten, not looked for among the notes still held.
        { juce::MidiMessage::noteOff (1, 60), E | G, -1 },
        { juce::MidiMessage (0x90, 79, 0), E, -1 },
    };

    CallbackHarness h (Deliverable::plugin);
    h.p.liveDetectEnabled = true;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.message.getDescription());
        h.p.heldNotesChanged = false;
        h.send (step.message, h.clock + 5);
        h.runBlock (512);
        EXPECT_EQ (h.p.heldNoteMask.load(), step.mask);
        EXPECT_EQ (h.p.lowestHeldNote.load(), step.lowest);
        // The changed flag is expected only for note-ons. Note-offs leave it false.
        EXPECT_EQ (h.p.heldNotesChanged.load(), step.message.isNoteOn());
    }

    h.p.liveDetectEnabled = false;
    h.runBlock (512);
    // Turning live detection off clears the mask and the lowest note on the next block.
    EXPECT_EQ (h.p.heldNoteMask.load(), 0);
    EXPECT_EQ (h.p.lowestHeldNote.load(), -1);
}

TEST (ProcessorAudioInput, hostTempoAndTransportAreReported)
{
    struct Case
    {
        const char* label;
        bool hostSync;
        std::optional<double> bpm;
        bool playing;
        float reportedBpm;
        bool reportedPlaying;
    };
    // With host sync off, the tempo is still reported but the transport reads as stopped. A
    // missing tempo and a tempo of 0 both report 0.
    const Case cases[] = {
        { "tempo and transport with host sync", true, 133.0, true, 133.0f, true },
        { "transport only with host sync", false, 133.0, true, 133.0f, false },
        { "no tempo keeps none", true, std::nullopt, true, 0.0f, true },
        { "tempo 0 counts as none", true, 0.0, true, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        h.p.parameterChanged ("hostSync", c.hostSync ? 1.0f : 0.0f);
        h.host = { true, c.bpm, 0.0, c.playing, 4, 4 };
        h.runBlock (512);
        EXPECT_FLOAT_EQ (h.p.hostBpm.load(), c.reportedBpm);
        EXPECT_EQ (h.p.hostIsPlaying.load(), c.reportedPlaying);
    }
}

TEST (ProcessorAudioInput, lv2PositionsAreKeptAdvancedAndCountedInQuarterNotes)
{
    // The host reports its transport once, then nothing: LV2 hosts report
    // changes only. A capture armed later still finds the bar line.
    struct Case
    {
        const char* label;
        juce::AudioProcessor::WrapperType wrapper;
        int numerator, denominator;
        double reportedBeat; // in the host's beat unit
        juce::int64 expectedStart; // sample of the bar line, -1 = never starts
    };
    // In 4/4 at 120 BPM, the bar line at quarter note 4 falls at 4 × 24000 = 96000 samples. In
    // 6/8, 120 eighths a minute make a quarter note 48000 samples, so a bar of three quarter notes
    // is 144000 samples. A report at eighth 2 is quarter note 1, which leaves two quarter notes,
    // 96000 samples, before the bar line.
    const Case cases[] = {
        { "LV2, 4/4: bar line at 4 quarter notes", juce::AudioProcessor::wrapperType_LV2, 4, 4, 0.0, 96000 },
        { "LV2, 6/8: 120 eighths a minute, bar of 3 quarter notes", juce::AudioProcessor::wrapperType_LV2, 6, 8, 0.0, 144000 },
        { "LV2, 6/8 reported at eighth 2", juce::AudioProcessor::wrapperType_LV2, 6, 8, 2.0, 96000 },
        { "other hosts report every block: a lone position is not kept", juce::AudioProcessor::wrapperType_Undefined, 4, 4,
          0.0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin, 48000.0, 512, c.wrapper);
        h.playHead.reported = hostPosition (120.0, c.reportedBeat, true, c.numerator, c.denominator);
        h.runBlock (512);
        // After the first block the host reports nothing. The processor must advance the position
        // it kept through the 40 blocks before the capture is armed.
        h.playHead.reported = juce::nullopt;
        h.runTo (40 * 512);

        armBarSyncedCapture (h.p, 1);
        // The note is placed on the expected bar line. The -1 row uses sample 0 instead.
        h.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), std::max<juce::int64> (c.expectedStart, 0));
        h.runTo (200000);

        if (c.expectedStart < 0)
        {
            // Other wrappers do not keep a lone report, so with no position the capture stays
            // armed.
            EXPECT_TRUE (h.p.syncCaptureArmed.load());
            continue;
        }
        ASSERT_TRUE (h.p.syncCaptureStarted.load());
        const auto events = capturedEvents (h.p);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].sample, 0); // the note on the bar line
        EXPECT_EQ (h.p.syncCaptureTsDen.load(), c.denominator);
    }
}

} // namespace
} // namespace sorvane
