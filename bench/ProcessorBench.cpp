// The audio callback playing a progression through the MIDI path, as the
// plug-in runs it: block chords or a rhythmic pattern, with a melody on
// channel 2. The "realTime" counter is CPU time over audio time.
#include "engine/PluginProcessor.h"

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

    juce::AudioBuffer<float> audio (0, blockSize); // the plug-in has no audio channels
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

    state.SetLabel (withPattern ? "pattern" : "block chords");
    state.counters["realTime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["eventsPerAudioSecond"] = events / audioSeconds;
}
} // namespace

BENCHMARK (processorMidiPlayback)->ArgNames ({ "block", "pattern" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
