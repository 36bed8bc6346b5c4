#pragma once

#include "engine/synth/ChordSynthVoice.h"
#include "engine/synth/SynthPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace sorvane
{

/** The synthesiser of one bus: juce::Synthesiser's voices and sound, with a
    render path of its own for the audio thread. juce::Synthesiser takes its
    lock for every block and every event; `render` and `releaseAll` do
    exactly what its renderNextBlock and allNotesOff(0, false) do, event for
    event and sample for sample, without it. Only the audio thread may play
    the synthesiser once audio runs, so there is nothing to lock against.

    Its voice stealing picks the voice JUCE's own would (the oldest, sparing
    the lowest and the highest held notes) without touching the heap. JUCE 7
    empties and refills an array on every steal, which frees and allocates on
    the audio thread. */
class BusSynthesiser : public juce::Synthesiser
{
public:
    /** Gives the steal list room for every voice added so far. Call after
        adding voices, before audio runs. */
    void reserveStealRoom();

    /** renderNextBlock without the lock (audio thread). */
    void render (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int startSample, int numSamples);

    /** allNotesOff (0, false) without the lock (audio thread). */
    void releaseAll();

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    void handleEvent (const juce::uint8* data, int size);
    void startNote (int channel, int note, float velocity);
    void endNote (int channel, int note, float velocity);
    void releaseChannel (int channel, bool allowTailOff);
    void sustainPedal (int channel, bool down);
    void sostenutoPedal (int channel, bool down);
    juce::SynthesiserVoice* freeVoice (juce::SynthesiserSound* sound, int channel, int note) const;

    // JUCE's default: events closer than this to the last split are handled
    // without splitting the block again (the first split may be a single sample).
    static constexpr int kMinimumSubBlock = 32;

    // The voices that may be stolen, oldest first. Used by the audio thread
    // alone, within the room reserveStealRoom gave it.
    mutable std::vector<juce::SynthesiserVoice*> stealOrder;

    // The sustain pedal of each MIDI channel (1..16), which juce::Synthesiser
    // keeps where this class cannot read it.
    std::array<bool, 17> sustainDown {};
};

/** One polyphonic synthesizer with its own effect chain (chorus, delay,
    reverb, tremolo), set per block by the preset it renders with. The
    processor owns one for chords and one for melody.

    setup and prepareBus run on the message thread while no audio callback
    runs; renderInto and renderAddingTo run on the audio thread and never
    allocate or lock, so once audio runs nothing else may call into `synth`.
    The members are public so that the processor can stop notes (through
    `synth.releaseAll`) and reset effects. */
class SynthVoiceBus
{
public:
    BusSynthesiser synth;
    juce::dsp::Chorus<float> chorus;
    juce::Reverb reverb;
    juce::AudioBuffer<float> delayBuffer;       // one channel per output channel, a little over 2 s
    int delayWritePos = 0;                      // shared by all delay channels
    std::array<float, 2> delayDampState {};     // left, right
    double tremoloPhase = 0.0;                  // radians, 0..2π
    juce::AudioBuffer<float> busBuffer;         // one prepared block of the bus output

    /** Adds voiceCount voices and the one sound. Call once. */
    void setup (int voiceCount);

    /** Sizes every buffer for spec (at least 1 channel and 1 sample) and
        clears the effects' state. */
    void prepareBus (const juce::dsp::ProcessSpec& spec, double sampleRate);

    /** Renders numSamples from midi into the start of busBuffer, then runs
        the preset's effects over them; the caller adds busBuffer into its
        output. tempo (BPM) is read only by the tempo-synced delay. numSamples must not exceed the prepared block
        size (the chorus holds one prepared block); longer blocks go through
        renderAddingTo. */
    void renderInto (juce::MidiBuffer& midi, const SynthPreset& preset, int numSamples, double sampleRate, double tempo);

    /** Renders numSamples like renderInto and adds them into output's
        channels that the bus has. Blocks longer than the prepared block
        are rendered in pieces of the prepared size, each with its share of
        midi. */
    void renderAddingTo (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, const SynthPreset& preset,
                         int numSamples, double sampleRate, double tempo);

    /** Silences the effects' memory: chorus, reverb, delay line, write
        position and damping states. Voices are left alone. */
    void resetEffects();

private:
    void addBusTo (juce::AudioBuffer<float>& output, int destStart, int numSamples) const;

    // The events of one piece of a long block, shifted to the piece's start.
    juce::MidiBuffer pieceMidi;
};

} // namespace sorvane
