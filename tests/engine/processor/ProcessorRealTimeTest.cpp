// The audio callback must not allocate or free memory, nor lock a mutex, in
// steady state. RealTimeGuard sees every heap call and lock the test thread
// makes while processBlock runs. The sanitizer build also logs JUCE
// assertions, so there an assertion reached in the callback fails the test
// as well.

#include "engine/support/AudioCallbackTestSupport.h"
#include "engine/support/DensePlaybackSupport.h"
#include "engine/support/RealTimeGuard.h"
#include "engine/support/TestChords.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace sorvane
{
namespace
{
using namespace test;
using M = juce::MidiMessage;

std::vector<PlaybackEngine::MelodyEvent> melody()
{
    std::vector<PlaybackEngine::MelodyEvent> events;
    for (int i = 0; i < 16; ++i)
    {
        events.push_back ({ i * 0.5, M::noteOn (2, 72 + i % 5, (juce::uint8) 90) });
        events.push_back ({ i * 0.5 + 0.4, M::noteOff (2, 72 + i % 5) });
    }
    return events;
}

/** Counts the heap calls (and mutex locks) of every block the harness runs from now on. */
class HeapCallsPerBlock
{
public:
    explicit HeapCallsPerBlock (CallbackHarness& h)
    {
        h.beforeProcess = [this]
        {
            callsBefore = realtime::heapCalls();
            locksBefore = realtime::lockCalls();
            watch.emplace();
        };
        h.afterProcess = [this, &h]
        {
            watch.reset();
            if (realtime::heapCalls() > callsBefore && blocksWithCalls++ == 0)
                firstAt = h.clock;
            if (realtime::lockCalls() > locksBefore && blocksWithLocks++ == 0)
                firstLockAt = h.clock;
        };
    }

    void expectNone() const
    {
        EXPECT_EQ (blocksWithCalls, 0) << "the first in the block starting at sample " << firstAt;
    }

    void expectNoLocks() const
    {
        EXPECT_EQ (blocksWithLocks, 0) << "the first in the block starting at sample " << firstLockAt;
    }

private:
    std::optional<realtime::Watch> watch;
    long callsBefore = 0, locksBefore = 0;
    int blocksWithCalls = 0, blocksWithLocks = 0;
    juce::int64 firstAt = -1, firstLockAt = -1;
};

// The test main fails the running test on a JUCE assertion wherever JUCE
// logs them: the sanitizer build, which runs the whole suite. The release
// build, like the products it makes, has no assertion code.
TEST (ProcessorRealTime, aJuceAssertionFailsTheTestInTheSanitizerBuild)
{
#if JUCE_LOG_ASSERTIONS
    EXPECT_NONFATAL_FAILURE (jassertfalse, "JUCE Assertion failure");
#elif defined(SORVANE_SANITIZER_ALLOCATOR)
    FAIL() << "the sanitizer build must log JUCE assertions";
#else
    GTEST_SKIP() << "assertions are compiled out of this build";
#endif
}

void* volatile escaped = nullptr;

TEST (ProcessorRealTime, theCounterSeesEveryKindOfHeapCall)
{
    if (! realtime::seesHeapCalls())
        GTEST_SKIP() << "no way to count heap calls under this sanitizer";

    const long before = realtime::heapCalls();
    const long locksBefore = realtime::lockCalls();
    {
        const realtime::Watch watch;
        std::vector<int> v (10);                 // operator new and delete
        juce::HeapBlock<float> block (100);      // JUCE's malloc and free
        escaped = block.get();                   // else the unused pair may be left out
        juce::MidiBuffer midi;
        midi.addEvent (M::noteOn (1, 60, (juce::uint8) 1), 0); // a growing array: realloc
        const juce::CriticalSection section;
        const juce::ScopedLock lock (section);   // JUCE's mutex
    }
    EXPECT_GE (realtime::heapCalls() - before, 5);
    if (realtime::seesLocks())
    {
        EXPECT_EQ (realtime::lockCalls() - locksBefore, 1);
    }
}

TEST (ProcessorRealTime, processBlockNeverTouchesTheHeap)
{
    if (! realtime::seesHeapCalls())
        GTEST_SKIP() << "no way to count heap calls under this sanitizer";

    CallbackHarness h (Deliverable::program);
    auto& p = h.p;
    HeapCallsPerBlock heap (h);

    // Everything the callback can do at once: a host transport, a pattern
    // with a pedal, a melody, ties, a rest chord, the key trigger, capture
    // with live note naming, previews, the replay and the click.
    h.host = { true, 120.0, 0.0, true, 4, 4 };
    p.engine.setPendingPattern (pattern (2.0, { patternNote (0, 0.5, 60, 90, 0), patternNote (0.5, 1, 64, 80, 1) },
                                         { { 0.0, 64, 127 } }));
    p.engine.setMelody (melody());
    p.state.progression = { chord ("C", "maj"), lasting (chord ("A", "min"), 2), lasting (chord ("A", "min"), 2, true),
                            lasting (chord ("F", "maj7", { "9" }), 1), lasting (rest(), 1), chord ("G", "7") };
    p.state.sendChangeMessage(); // as every edit of the document does
    p.changeListenerCallback (&p.state);
    p.keyTriggerRootNote = 48;
    p.keyTriggerEnabled = true;
    p.liveDetectEnabled = true;
    p.reserveCaptureBuffer();
    p.capturing = true;
    p.clickSamplesPerBeat = 12000.0;
    p.clickEnabled = true;
    {
        const juce::SpinLock::ScopedLockType lock (p.previewReplayLock);
        p.previewReplayEvents = { { 100, 0x90, 60, 90 }, { 30000, 0x80, 60, 0 }, { 40000, 0xb0, 64, 127 } };
        p.previewReplayEnd = 90000;
        p.previewReplayActive = true;
    }

    for (juce::int64 t = 1000; t < 30 * 48000; t += 7919)
    {
        h.send (M::noteOn (1, 48 + (int) (t % 7), (juce::uint8) 100), t);
        h.send (M::noteOff (1, 48 + (int) (t % 7)), t + 3000);
    }

    h.play (p.state.progression);
    h.run (10 * 48000);
    h.p.engine.queueChordPreview (chord ("D", "min"), true);
    h.run (48000, 64);

    // Edits, a new pattern, a restart, a stop and a start.
    p.engine.queueChords ({ chord ("E", "min"), lasting (chord ("B", "dim"), 3) });
    p.engine.setPendingPattern (arpeggio (70));
    h.run (4 * 48000);
    p.engine.setMelody (melody());
    h.play (p.state.progression);
    h.run (6 * 48000, 441);
    p.engine.stop();
    h.run (48000);
    h.play ({ chord ("C", "maj") });
    h.run (4 * 48000, 2048); // longer than the prepared block

    // The run did exercise what it claims to.
    int chordNotes = 0, melodyNotes = 0, pedals = 0;
    for (const auto& e : h.output)
    {
        chordNotes += e.message.isNoteOn() && e.message.getChannel() == 1 ? 1 : 0;
        melodyNotes += e.message.isNoteOn() && e.message.getChannel() == 2 ? 1 : 0;
        pedals += e.message.isController() && e.message.getControllerNumber() == 64 ? 1 : 0;
    }
    EXPECT_GT (chordNotes, 100);
    EXPECT_GT (melodyNotes, 30);
    EXPECT_GT (pedals, 10);
    EXPECT_GE (p.triggeredChordIndex.load(), 0);
    EXPECT_GT (h.peak, 0.01f);
    EXPECT_FALSE (p.previewReplayActive.load());
    const juce::SpinLock::ScopedLockType lock (p.captureLock);
    EXPECT_GT (p.captureBuffer.size(), 100u);
    heap.expectNone();
}

// JUCE's own player, which runs the program, hands processBlock a MIDI
// buffer it never sized: what the block adds to it must not grow it either.
// In "MIDI only" the synthesizers, whose own lock is the only mutex the
// callback may take, stay out of it, so no block locks anything.
TEST (ProcessorRealTime, anUnsizedHostBufferIsNeverGrownNorLocked)
{
    if (! realtime::seesHeapCalls())
        GTEST_SKIP() << "no way to count heap calls under this sanitizer";

    CallbackHarness h (Deliverable::program);
    auto& p = h.p;
    setParameter (p, "outputMode", (float) CallbackHarness::kOutputMidiOnly);
    h.midi = juce::MidiBuffer(); // as juce::AudioProcessorPlayer keeps it
    HeapCallsPerBlock heap (h);

    p.engine.setPendingPattern (arpeggio (70));
    p.engine.setMelody (melody());
    for (juce::int64 t = 100; t < 8 * 48000; t += 997)
    {
        h.send (M::noteOn (1, 50 + (int) (t % 11), (juce::uint8) 100), t);
        h.send (M::noteOff (1, 50 + (int) (t % 11)), t + 500);
    }
    h.play ({ chord ("C", "maj"), chord ("A", "min"), chord ("F", "maj7", { "9" }), chord ("G", "7") });
    h.run (8 * 48000);

    int passedThrough = 0, generated = 0;
    for (const auto& e : h.output)
        if (e.message.isNoteOn())
            ++(e.message.getChannel() == 1 && e.message.getVelocity() == 100 ? passedThrough : generated);
    EXPECT_GT (passedThrough, 300);
    EXPECT_GT (generated, 30);
    heap.expectNone();
    if (realtime::seesLocks())
    {
        heap.expectNoLocks();
    }
}

// Dense playback in 64-sample blocks, as a busy session runs it: more notes
// than voices in both synthesizers, previews over playback, a pattern change
// while playing, and a stop every 7 s with the sustain pedal down, then a
// restart. The plug-in runs the same through its MIDI path.
TEST (ProcessorRealTime, processBlockNeverTouchesTheHeapInDensePlayback)
{
    if (! realtime::seesHeapCalls())
        GTEST_SKIP() << "no way to count heap calls under this sanitizer";

    constexpr int kRate = 48000;
    constexpr int kCycles = 4;

    for (const auto deliverable : { Deliverable::program, Deliverable::plugin })
    {
        const bool program = deliverable == Deliverable::program;
        SCOPED_TRACE (program ? "program" : "plug-in");

        CallbackHarness h (deliverable, kRate, 64);
        auto& p = h.p;
        setParameter (p, "tempo", dense::kTempo);
        p.engine.openVoicing = true;
        p.engine.bassDoubleOctaves = 1;
        p.engine.setPendingPattern (dense::sixteenthNotePattern());
        p.engine.setMelody (dense::melody());

        HeapCallsPerBlock heap (h);
        int chordBusFull = 0, melodyBusFull = 0;
        const auto countHeapCalls = h.afterProcess;
        h.afterProcess = [&]
        {
            countHeapCalls();
            chordBusFull += activeVoices (p.chordBus.synth) == p.chordBus.synth.getNumVoices() ? 1 : 0;
            melodyBusFull += activeVoices (p.melodyBus.synth) == p.melodyBus.synth.getNumVoices() ? 1 : 0;
        };

        int stopsWithPedalDown = 0;
        for (int cycle = 0; cycle < kCycles; ++cycle)
        {
            h.play (dense::fourChordLoop());
            h.run (2 * kRate);
            p.engine.queueChordPreview (chord ("E", "min7"), true);
            h.run (kRate);
            p.engine.setPendingPattern (dense::sixteenthNotePattern (cycle % 2 == 0 ? 5 : 0));
            h.run (3 * kRate / 2);
            p.engine.queueChordPreview (chord ("F", "maj7", { "9" }), true);
            h.runTo ((cycle * 7 + 6) * kRate + 3 * kRate / 5);

            // Halfway through a pattern bar, where the pedal is down again.
            stopsWithPedalDown += pedalledVoices (p.chordBus.synth) > 0 ? 1 : 0;
            p.engine.stop();
            h.runTo ((cycle + 1) * 7 * kRate);
        }

        // The last stop's release runs out: nothing hangs, nothing stays held.
        h.run (3 * kRate);
        heap.expectNone();
        for (const auto* bus : { &p.chordBus, &p.melodyBus })
        {
            EXPECT_EQ (activeVoices (bus->synth), 0);
            EXPECT_EQ (heldVoices (bus->synth), 0);
        }

        EXPECT_EQ (h.p.engine.currentIndex.load(), -1);
        if (program)
        {
            // The run did reach what it claims to.
            EXPECT_GT (chordBusFull, 100);
            EXPECT_GT (melodyBusFull, 100);
            EXPECT_EQ (stopsWithPedalDown, kCycles);
            EXPECT_GT (h.peak, 0.01f);
        }
    }
}

} // namespace
} // namespace sorvane
