// The audio callback playing a progression through the MIDI path, as the
// plug-in runs it: block chords or a rhythmic pattern, with a melody on
// channel 2. Then dense playback through both products. The "realTime"
// counter is CPU time over audio time: the share of each block's real time
// the callback takes.
#include "engine/support/DensePlaybackSupport.h"
#include "engine/processor/PluginProcessor.h"
#include "engine/support/ProcessorTestSupport.h"

#include <benchmark/benchmark.h>


namespace
{
using namespace sorvane;

constexpr double rate = 48000.0;

Chord chord (const char* root, const char* quality, float beats)
{
    Chord c (root, quality, {}, {});
    c.duration = beats;
    return c;
}

CapturedPattern eighthNoteArpeggio()
{
    CapturedPattern p;
    p.totalBeats = 4.0;
    for (int i = 0; i < 8; ++i)
    {
        PatternNote n;
        n.start = i * 0.5;
        n.duration = 0.45;
        n.midi = 60 + (i % 3) * 4;
        n.velocity = 90;
        n.voiceIndex = i % 3;
        p.notes.push_back (n);
    }
    return p;
}

/** Runs the processor's audio callback once per iteration on blocks of
    `blockSize` samples, with as many output channels as it has, and reports
    the "realTime" and "eventsPerAudioSecond" counters. */
void runBlocks (benchmark::State& state, SorvaneAudioProcessor& processor, int blockSize)
{
    juce::AudioBuffer<float> audio (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);
    double audioSeconds = 0.0;
    double events = 0.0;

    for (auto _ : state)
    {
        midi.clear();
        processor.processBlock (audio, midi);
        events += midi.getNumEvents();
        audioSeconds += blockSize / rate;
    }

    state.counters["realTime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["eventsPerAudioSecond"] = events / audioSeconds;
}

void processorMidiPlayback (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    const int blockSize = (int) state.range (0);
    const bool withPattern = state.range (1) != 0;

    SorvaneAudioProcessor processor (Deliverable::plugin);
    processor.prepareToPlay (rate, blockSize);
    if (withPattern)
        processor.engine.setPendingPattern (eighthNoteArpeggio());

    std::vector<PlaybackEngine::MelodyEvent> melody;
    for (int i = 0; i < 64; ++i)
    {
        melody.push_back ({ i * 0.5, juce::MidiMessage::noteOn (2, 72 + i % 7, (juce::uint8) 90) });
        melody.push_back ({ i * 0.5 + 0.4, juce::MidiMessage::noteOff (2, 72 + i % 7) });
    }
    processor.engine.setMelody (std::move (melody));

    // Short chords, so slot boundaries come often.
    processor.engine.startProgression ({ chord ("C", "maj7", 1), chord ("A", "min7", 1), chord ("D", "min7", 2),
                                         chord ("G", "7", 1), chord ("E", "min", 1), chord ("F", "maj", 2) });

    runBlocks (state, processor, blockSize);
    state.SetLabel (withPattern ? "pattern" : "block chords");
}
} // namespace

BENCHMARK (processorMidiPlayback)->ArgNames ({ "block", "pattern" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

namespace
{
/** Dense playback in 64-sample blocks at 48 kHz: a four-chord loop at 240
    BPM under a 16th-note pattern with the sustain pedal, and a melody of
    overlapping 16th notes (over 40 MIDI events per second). The plug-in
    writes MIDI; the program also renders both synthesizers, which steal
    voices all the time (more notes sound than they have voices). */
void processorDensePlayback (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int blockSize = 64;
    const bool program = state.range (0) != 0;

    SorvaneAudioProcessor processor (program ? Deliverable::program : Deliverable::plugin);
    processor.prepareToPlay (rate, blockSize);
    test::setParameter (processor, "tempo", test::dense::kTempo);
    processor.engine.openVoicing = true;
    processor.engine.bassDoubleOctaves = 1;
    processor.engine.setPendingPattern (test::dense::sixteenthNotePattern());
    processor.engine.setMelody (test::dense::melody());
    processor.engine.startProgression (test::dense::fourChordLoop());

    runBlocks (state, processor, blockSize);
    state.SetLabel (program ? "program, synthesizer and MIDI" : "plug-in, MIDI");
}
} // namespace

// Two seconds of measuring play the loop many times over, rests, steals
// and all.
BENCHMARK (processorDensePlayback)->ArgName ("program")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
