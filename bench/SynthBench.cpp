// The program's synthesizer stage under full load: 16 chord voices and 8
// melody voices at 48 kHz, each bus with its preset's effects, summed and
// limited. The "realTime" counter is CPU time over audio time; the target is
// below 0.1 (10% of real time).
#include "engine/synth/SynthVoiceBus.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace sorvane;

constexpr double rate = 48000.0;
constexpr double tempo = 96.0;

// Notes restart every 2 s of audio, before any voice can end by itself, so
// every voice stays busy and the restarts (plucked-string excitation,
// stealing) are part of the cost.
constexpr int restartSamples = 2 * (int) rate;

void addChordNotes (juce::MidiBuffer& midi)
{
    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i, (juce::uint8) 100), 0);
}

void addMelodyNotes (juce::MidiBuffer& midi)
{
    for (int i = 0; i < 8; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (2, 67 + 2 * i, (juce::uint8) 90), 0);
}

void synthStage (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int preset = (int) state.range (1);
    gChordSoundPreset = preset;
    gMelodySoundPreset = preset;
    const auto& sound = synthPresetAt (preset);

    SynthVoiceBus chordBus, melodyBus;
    chordBus.setup (16);
    melodyBus.setup (8);
    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, 2 };
    chordBus.prepareBus (spec, rate);
    melodyBus.prepareBus (spec, rate);
    juce::dsp::Limiter<float> limiter;
    limiter.prepare (spec);
    limiter.setThreshold (-3.0f);
    limiter.setRelease (50.0f);

    juce::AudioBuffer<float> output (2, blockSize);
    juce::MidiBuffer chordMidi, melodyMidi, noMidi;
    addChordNotes (chordMidi);
    addMelodyNotes (melodyMidi);

    int sinceRestart = restartSamples;
    double audioSeconds = 0.0;

    for (auto _ : state)
    {
        const bool restart = sinceRestart >= restartSamples;
        sinceRestart = restart ? 0 : sinceRestart + blockSize;

        output.clear();
        chordBus.renderAddingTo (output, restart ? chordMidi : noMidi, sound, blockSize, rate, tempo);
        melodyBus.renderAddingTo (output, restart ? melodyMidi : noMidi, sound, blockSize, rate, tempo);
        juce::dsp::AudioBlock<float> block (output);
        limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (output.getReadPointer (0));

        audioSeconds += blockSize / rate;
    }

    state.SetLabel (sound.name);
    state.counters["realTime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    gChordSoundPreset = 0;
    gMelodySoundPreset = 0;
}
} // namespace

BENCHMARK (synthStage)->ArgNames ({ "block", "preset" })->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3 } })->Unit (benchmark::kMicrosecond);
