/*
 * Tests the processor's preview features through CallbackHarness, which advances a sample clock in
 * blocks and records the MIDI and audio the processor emits. Block-chord previews are queued on
 * the engine between harness runs, and each note's on and off sample is checked. Key-triggered
 * pattern previews start from a note-on that matches keyTriggerRootNote. Replays are installed
 * straight into the processor's replay fields under its spin lock. The click is set up through its
 * fields and checked by the frequency each beat reports and by the recorded waveform.
 */
#include "engine/support/AudioCallbackTestSupport.h"
#include "engine/support/TestChords.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace test;

// A block-chord preview lasts 1.2 s: 57600 samples at 48 kHz.
constexpr juce::int64 kPreviewLength = 57600;

TEST (ProcessorPreviews, blockChordPreviewsSoundForOnePointTwoSeconds)
{
    struct Queued
    {
        // runTo stops the clock here before queueing, so the expected note-ons at exactly this
        // sample show that the preview starts with the next block.
        juce::int64 at; // the preview is queued before the block that starts here
        Chord chord;
    };
    struct Case
    {
        const char* label;
        std::vector<Queued> previews;
        std::vector<NoteEvent> expected;
    };
    // In the first case the chord sounds at 1024 and is released at 1024 + 57600 = 58624, many
    // blocks later.
    const Case cases[] = {
        { "ends 57600 samples after it started, across blocks", { { 1024, chord ("C", "maj") } },
          { { 1024, true, 60 }, { 1024, true, 64 }, { 1024, true, 67 },
            { 1024 + kPreviewLength, false, 60 }, { 1024 + kPreviewLength, false, 64 }, { 1024 + kPreviewLength, false, 67 } } },
        { "a second preview releases the first at the start of its block",
          { { 0, chord ("C", "maj") }, { 2048, chord ("A", "min") } },
          { { 0, true, 60 }, { 0, true, 64 }, { 0, true, 67 },
            { 2048, false, 60 }, { 2048, false, 64 }, { 2048, false, 67 },
            { 2048, true, 69 }, { 2048, true, 72 }, { 2048, true, 76 },
            { 2048 + kPreviewLength, false, 69 }, { 2048 + kPreviewLength, false, 72 }, { 2048 + kPreviewLength, false, 76 } } },
        { "an empty preview sounds and releases nothing", { { 0, rest() } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        for (const auto& q : c.previews)
        {
            h.runTo (q.at);
            h.p.engine.queueChordPreview (q.chord, false);
        }
        // Two seconds is 96000 samples, which leaves room for the longest expected release: a
        // preview queued at 2048 ends at 59648.
        h.runTo (2 * 48000);
        EXPECT_EQ (h.notes (1), c.expected);
    }
}

TEST (ProcessorPreviews, previewVelocity)
{
    struct Case
    {
        const char* label;
        int chordVelocity;
        bool patternMode;
        // When this is 0, no notes are expected, so the velocity loop below has nothing to check.
        int expected; // 0: silent
    };
    const Case cases[] = {
        { "chord velocity", 77, false, 77 },
        { "chord velocity 0 is silent", 0, false, 0 },
        { "pattern mode: the pattern's average", 100, true, 90 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        h.p.engine.chordVelocity = c.chordVelocity;
        if (c.patternMode)
            h.p.engine.setPendingPattern (arpeggio (90));
        h.p.engine.queueChordPreview (chord ("C", "maj"), false);
        h.runBlock (512);

        const auto notes = h.notes (1);
        // C major gives three notes; a silent preview gives none.
        ASSERT_EQ (notes.size(), c.expected > 0 ? 3u : 0u);
        // Every output event is compared, so any stray event with another velocity also fails.
        for (const auto& e : h.output)
            EXPECT_EQ (e.message.getVelocity(), c.expected);
    }
}

TEST (ProcessorPreviews, keyTriggeredPatternPreviewPlaysThePatternOnce)
{
    // A two-beat pattern at 120 BPM lasts one second; the note held past
    // its end is cut there.
    CallbackHarness h (Deliverable::plugin);
    // At 120 BPM and 48 kHz a beat is 24000 samples. The note at beat 1 lasting 1.5 beats would
    // end at beat 2.5, but it is released at beat 2, sample 48000, as the expected events show.
    h.p.engine.setPendingPattern (pattern (2.0, { patternNote (0, 1, 60, 90, 0), patternNote (1, 1.5, 64, 60, 1) }, {},
                                           true));
    h.p.keyTriggerRootNote = 60;
    h.p.keyTriggerEnabled = true;
    // Full velocity 127 leaves the pattern's own velocities of 90 and 60 unscaled, which the
    // velocity check below relies on.
    h.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 100);

    // 47616 and 48128 bracket sample 48000, so the preview must end within the block between them.
    h.runTo (47616);
    EXPECT_TRUE (h.p.engine.previewPatternActive);
    h.runTo (48128); // the block that reaches beat 2
    EXPECT_FALSE (h.p.engine.previewPatternActive);
    h.runTo (2 * 48000);

    const std::vector<NoteEvent> expected = { { 0, true, 60 }, { 24000, false, 60 }, { 24000, true, 64 }, { 48000, false, 64 } };
    EXPECT_EQ (h.notes (1), expected);
    EXPECT_FLOAT_EQ (gNextChordSlotBeats.load(), 4.0f);

    std::vector<int> velocities;
    for (const auto& e : h.output)
        if (e.message.isNoteOn())
            velocities.push_back (e.message.getVelocity());
    EXPECT_EQ (velocities, (std::vector<int> { 90, 60 }));
}

TEST (ProcessorPreviews, keyVelocityScalesThePatternPreview)
{
    CallbackHarness h (Deliverable::plugin);
    h.p.engine.setPendingPattern (pattern (1.0, { patternNote (0, 0.5, 60, 90, 0) }));
    h.p.keyTriggerRootNote = 60;
    h.p.keyTriggerEnabled = true;
    h.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), 0);
    h.runBlock (512);

    ASSERT_FALSE (h.output.empty());
    EXPECT_EQ (h.output[0].message.getVelocity(), 45); // 90 × 64 / 127 = 45.35
}

