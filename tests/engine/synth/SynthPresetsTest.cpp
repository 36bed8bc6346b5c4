/*
 * Pins the factory preset table returned by synthPresets and the lookup synthPresetAt. PresetCase
 * lists, in menu order, the values that set each preset apart. The first test compares them field
 * by field and also checks fields that every preset shares at fixed values. The second checks that
 * the optional stages keep their off settings, and the third checks that an index outside 0..3
 * falls back to E-Piano.
 */
#include "engine/synth/SynthPresets.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane
{
namespace
{
// The fields that make each preset sound like itself; the menu depends on
// the order.
struct PresetCase
{
    const char* name;
    SynthWave wave;
    bool fm;
    float fmIndex, fmIndexDecay, fmIndexKeyScale;
    float cutoff, resonance, cutoffKeyTrack;
    float attack, decay, sustain, release, velocityToDecay;
    float gain;
    float chorusMix, reverbWet, reverbRoom;
    float detuneCents, detuneLevel;
    bool pluck;
    float pluckDecay, pluckDamping, pluckNoiseSmoothing, pluckPosition;
    float bodyMix, body1GainDb, body2GainDb;
};

// Only Pluck turns on the string model and body resonators, and only E-Piano enables FM. Organ's
// detune of 1200 cents is a full octave, and the non-Pluck rows repeat the same pluck values
// unused.
const PresetCase presetCases[] = {
    // name        wave             fm     index decay key   cutoff  Q      track  A      D    S    R     v→D  gain    cho   rvb   room  cents  lvl   pluck  pdec   pdmp pnoise ppos  body  b1   b2
    { "E-Piano",  SynthWave::sine, true,  3.0f, 0.35f, 0.62f, 0.0f,   0.707f, 1.0f,  0.003f, 1.6f, 0.4f, 0.35f, 0.0f, 0.19f,  0.25f, 0.18f, 0.4f,  0.0f,    0.0f,  false, 0.996f, 0.5f, 0.5f, 0.15f, 0.0f,  0.0f, 0.0f },
    { "Warm Pad", SynthWave::saw,  false, 0.0f, 0.3f,  1.0f,  2600.0f, 1.1f,  1.15f, 0.4f,   1.0f, 0.3f, 1.0f,  0.3f, 0.091f, 0.35f, 0.3f,  0.6f,  8.0f,    0.8f,  false, 0.996f, 0.5f, 0.5f, 0.15f, 0.0f,  0.0f, 0.0f },
    { "Organ",    SynthWave::sine, false, 0.0f, 0.3f,  1.0f,  0.0f,   0.707f, 1.0f,  0.005f, 0.0f, 1.0f, 0.08f, 0.0f, 0.152f, 0.15f, 0.12f, 0.4f,  1200.0f, 0.55f, false, 0.996f, 0.5f, 0.5f, 0.15f, 0.0f,  0.0f, 0.0f },
    { "Pluck",    SynthWave::sine, false, 0.0f, 0.3f,  1.0f,  0.0f,   0.707f, 1.0f,  0.001f, 0.0f, 1.0f, 0.4f,  0.0f, 0.28f,  0.0f,  0.38f, 0.68f, 0.0f,    0.0f,  true,  0.999f, 0.4f, 0.6f, 0.3f,  0.45f, 4.0f, 3.0f },
};

TEST (SynthPresets, factoryPresetsInMenuOrder)
{
    const auto& presets = synthPresets();
    // ASSERT stops the test here on a size mismatch, so the loop never indexes past presetCases.
    ASSERT_EQ (presets.size(), std::size (presetCases));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& c = presetCases[i];
        const auto& p = presets[i];
        SCOPED_TRACE (c.name);

        EXPECT_EQ (std::string (p.name), c.name);
        EXPECT_EQ (p.wave, c.wave);
        EXPECT_EQ (p.fmEnabled, c.fm);
        // fmRatio, keyTrackRoot, melodyLevel and the body filters' frequencies and Q are the same
        // in every preset, so they are checked against constants.
        EXPECT_FLOAT_EQ (p.fmRatio, 1.0f);
        EXPECT_FLOAT_EQ (p.fmIndex, c.fmIndex);
        EXPECT_FLOAT_EQ (p.fmIndexDecay, c.fmIndexDecay);
        EXPECT_FLOAT_EQ (p.fmIndexKeyScale, c.fmIndexKeyScale);
        EXPECT_FLOAT_EQ (p.cutoff, c.cutoff);
        EXPECT_FLOAT_EQ (p.resonance, c.resonance);
        EXPECT_FLOAT_EQ (p.cutoffKeyTrack, c.cutoffKeyTrack);
        // 60 (middle C) is the note from which key tracking counts octaves.
        EXPECT_EQ (p.keyTrackRoot, 60);
        EXPECT_FLOAT_EQ (p.attack, c.attack);
        EXPECT_FLOAT_EQ (p.decay, c.decay);
        EXPECT_FLOAT_EQ (p.sustain, c.sustain);
        EXPECT_FLOAT_EQ (p.release, c.release);
        EXPECT_FLOAT_EQ (p.velocityToDecay, c.velocityToDecay);
        EXPECT_FLOAT_EQ (p.gain, c.gain);
        // The 0.25 melody level is the scale ChordSynthVoiceTest expects on the melody channel for
        // every preset.
        EXPECT_FLOAT_EQ (p.melodyLevel, 0.25f);
        EXPECT_FLOAT_EQ (p.chorusMix, c.chorusMix);
        EXPECT_FLOAT_EQ (p.reverbWet, c.reverbWet);
        EXPECT_FLOAT_EQ (p.reverbRoom, c.reverbRoom);
        EXPECT_FLOAT_EQ (p.detuneCents, c.detuneCents);
        EXPECT_FLOAT_EQ (p.detuneLevel, c.detuneLevel);
        EXPECT_EQ (p.pluck, c.pluck);
        EXPECT_FLOAT_EQ (p.pluckDecay, c.pluckDecay);
        EXPECT_FLOAT_EQ (p.pluckDamping, c.pluckDamping);
        EXPECT_FLOAT_EQ (p.pluckNoiseSmoothing, c.pluckNoiseSmoothing);
        EXPECT_FLOAT_EQ (p.pluckPosition, c.pluckPosition);
        EXPECT_FLOAT_EQ (p.bodyMix, c.bodyMix);
        EXPECT_FLOAT_EQ (p.body1Freq, 110.0f);
        EXPECT_FLOAT_EQ (p.body1Q, 1.0f);
        EXPECT_FLOAT_EQ (p.body1GainDb, c.body1GainDb);
        EXPECT_FLOAT_EQ (p.body2Freq, 200.0f);
        EXPECT_FLOAT_EQ (p.body2Q, 1.2f);
        EXPECT_FLOAT_EQ (p.body2GainDb, c.body2GainDb);
    }
}

// Only the chorus and the reverb run in the factory sound; the delay, the
// tremolo, the filter envelope and the second oscillator stay unused.
TEST (SynthPresets, factoryPresetsLeaveOptionalStagesOff)
{
    for (const auto& p : synthPresets())
    {
        SCOPED_TRACE (p.name);
        // Because the delay's mix is 0 it stays silent, yet its time and beat defaults are pinned
        // at 300 ms, half a beat and a whole beat.
        EXPECT_EQ (p.delayMix, 0.0f);
        EXPECT_FALSE (p.delaySync);
        EXPECT_FLOAT_EQ (p.delayMs, 300.0f);
        EXPECT_EQ (p.delayFeedback, 0.0f);
        EXPECT_FLOAT_EQ (p.delayBeatsLeft, 0.5f);
        EXPECT_FLOAT_EQ (p.delayBeatsRight, 1.0f);
        EXPECT_EQ (p.delayFeedbackLeftToRight, 0.0f);
        EXPECT_EQ (p.delayFeedbackRightToLeft, 0.0f);
        EXPECT_EQ (p.delayDampingHz, 0.0f);
        EXPECT_EQ (p.tremoloDepth, 0.0f);
        EXPECT_FLOAT_EQ (p.tremoloRate, 5.0f);
        EXPECT_EQ (p.filterEnvAmount, 0.0f);
        EXPECT_EQ (p.velocityToCutoff, 0.0f);
        EXPECT_EQ (p.wave2, SynthWave::sine);
        EXPECT_EQ (p.wave2Level, 0.0f);
        // Reverb is the one stage here that every preset must actually use.
        EXPECT_GT (p.reverbWet, 0.0f);
    }
}

TEST (SynthPresets, indexOutsideTheTableGivesTheFirstPreset)
{
    struct Case { int index; const char* name; };
    // Both negative and too-large indices, −1, 4 and 99, return the first preset rather than
    // failing.
    const Case cases[] = {
        { -1, "E-Piano" }, { 0, "E-Piano" }, { 1, "Warm Pad" }, { 2, "Organ" },
        { 3, "Pluck" },    { 4, "E-Piano" }, { 99, "E-Piano" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (std::string (synthPresetAt (c.index).name), c.name);
    }
}
} // namespace
} // namespace sorvane
