/*
 * Runs the processor's audio callback through CallbackHarness at 48 kHz and checks the MIDI it
 * emits, sample by sample. The harness starts playback, advances the clock in blocks of a chosen
 * size, injects incoming MIDI and a host position, and records output events with their absolute
 * sample positions. The tests cover slot boundaries and rests under varied block sizes, ties,
 * stop, restart and re-prepare releases, melody and pattern playback with velocity scaling, pedal
 * timing, host tempo validity, the order of pass-through events and output-mode routing. Expected
 * lists are built with small helpers and compared in order.
 */
#include "engine/support/AudioCallbackTestSupport.h"
#include "engine/support/TestChords.h"
#include "engine/synth/ChordSynthVoice.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace test;

// At 120 BPM and 48 kHz a beat is 24000 samples.
constexpr juce::int64 kBeat = 24000;

// Builds one note-on event at the same sample for each note, in the order given, since expected
// lists are compared in order.
std::vector<NoteEvent> ons (juce::int64 at, std::initializer_list<int> notes)
{
    std::vector<NoteEvent> result;
    for (int n : notes)
        result.push_back ({ at, true, n });
    return result;
}

// Same as ons but for note-offs.
std::vector<NoteEvent> offs (juce::int64 at, std::initializer_list<int> notes)
{
    std::vector<NoteEvent> result;
    for (int n : notes)
        result.push_back ({ at, false, n });
    return result;
}

// Concatenates event lists in the order given, so a release placed before an onset at the same
// sample must come first in the output too.
std::vector<NoteEvent> join (std::initializer_list<std::vector<NoteEvent>> parts)
{
    std::vector<NoteEvent> result;
    for (const auto& part : parts)
        result.insert (result.end(), part.begin(), part.end());
    return result;
}