class ProcessorReplay : public ::testing::Test
{
protected:
    using Event = SorvaneAudioProcessor::PreviewEvent;

    // The clock and index are reset so the event offsets count from the replay's own start.
    // Everything is set under previewReplayLock, and the active flag is set last.
    void startReplay (std::vector<Event> events, juce::int64 end)
    {
        const juce::SpinLock::ScopedLockType lock (h.p.previewReplayLock);
        h.p.previewReplayEvents = std::move (events);
        h.p.previewReplayClock = 0;
        h.p.previewReplayIndex = 0;
        h.p.previewReplayEnd = end;
        h.p.previewReplayActive = true;
    }

    CallbackHarness h { Deliverable::plugin };
};

TEST_F (ProcessorReplay, playsItsEventsAtTheirSamplesOnce)
{
    h.runTo (1000); // the replay counts from its own start
    // 0x90 and 0x80 address channel 1, while 0x93 and 0x83 address channel 4. The replay starts at
    // 1000, so offset 1500 is heard at 2500 and offset 700 at 1700.
    startReplay ({ { 0, 0x90, 60, 100 }, { 700, 0x80, 60, 0 }, { 1500, 0x93, 62, 80 }, { 1600, 0x83, 62, 0 } }, 20000);
    h.runTo (30000);

    const std::vector<NoteEvent> channel1 = { { 1000, true, 60 }, { 1700, false, 60 } };
    const std::vector<NoteEvent> channel4 = { { 2500, true, 62 }, { 2600, false, 62 } };
    EXPECT_EQ (h.notes (1), channel1);
    EXPECT_EQ (h.notes (4), channel4);
    EXPECT_FALSE (h.p.previewReplayActive.load());
}

TEST_F (ProcessorReplay, staysActiveUntilItsEnd)
{
    startReplay ({ { 0, 0x90, 60, 100 }, { 100, 0x80, 60, 0 } }, 10000);
    // 9216 and 10240 are the block boundaries on either side of the end at 10000.
    h.runTo (9216);
    EXPECT_TRUE (h.p.previewReplayActive.load());
    h.runTo (10240);
    EXPECT_FALSE (h.p.previewReplayActive.load());
}

