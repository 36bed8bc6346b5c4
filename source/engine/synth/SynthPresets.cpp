#include "engine/synth/SynthPresets.h"

#include <cstddef>

namespace sorvane
{

std::atomic<int> gChordSoundPreset { 0 };
std::atomic<int> gMelodySoundPreset { 0 };

namespace
{
// Each preset starts from the neutral patch and sets what makes it itself.
// The delay and the tremolo are off in all four; none uses the filter
// envelope or the second oscillator.

// FM voice whose brightness falls with pitch (index × 0.62 per octave) and
// with time (index decay 0.35 s).
SynthPreset makeEPiano()
{
    SynthPreset p;
    p.name = "E-Piano";
    p.fmEnabled = true;
    p.fmRatio = 1.0f;
    p.fmIndex = 3.0f;
    p.fmIndexDecay = 0.35f;
    p.fmIndexKeyScale = 0.62f;
    p.attack = 0.003f;
    p.decay = 1.6f;
    p.sustain = 0.4f;
    p.release = 0.35f;
    p.gain = 0.19f;
    p.chorusMix = 0.25f;
    p.reverbWet = 0.18f;
    p.reverbRoom = 0.4f;
    return p;
}

// Two saws 8 cents apart through a key-tracked 2600 Hz low-pass; louder
// notes decay longer.
SynthPreset makeWarmPad()
{
    SynthPreset p;
    p.name = "Warm Pad";
    p.wave = SynthWave::saw;
    p.cutoff = 2600.0f;
    p.resonance = 1.1f;
    p.cutoffKeyTrack = 1.15f;
    p.attack = 0.4f;
    p.decay = 1.0f;
    p.sustain = 0.3f;
    p.release = 1.0f;
    p.velocityToDecay = 0.3f;
    p.gain = 0.091f;
    p.chorusMix = 0.35f;
    p.reverbWet = 0.3f;
    p.reverbRoom = 0.6f;
    p.detuneCents = 8.0f;
    p.detuneLevel = 0.8f;
    return p;
}

// A sine with a sine an octave up (the "detuned" oscillator at 1200 cents).
SynthPreset makeOrgan()
{
    SynthPreset p;
    p.name = "Organ";
    p.attack = 0.005f;
    p.decay = 0.0f;
    p.sustain = 1.0f;
    p.release = 0.08f;
    p.gain = 0.152f;
    p.chorusMix = 0.15f;
    p.reverbWet = 0.12f;
    p.reverbRoom = 0.4f;
    p.detuneCents = 1200.0f;
    p.detuneLevel = 0.55f;
    return p;
}

// Karplus-Strong string with two body resonances; no chorus.
SynthPreset makePluck()
{
    SynthPreset p;
    p.name = "Pluck";
    p.attack = 0.001f;
    p.decay = 0.0f;
    p.sustain = 1.0f;
    p.release = 0.4f;
    p.gain = 0.28f;
    p.chorusMix = 0.0f;
    p.reverbWet = 0.38f;
    p.reverbRoom = 0.68f;
    p.pluck = true;
    p.pluckDecay = 0.999f;
    p.pluckDamping = 0.4f;
    p.pluckNoiseSmoothing = 0.6f;
    p.pluckPosition = 0.3f;
    p.bodyMix = 0.45f;
    p.body1GainDb = 4.0f;
    p.body2GainDb = 3.0f;
    return p;
}
} // namespace

const std::vector<SynthPreset>& synthPresets()
{
    static const std::vector<SynthPreset> presets { makeEPiano(), makeWarmPad(), makeOrgan(), makePluck() };
    return presets;
}

const SynthPreset& synthPresetAt (int index)
{
    const auto& presets = synthPresets();
    return index >= 0 && index < (int) presets.size() ? presets[static_cast<std::size_t> (index)] : presets.front();
}

} // namespace sorvane
