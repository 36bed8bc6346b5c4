#pragma once

#include "engine/synth/SynthPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace sorvane
{

/** Beat length of the chord slot that started last; one value per process.
    The playback stage stores it whenever it starts a slot (4.0 for pattern
    slots and previews); each voice reads it at note start and stops itself
    after 2 × max(this, 4) seconds, so a note whose note-off never arrives
    cannot ring forever. */
extern std::atomic<float> gNextChordSlotBeats;

/** The one sound of the built-in synthesizer: every note, every channel. */
class ChordSynthSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** One polyphony slot of the built-in synthesizer: a small mono synth that
    is an FM voice, a subtractive voice or a plucked string, as the preset of
    its bus says. Notes on MIDI channel 2 are melody voices and take the
    melody preset; all others take the chord preset. Runs on the audio thread
    inside the owning juce::Synthesiser's lock and never allocates there.
    A stopped note always sounds its release; stopped without tail-off, the
    voice is free for the synthesiser at once while the release runs out. */
class ChordSynthVoice : public juce::SynthesiserVoice
{
public:
    /** Longest plucked-string loop in samples (about 5.4 Hz at 44.1 kHz). */
    static constexpr int maxPluckLength = 8191;

    /** Tuning of the plucked-string loop for one note. */
    struct PluckTuning
    {
        int length = 2;         // whole samples of delay line, 2..maxPluckLength
        double allpass = 0.0;   // coefficient of the allpass that supplies the fraction
        double damping = 0.0;   // loop low-pass coefficient after brightness scaling
        double loopGain = 0.0;  // per-pass gain after brightness scaling
    };

    ChordSynthVoice();

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNote, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** One sample of a shape at phase (cycles, 0..1) for a phase increment
        of dt per sample; saw and square are band-limited with PolyBLEP. */
    static double bandOsc (SynthWave wave, double phase, double dt);

    /** Loop tuning for a plucked note of the given frequency. Higher notes
        get a brighter, shorter-lived loop (scaled by (f / middle C)^−0.7). */
    static PluckTuning pluckTuning (double frequency, double sampleRate, const SynthPreset& preset);

    // Read-only views of the note in progress, for tests and diagnostics:
    // the level, the FM index after key scaling and, while the filter is on,
    // its cutoff after key tracking and velocity.
    float getLevel() const noexcept { return level; }
    double getFmIndex() const noexcept { return fmIndexScaled; }
    double getCutoff() const noexcept { return cutoffHz; }

private:
    void startPluck (const SynthPreset& p);
    void startFilterAndOscillators (int midiNote, float velocity, const SynthPreset& p);
    void setFilterCutoff (double frequency) noexcept;
    double renderPluckSample() noexcept;
    double renderOscillatorSample (double envelope) noexcept;
    void finishNote() noexcept;

    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;

        void setPeaking (double frequency, double q, double gainDb, double sampleRate) noexcept;
        double process (double x) noexcept;
    };

    const SynthPreset* preset = nullptr;
    double sampleRate = 44100.0;
    double frequency = 440.0;
    double elapsed = 0.0;
    float level = 0.1f;
    float slotBeats = 4.0f;
    bool sounding = false;

    // Oscillators (phases in cycles, 0..1)
    double carrierPhase = 0.0, modulatorPhase = 0.0, detunePhase = 0.0;
    double detuneRatio = 1.0;
    double indexEnvelope = 1.0, indexDecayFactor = 0.0, fmIndexScaled = 0.0;

    juce::ADSR ampEnvelope, filterEnvelope;

    // State-variable low-pass
    double ic1 = 0.0, ic2 = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double cutoffHz = 1000.0, k = 1.0;
    bool filterOn = false, filterEnvelopeOn = false;

    // Crossfade from the previous note when the voice is taken over
    double declickLevel = 0.0;
    int declickCountdown = 0;
    double lastOutput = 0.0;

    // Plucked string
    std::array<float, maxPluckLength + 3> line {};
    int lineLength = 2, writePos = 0;
    double loopDamping = 0.0, loopState = 0.0;
    double allpassCoefficient = 0.0, allpassIn = 0.0, allpassOut = 0.0;
    double loopGain = 0.0;
    Biquad body1, body2;
    double bodyMix = 0.0;
    bool bodyOn = false;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordSynthVoice)
};

} // namespace sorvane