// Two four-beat chords, a four-beat rest and the loop back must land on the same samples whatever
// the block size. 441 does not divide a 24000-sample beat, and 4096 is longer than the block size
// the harness prepares.
TEST (ProcessorPlayback, chordSlotsRestAndLoopFallOnExactSamplesWhateverTheBlockSize)
{
    // C and A minor, four beats each: boundaries at 0, 4 and 8 beats, then
    // four beats of rest, then C again at 12 beats.
    const auto expected = join ({ ons (0, { 60, 64, 67 }),
                                  offs (4 * kBeat, { 60, 64, 67 }), ons (4 * kBeat, { 69, 72, 76 }),
                                  offs (8 * kBeat, { 69, 72, 76 }),
                                  ons (12 * kBeat, { 60, 64, 67 }) });

    struct Case
    {
        const char* label;
        int blockSize;
    };
    const Case cases[] = {
        { "512-sample blocks", 512 },
        { "64-sample blocks", 64 },
        { "blocks that split no beat evenly", 441 },
        { "blocks longer than the prepared size", 4096 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        h.play ({ chord ("C", "maj"), chord ("A", "min") });

        struct Probe
        {
            juce::int64 at;
            int index;
        };
        // Where the sounding chord is published: the rest shows none.
        for (const auto& probe : { Probe { kBeat, 0 }, Probe { 5 * kBeat, 1 }, Probe { 9 * kBeat, -1 }, Probe { 12 * kBeat + 100, 0 } })
        {
            h.runTo (probe.at, c.blockSize);
            EXPECT_EQ (h.p.engine.currentIndex.load(), probe.index) << "at sample " << probe.at;
        }
        h.runTo (13 * kBeat, c.blockSize);
        EXPECT_EQ (h.notes (1), expected);
    }
}

// A tie holds the notes only when the next chord sounds exactly the same. A different chord, a
// rest or another voicing of the same chord releases and restarts at the boundary. In every case
// the highlighted index moves to the second slot.
TEST (ProcessorPlayback, tiesToIdenticalChordsHoldAndOthersRestart)
{
    struct Case
    {
        const char* label;
        std::vector<Chord> chords;
        std::vector<NoteEvent> expected; // within the first eight beats
        int indexInSecondSlot;
        // When the tie holds, the two four-beat slots are announced to the synthesizer voices as
        // one eight-beat slot.
        float announcedBeats; // slot length the synthesizer voices are told
    };
    const Case cases[] = {
        { "tied to the same chord: no new note-on", { chord ("C", "maj"), lasting (chord ("C", "maj"), 4, true) },
          ons (0, { 60, 64, 67 }), 1, 8.0f },
        { "tied to a different chord: release and restart",
          { chord ("C", "maj"), lasting (chord ("A", "min"), 4, true) },
          join ({ ons (0, { 60, 64, 67 }), offs (4 * kBeat, { 60, 64, 67 }), ons (4 * kBeat, { 69, 72, 76 }) }), 1, 4.0f },
        { "tied to a rest: release", { chord ("C", "maj"), lasting (rest(), 4, true) },
          join ({ ons (0, { 60, 64, 67 }), offs (4 * kBeat, { 60, 64, 67 }) }), 1, 4.0f },
        { "tied but voiced apart: release and restart",
          { chord ("C", "maj"), lasting (inverted (chord ("C", "maj"), 1), 4, true) },
          join ({ ons (0, { 60, 64, 67 }), offs (4 * kBeat, { 60, 64, 67 }), ons (4 * kBeat, { 64, 67, 72 }) }), 1, 4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        auto chords = c.chords;
        // A third chord is appended so the second slot is followed by more music rather than the
        // loop within the eight checked beats.
        chords.push_back (chord ("G", "maj"));
        h.play (chords);

        h.runTo (kBeat);
        EXPECT_FLOAT_EQ (gNextChordSlotBeats.load(), c.announcedBeats);
        h.runTo (5 * kBeat);
        EXPECT_EQ (h.p.engine.currentIndex.load(), c.indexInSecondSlot); // the highlighted card moves on
        h.runTo (8 * kBeat);
        EXPECT_EQ (h.notes (1), c.expected);
    }
}

// Stopping releases every sounding note on both channels, then sends sustain pedal off (CC 64) and
// all notes off (CC 123) per channel. All eight events sit at the start of the block in which the
// stop is seen, sample 1024.
TEST (ProcessorPlayback, stopSendsNoteOffsThenPedalAndAllNotesOffOnBothChannels)
{
    CallbackHarness h (Deliverable::plugin);
    h.p.engine.setMelody ({ { 0.0, juce::MidiMessage::noteOn (2, 72, (juce::uint8) 100) } });
    h.play ({ chord ("C", "maj"), chord ("A", "min") });
    h.runTo (1024);

    h.p.engine.stop();
    h.runBlock (512);

    const auto out = h.outputBetween (1024, 1536);
    const juce::MidiMessage expected[] = {
        juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), juce::MidiMessage::noteOff (1, 64, (juce::uint8) 0),
        juce::MidiMessage::noteOff (1, 67, (juce::uint8) 0), juce::MidiMessage::noteOff (2, 72, (juce::uint8) 0),
        juce::MidiMessage::controllerEvent (1, 64, 0), juce::MidiMessage::controllerEvent (1, 123, 0),
        juce::MidiMessage::controllerEvent (2, 64, 0), juce::MidiMessage::controllerEvent (2, 123, 0),
    };
    ASSERT_EQ (out.size(), std::size (expected));
    for (size_t i = 0; i < out.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (out[i].sample, 1024);
        EXPECT_EQ (out[i].message.getDescription(), expected[i].getDescription());
    }

    h.run (4096);
    // The stop's messages are sent only once; later blocks stay silent and the sounding index
    // reads -1.
    EXPECT_TRUE (h.outputBetween (1536, h.clock).empty()); // said once
    EXPECT_EQ (h.p.engine.currentIndex.load(), -1);
}

// An emptied queue takes effect only at the next slot boundary, four beats in. Playback stops
// there after releasing the C chord.
TEST (ProcessorPlayback, anEmptiedProgressionStopsAtTheNextBoundary)
{
    CallbackHarness h (Deliverable::plugin);
    h.play ({ chord ("C", "maj"), chord ("A", "min") });
    h.runTo (kBeat);

    h.p.engine.queueChords ({});
    h.runTo (4 * kBeat);
    EXPECT_TRUE (h.p.engine.playing.load()); // not before the boundary
    h.runTo (5 * kBeat);

    EXPECT_FALSE (h.p.engine.playing.load());
    EXPECT_EQ (h.notes (1), join ({ ons (0, { 60, 64, 67 }), offs (4 * kBeat, { 60, 64, 67 }) }));

    // The stop's controllers go where playback ended, not at the start of
    // the block: after every pedal press the slot sent before it.
    int controllers = 0;
    for (const auto& e : h.output)
        if (e.message.isController())
        {
            ++controllers;
            EXPECT_EQ (e.sample, 4 * kBeat);
        }
    // Four controllers: pedal off and all notes off on each of the two channels, all at the
    // boundary sample.
    EXPECT_EQ (controllers, 4);
}

// A second play while playing releases the sounding A minor at the current position and starts the
// new first chord, G major, in the same block. The index resets to 0 even if a stale value was
// stored.
TEST (ProcessorPlayback, startingAgainWhilePlayingRestartsFromTheFirstChord)
{
    CallbackHarness h (Deliverable::plugin);
    h.play ({ chord ("C", "maj"), chord ("A", "min") });
    h.runTo (5 * kBeat);

    h.p.engine.currentIndex = 7; // a stale index must not survive the restart
    h.play ({ chord ("G", "maj"), chord ("A", "min") });
    h.runBlock (512);

    EXPECT_EQ (h.notes (1, 5 * kBeat), join ({ offs (5 * kBeat, { 69, 72, 76 }), ons (5 * kBeat, { 67, 71, 74 }) }));
    EXPECT_EQ (h.p.engine.currentIndex.load(), 0);
}

// A second prepareToPlay releases the chord and melody notes at the start of the next block, then
// restarts both at that same sample.
TEST (ProcessorPlayback, preparingAgainReleasesWhatSoundsInTheNextBlock)
{
    CallbackHarness h (Deliverable::plugin);
    h.p.engine.setMelody ({ { 0.0, juce::MidiMessage::noteOn (2, 72, (juce::uint8) 100) } });
    h.play ({ chord ("C", "maj") });
    h.runTo (2048);

    h.p.prepareToPlay (48000.0, 512);
    h.runBlock (512);

    // The old notes go first; then playback starts again from the first chord.
    EXPECT_EQ (h.notes (1, 2048), join ({ offs (2048, { 60, 64, 67 }), ons (2048, { 60, 64, 67 }) }));
    EXPECT_EQ (h.notes (2, 2048), join ({ offs (2048, { 72 }), ons (2048, { 72 }) }));
}

// Melody events play on channel 2, with beat positions turned into samples. Note-on velocities are
// scaled by melodyVelocity over 127. The rest at eight beats releases melody notes, and the loop
// replays the melody from its start at twelve beats.
TEST (ProcessorPlayback, melodyPlaysOnChannelTwoScaledAndReleasedAtTheRest)
{
    struct Case
    {
        const char* label;
        int melodyVelocity;
        std::vector<NoteEvent> expected;
        int firstVelocity;
    };
    const Case cases[] = {
        { "velocity 100", 100,
          // Note-offs don't strike notes from the list: the rest releases 72 again.
          { { kBeat / 2, true, 72 }, { kBeat, false, 72 }, { 6 * kBeat, true, 74 }, { 8 * kBeat, false, 72 },
            { 8 * kBeat, false, 74 }, { 12 * kBeat + kBeat / 2, true, 72 } },
          71 }, // 90 × 100 / 127 = 70.9
        { "velocity 0 drops the note-ons but keeps the note-offs", 0, { { kBeat, false, 72 } }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        h.p.engine.melodyVelocity = c.melodyVelocity;
        // The last note-off lies past the progression's end and never sounds:
        // the rest releases the note instead.
        h.p.engine.setMelody ({ { 0.5, juce::MidiMessage::noteOn (2, 72, (juce::uint8) 90) },
                                { 1.0, juce::MidiMessage::noteOff (2, 72) },
                                { 6.0, juce::MidiMessage::noteOn (2, 74, (juce::uint8) 127) },
                                { 9.0, juce::MidiMessage::noteOff (2, 74) } });
        h.play ({ chord ("C", "maj"), chord ("A", "min") });
        h.runTo (13 * kBeat);

        EXPECT_EQ (h.notes (2), c.expected);
        for (const auto& e : h.output)
            if (e.message.isNoteOn() && e.message.getChannel() == 2)
            {
                EXPECT_EQ (e.message.getVelocity(), c.firstVelocity);
                break;
            }
    }
}

// An arpeggio pattern is voiced on each chord, one note per beat: C major gives 60, 64, 67 and A
// minor gives 57, 60, 64. The expected velocities fit 90 × chordVelocity / 100: 100 gives 90 and
// 50 gives 45.
TEST (ProcessorPlayback, patternSlotsPlayThePatternOnEachChord)
{
    struct Case
    {
        const char* label;
        int chordVelocity;
        std::vector<NoteEvent> expected; // first eight beats
        int velocity;
    };
    const Case cases[] = {
        { "pattern re-voiced on every chord", 100,
          { { 0, true, 60 }, { kBeat, false, 60 }, { kBeat, true, 64 }, { 2 * kBeat, false, 64 }, { 2 * kBeat, true, 67 },
            { 3 * kBeat, false, 67 }, { 4 * kBeat, true, 57 }, { 5 * kBeat, false, 57 }, { 5 * kBeat, true, 60 },
            { 6 * kBeat, false, 60 }, { 6 * kBeat, true, 64 }, { 7 * kBeat, false, 64 } },
          90 },
        { "velocity scaled by the chord velocity", 50,
          { { 0, true, 60 }, { kBeat, false, 60 }, { kBeat, true, 64 }, { 2 * kBeat, false, 64 }, { 2 * kBeat, true, 67 },
            { 3 * kBeat, false, 67 }, { 4 * kBeat, true, 57 }, { 5 * kBeat, false, 57 }, { 5 * kBeat, true, 60 },
            { 6 * kBeat, false, 60 }, { 6 * kBeat, true, 64 }, { 7 * kBeat, false, 64 } },
          45 },
        // The silent block chord's notes are still released at its end.
        { "silent chords fall back to silent block chords", 0, offs (4 * kBeat, { 60, 64, 67 }), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // 441-sample blocks put each beat boundary inside a block, so pattern events must be
        // placed by offset within the block.
        CallbackHarness h (Deliverable::plugin, 48000.0, 441); // beats fall inside blocks
        h.p.engine.chordVelocity = c.chordVelocity;
        h.p.engine.setPendingPattern (arpeggio (90));
        h.play ({ chord ("C", "maj"), chord ("A", "min") });
        // A chord velocity of 0 plays the chord as a silent block chord with no note-ons, yet its
        // notes are still released at four beats.
        h.runTo (8 * kBeat);

        EXPECT_EQ (h.notes (1, 0, 8 * kBeat), c.expected);
        for (const auto& e : h.output)
        {
            if (e.message.isNoteOn())
            {
                EXPECT_EQ (e.message.getVelocity(), c.velocity);
            }
        }
    }
}

// A pattern's sustain pedal goes down with the slot and is lifted 0.0001 beats before the slot
// ends. That is 2.4 samples at 24000 samples a beat, so 96000 − 2.4 = 95997.6 lands on sample
// 95997, 4 × kBeat − 3.
TEST (ProcessorPlayback, patternPedalIsReleasedBeforeTheSlotEnds)
{
    CallbackHarness h (Deliverable::plugin, 48000.0, 480);
    h.p.engine.setPendingPattern (pattern (4.0, { patternNote (0, 1, 60, 90, 0) }, { { 0.0, 64, 127 } }));
    h.play ({ chord ("C", "maj") });
    h.runTo (4 * kBeat + 480);

    std::vector<std::pair<juce::int64, int>> pedal;
    for (const auto& e : h.output)
        if (e.message.isController() && e.message.getChannel() == 1)
            pedal.push_back ({ e.sample, e.message.getControllerValue() });

    // Down with the slot, up a hair before it ends (4 beats less 0.0001).
    ASSERT_EQ (pedal.size(), 2u);
    EXPECT_EQ (pedal[0], std::make_pair ((juce::int64) 0, 127));
    EXPECT_EQ (pedal[1], std::make_pair ((juce::int64) (4 * kBeat - 3), 0));
}

// With host sync on and a valid host BPM, slots follow the host: at 120 BPM the second chord
// starts at 96000. Otherwise they follow the 96 BPM parameter: four beats of 30000 samples, so
// 120000. Missing, zero, negative and NaN tempos all count as invalid.
TEST (ProcessorPlayback, hostTempoDrivesSlotsOnlyWhenValid)
{
    // The tempo parameter stays at 96 BPM (30000 samples a beat).
    struct Case
    {
        const char* label;
        bool hostSync;
        std::optional<double> hostBpm;
        juce::int64 secondChordAt;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "host sync follows the host", true, 120.0, 4 * kBeat },
        { "host sync off keeps the parameter", false, 120.0, 120000 },
        { "no tempo reported", true, std::nullopt, 120000 },
        { "tempo 0 is ignored", true, 0.0, 120000 },
        { "a negative tempo is ignored", true, -30.0, 120000 },
        { "a tempo that is not a number is ignored", true, nan, 120000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (Deliverable::plugin);
        setParameter (h.p, "tempo", 96.0f);
        h.p.parameterChanged ("hostSync", c.hostSync ? 1.0f : 0.0f);
        h.host.reporting = true;
        h.host.bpm = c.hostBpm;
        h.host.playing = true;
        h.play ({ chord ("C", "maj"), chord ("A", "min") });
        h.runTo (6 * kBeat);

        const auto second = h.notes (1, 1);
        ASSERT_FALSE (second.empty());
        EXPECT_EQ (second.front().sample, c.secondChordAt);
    }
}

// Incoming MIDI at sample 0 is passed through ahead of the chord's note-ons at the same sample. It
// keeps its own order: the channel 5 note-on, then its controller, then three channel 1 note-ons.
TEST (ProcessorPlayback, passThroughComesFirstAtEqualPositions)
{
    CallbackHarness h (Deliverable::plugin);
    h.send (juce::MidiMessage::noteOn (5, 40, (juce::uint8) 80), 0);
    h.send (juce::MidiMessage::controllerEvent (5, 1, 20), 0);
    h.play ({ chord ("C", "maj") });
    h.runBlock (512);

    ASSERT_GE (h.output.size(), 5u);
    EXPECT_EQ (h.output[0].message.getDescription(), juce::MidiMessage::noteOn (5, 40, (juce::uint8) 80).getDescription());
    EXPECT_TRUE (h.output[1].message.isController());
    for (size_t i = 2; i < 5; ++i)
    {
        EXPECT_EQ (h.output[i].message.getChannel(), 1);
        EXPECT_TRUE (h.output[i].message.isNoteOn());
    }
}

// Output mode decides whether MIDI (chords and pass-through) goes out and whether the synthesizer
// sounds. The plug-in never sounds and always sends MIDI, even with the synth-only mode set on its
// mirror. Every mode must keep the audio finite and within ±1.
TEST (ProcessorPlayback, outputModesRouteMidiAndSynthesizer)
{
    struct Case
    {
        const char* label;
        Deliverable deliverable;
        int outputMode;
        bool audible;
        bool midiOut;
    };
    const Case cases[] = {
        { "program, MIDI only", Deliverable::program, CallbackHarness::kOutputMidiOnly, false, true },
        { "program, synth only", Deliverable::program, CallbackHarness::kOutputSynthOnly, true, false },
        { "program, both", Deliverable::program, CallbackHarness::kOutputBoth, true, true },
        { "plug-in ignores synth only", Deliverable::plugin, CallbackHarness::kOutputSynthOnly, false, true },
        { "plug-in, both", Deliverable::plugin, CallbackHarness::kOutputBoth, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CallbackHarness h (c.deliverable);
        // The plug-in has no such parameter: its mirror is set as the
        // program's would be, and changes nothing.
        if (c.deliverable == Deliverable::plugin)
            h.p.outputModeValue = c.outputMode;
        else
            setParameter (h.p, "outputMode", (float) c.outputMode);
        h.send (juce::MidiMessage::noteOn (3, 50, (juce::uint8) 80), 100);
        h.play ({ chord ("C", "maj"), chord ("A", "min") });
        h.run (24000);

        EXPECT_EQ (h.peak > 0.01f, c.audible);
        EXPECT_TRUE (h.allFinite);
        EXPECT_LE (h.peak, 1.0f);
        EXPECT_EQ (! h.notes (1).empty(), c.midiOut);
        EXPECT_EQ (! h.notes (3).empty(), c.midiOut); // pass-through too
    }
}

} // namespace
} // namespace sorvane
