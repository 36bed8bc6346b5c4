#include "engine/support/AudioCallbackTestSupport.h"
#include "engine/support/DensePlaybackSupport.h"
#include "engine/support/TestChords.h"
#include "engine/synth/SynthPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "engine/support/WavFileTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace test;

/** Sets both buses' presets for one test and restores the defaults after. */
struct ScopedPresets
{
    explicit ScopedPresets (int index) { gChordSoundPreset = gMelodySoundPreset = index; }
    ~ScopedPresets() { gChordSoundPreset = gMelodySoundPreset = 0; }
};

TEST (ProcessorSynthStage, onlyTheProgramsSynthModesStartVoices)
{
    struct Case
    {
        const char* label;
        Deliverable deliverable;
        int outputMode;
        bool voices;
    };
    const Case cases[] = {
        { "program, synth only", Deliverable::program, CallbackHarness::kOutputSynthOnly, true },
        { "program, both", Deliverable::program, CallbackHarness::kOutputBoth, true },
        { "program, MIDI only", Deliverable::program, CallbackHarness::kOutputMidiOnly, false },
        { "plug-in, both", Deliverable::plugin, CallbackHarness::kOutputBoth, false },
        { "plug-in, synth only", Deliverable::plugin, CallbackHarness::kOutputSynthOnly, false },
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
        h.p.engine.setMelody ({ { 0.0, juce::MidiMessage::noteOn (2, 76, (juce::uint8) 100) } });
        h.play (h.p.state.progression);
        h.run (4800);

        EXPECT_EQ (activeVoices (h.p.chordBus.synth) == 3, c.voices);
        EXPECT_EQ (activeVoices (h.p.melodyBus.synth) == 1, c.voices);
        EXPECT_EQ (h.peak > 0.0f, c.voices);

        // Stopped voices run out their release and free themselves.
        h.p.engine.stop();
        h.run (3 * 48000);
        EXPECT_EQ (activeVoices (h.p.chordBus.synth), 0);
        EXPECT_EQ (activeVoices (h.p.melodyBus.synth), 0);
    }
}

// A stop while the pattern holds the pedal down frees every voice of the
// program's synthesizers at once, key and pedal let go, while the release
// still sounds; the next start begins with the pedal up.
TEST (ProcessorSynthStage, aStopWithThePedalDownLeavesNothingHeldAndKeepsTheRelease)
{
    CallbackHarness h (Deliverable::program, 48000.0, 64);
    auto& p = h.p;
    setParameter (p, "tempo", dense::kTempo);
    p.engine.setPendingPattern (dense::sixteenthNotePattern());
    p.engine.setMelody (dense::melody());
    h.play (dense::fourChordLoop());

    h.runTo (30000); // two and a half beats in: the pedal is down again
    ASSERT_GT (pedalledVoices (p.chordBus.synth), 0);
    ASSERT_GT (activeVoices (p.melodyBus.synth), 0);

    p.engine.stop();
    const float playing = h.peak;
    h.peak = 0.0f;
    h.runBlock (64);
    for (const auto* bus : { &p.chordBus, &p.melodyBus })
    {
        EXPECT_EQ (activeVoices (bus->synth), 0);
        EXPECT_EQ (heldVoices (bus->synth), 0);
    }
    h.run (4800);
    EXPECT_GT (h.peak, 0.1f * playing) << "the release sounds on";

    // Block chords next: nothing may start under a pedal left down.
    p.engine.setPendingPattern ({});
    h.play ({ chord ("C", "maj") });
    h.run (4800);
    EXPECT_GT (activeVoices (p.chordBus.synth), 0);
    EXPECT_EQ (pedalledVoices (p.chordBus.synth), 0);
}

// The plug-in never sounds its synthesizers, and its stop leaves them alone
// (it takes none of their locks): a note only a test can put there stays.
TEST (ProcessorSynthStage, thePluginsStopLeavesTheSynthesizersAlone)
{
    CallbackHarness h (Deliverable::plugin);
    h.play ({ chord ("C", "maj") });
    h.runBlock (512);
    h.p.chordBus.synth.noteOn (1, 60, 1.0f);
    h.p.melodyBus.synth.noteOn (2, 72, 1.0f);

    h.p.engine.stop();
    h.runBlock (512);

    int controllers = 0;
    for (const auto& e : h.outputBetween (512, 1024))
        controllers += e.message.isController() ? 1 : 0;
    EXPECT_EQ (controllers, 4) << "the stop sequence ran";
    for (const auto* bus : { &h.p.chordBus, &h.p.melodyBus })
    {
        EXPECT_EQ (activeVoices (bus->synth), 1);
        EXPECT_EQ (heldVoices (bus->synth), 1);
    }
}

// The default progression (C, A minor, a bar each at the default 96 BPM)
// played once by the program in "Synth only", then stopped and left to ring
// for the tail: written to a WAV file per preset and read back.
TEST (ProcessorSynthStage, defaultProgressionRendersToWavWithEveryPreset)
{
    constexpr double rate = 48000.0;
    constexpr int bar = 120000; // four beats at 96 BPM
    constexpr int tail = 72000; // the processor's 1.5 s tail
    constexpr int total = 2 * bar + tail;

    for (int preset = 0; preset < (int) synthPresets().size(); ++preset)
    {
        const juce::String name (synthPresetAt (preset).name);
        SCOPED_TRACE (name);
        ScopedPresets presets (preset);

        CallbackHarness h (Deliverable::program, rate, 512);
        setParameter (h.p, "tempo", 96.0f);
        setParameter (h.p, "outputMode", (float) CallbackHarness::kOutputSynthOnly);
        h.recording.setSize (2, total);
        h.recording.clear();

        h.play (h.p.state.progression);
        h.runTo (2 * bar);
        h.p.engine.stop();
        h.runTo (total);
        EXPECT_TRUE (h.output.empty()); // "Synth only": no MIDI leaves

        const auto back = test::writeWavAndReadBack ("default-progression-" + name.removeCharacters (" ") + ".wav", h.recording, rate, total);
        ASSERT_EQ (back.getNumSamples(), total);
        EXPECT_TRUE (h.allFinite);
        EXPECT_GT (back.getMagnitude (0, total), 0.1f);
        EXPECT_LE (back.getMagnitude (0, total), 1.0f); // the limiter's clip
        for (int chord = 0; chord < 2; ++chord)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_GT (back.getRMSLevel (ch, chord * bar, bar), 0.01f) << "chord " << chord + 1 << ", channel " << ch;
        EXPECT_LT (back.getRMSLevel (0, total - 4800, 4800), 0.5f * back.getRMSLevel (0, 0, 2 * bar)) << "the tail dies away";

    }
}

} // namespace
} // namespace sorvane