TEST_F (ProcessorReplay, endingReleasesItsNotesAndPedal)
{
    // 0xb0 with controller 64 at 127 presses the sustain pedal on channel 1; 0x91 puts note 67 on
    // channel 2.
    startReplay ({ { 0, 0xb0, 64, 127 }, { 10, 0x90, 60, 100 }, { 20, 0x91, 67, 100 } }, 2000);
    h.runTo (4096);

    // Released at the last sample of the block in which the end falls,
    // channel by channel.
    const auto out = h.outputBetween (2047, 2048);
    const juce::MidiMessage expected[] = { juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0),
                                           juce::MidiMessage::controllerEvent (1, 64, 0),
                                           juce::MidiMessage::noteOff (2, 67, (juce::uint8) 0) };
    ASSERT_EQ (out.size(), std::size (expected));
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (out[i].message.getDescription(), expected[i].getDescription());
}

TEST_F (ProcessorReplay, stoppingReleasesWhatItStarted)
{
    startReplay ({ { 0, 0xb0, 64, 127 }, { 10, 0x90, 60, 100 }, { 30000, 0x80, 60, 0 } }, 40000);
    h.runTo (1024);
    // Clearing the flag directly stops the replay. The next block then releases note 60 and the
    // pedal at its first sample, and the note-off scheduled at 30000 never plays.
    h.p.previewReplayActive = false;
    h.runTo (4096);

    const auto out = h.outputBetween (1024, 4096);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].sample, 1024);
    EXPECT_TRUE (out[0].message.isNoteOff() && out[0].message.getNoteNumber() == 60);
    EXPECT_TRUE (out[1].message.isController() && out[1].message.getControllerValue() == 0);
}

TEST (ProcessorPreviews, clickAccentsTheBeatsOfItsMask)
{
    struct Case
    {
        const char* label;
        int beatsPerBar;
        int accentMask;
        std::vector<double> frequencies;
    };
    // Bit n of the mask accents beat n + 1, giving 1500 Hz for accents and 900 Hz otherwise. With
    // six beats, 0b1001 accents beats 1 and 4, and the seventh click opens a new bar at 1500.
    const Case cases[] = {
        { "six beats, accents on 1 and 4", 6, 0b1001, { 1500, 900, 900, 1500, 900, 900, 1500 } },
        { "mask 1 accents the first beat only", 4, 1, { 1500, 900, 900, 900, 1500 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::program);
        setParameter (h.p, "outputMode", (float) CallbackHarness::kOutputMidiOnly); // the click sounds in every mode
        h.p.clickSamplesPerBeat = 4800.0;
        h.p.clickBeatsPerBar = c.beatsPerBar;
        h.p.clickAccentMask = c.accentMask;
        h.p.clickEnabled = true;

        std::vector<double> heard;
        for (size_t i = 0; i < c.frequencies.size(); ++i)
        {
            // Each block is exactly one beat long, so clickFrequency read after the block belongs
            // to that block's click.
            h.runBlock (4800); // one click at the start of each block
            heard.push_back (h.p.clickFrequency);
        }
        EXPECT_EQ (heard, c.frequencies);
    }
}

TEST (ProcessorPreviews, clickIsADecayingSineAddedToEveryChannel)
{
    CallbackHarness h (Deliverable::program);
    setParameter (h.p, "outputMode", (float) CallbackHarness::kOutputMidiOnly);
    h.recording.setSize (2, 48000);
    h.recording.clear();
    h.p.clickSamplesPerBeat = 48000.0;
    h.p.clickEnabled = true;
    h.run (48000);

    for (int i : { 0, 7, 100, 2000 })
    {
        SCOPED_TRACE (i);
        const double t = i / 48000.0;
        // At sample 2000, t is about 0.0417 s, so the envelope is 0.32 × e^−1.875 ≈ 0.049.
        const double expected = 0.32 * std::exp (-45.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * 1500.0 * t);
        EXPECT_NEAR (h.recording.getSample (0, i), expected, 1e-6);
        EXPECT_FLOAT_EQ (h.recording.getSample (1, i), h.recording.getSample (0, i));
    }

    // Silent once the envelope falls below 0.001, about 0.154 s in.
    EXPECT_FALSE (h.p.clickSounding);
    EXPECT_NE (h.recording.getSample (0, (int) (0.150 * 48000)), 0.0f);
    // Sampling every 97th sample keeps the check short while still spanning the rest of the
    // second.
    for (int i = (int) (0.155 * 48000); i < 48000; i += 97)
        EXPECT_EQ (h.recording.getSample (0, i), 0.0f);
}

} // namespace
} // namespace sorvane
