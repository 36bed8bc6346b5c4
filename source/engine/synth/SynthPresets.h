#pragma once

#include <atomic>
#include <vector>

namespace sorvane
{

/** Oscillator shape. Stored as an int; any value outside the four shapes
    sounds as a sine. */
enum class SynthWave : int
{
    sine = 0,
    triangle = 1,
    saw = 2,
    square = 3
};

/** One factory patch of the built-in synthesizer: which instrument a voice
    is (FM, subtractive or plucked string), its envelopes and the effects of
    the bus it plays on. Times are in seconds, levels linear, frequencies in
    Hz. A default-constructed preset is a neutral patch: a plain sine with
    every optional stage and effect off. */
struct SynthPreset
{
    const char* name = "";

    // Oscillators
    SynthWave wave = SynthWave::sine;  // also the shape of the detuned oscillator
    SynthWave wave2 = SynthWave::sine; // same pitch and phase as the main oscillator
    float wave2Level = 0.0f;           // 0 = off

    // Two-operator FM in place of the main oscillator
    bool fmEnabled = false;
    float fmRatio = 1.0f;      // modulator frequency / carrier frequency
    float fmIndex = 0.0f;      // modulation index at keyTrackRoot
    float fmIndexDecay = 0.3f; // time constant of the index decay; 0 or less = gone after one sample

    // Resonant low-pass
    float cutoff = 0.0f;          // Hz at keyTrackRoot; 0 = no filter
    float resonance = 0.707f;     // Q
    float velocityToCutoff = 0.0f; // octaves added at full velocity
    float filterEnvAmount = 0.0f; // octaves of envelope modulation; 0 = no filter envelope
    float filterAttack = 0.0f, filterDecay = 0.2f, filterSustain = 0.0f, filterRelease = 0.2f;

    // Key scaling, per octave above keyTrackRoot
    int keyTrackRoot = 60;
    float fmIndexKeyScale = 1.0f;
    float cutoffKeyTrack = 1.0f;

    // Amplitude envelope and levels
    float attack = 0.01f, decay = 0.0f, sustain = 1.0f, release = 0.1f;
    float velocityToDecay = 0.0f; // decay time × (1 + velocity × this)
    float gain = 0.1f;            // output gain of the voice
    float melodyLevel = 0.25f;    // velocity scale of melody voices

    // Bus effects
    float chorusMix = 0.0f, reverbWet = 0.0f, reverbRoom = 0.5f;
    float tremoloDepth = 0.0f, tremoloRate = 5.0f; // rate in Hz
    float delayMix = 0.0f, delayMs = 300.0f, delayFeedback = 0.0f;
    bool delaySync = false; // tempo-synced ping-pong instead of the free delay
    float delayBeatsLeft = 0.5f, delayBeatsRight = 1.0f;
    float delayFeedbackLeftToRight = 0.0f, delayFeedbackRightToLeft = 0.0f;
    float delayDampingHz = 0.0f; // 0 = no damping in the ping-pong feedback

    // Detuned copy of the main oscillator
    float detuneCents = 0.0f;
    float detuneLevel = 0.0f; // 0 = off

    // Plucked string (Karplus-Strong)
    bool pluck = false;
    float pluckDecay = 0.996f;         // loop gain before brightness scaling, used within 0.8..0.9999
    float pluckDamping = 0.5f;         // loop low-pass coefficient at middle C, used within 0..0.98
    float pluckNoiseSmoothing = 0.5f;  // one-pole smoothing of the excitation, used within 0..0.99
    float pluckPosition = 0.15f;       // pick position as a fraction of the string
    float bodyMix = 0.0f;              // 0..1; 0 = no body resonances
    float body1Freq = 110.0f, body1Q = 1.0f, body1GainDb = 0.0f;
    float body2Freq = 200.0f, body2Q = 1.2f, body2GainDb = 0.0f;
};

/** The four factory presets, in menu order: "E-Piano", "Warm Pad", "Organ",
    "Pluck". Built once on first use (thread-safe) and never changed, so the
    audio thread may read it at any time once something on the message thread
    has touched it. */
const std::vector<SynthPreset>& synthPresets();

/** The preset at index, or the first one when index is outside the table. */
const SynthPreset& synthPresetAt (int index);

/** Preset indices of the chord bus and of the melody bus. One value per
    process, shared by every instance; written on the message thread, read
    by voices at note start and by the audio callback. */
extern std::atomic<int> gChordSoundPreset;
extern std::atomic<int> gMelodySoundPreset;

} // namespace sorvane
