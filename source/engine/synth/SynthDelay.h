#pragma once

#include "engine/synth/SynthPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace sorvane
{

/** Seconds per beat for the tempo-synced delay: tempos below 40 BPM count
    as 40 (1.5 s), above 240 as 240. */
double delayBeatSeconds (double tempo);

/** A delay time in whole samples, rounded half away from zero and held
    within 1..lineLength − 1, so a tap never reads the sample being written
    and never reaches past the line. */
int delayTapSamples (double seconds, double sampleRate, int lineLength);

/** Feedback held within 0..0.95, so the echoes always die away. */
float limitDelayFeedback (float feedback);

/** Runs the preset's delay in place over the first numSamples of audio,
    when its delayMix is positive and line holds at least 2 samples.

    With delaySync and at least two channels it is a ping-pong delay whose
    taps are delayBeatsLeft and delayBeatsRight beats at tempo (BPM) and
    whose feedback crosses between the sides, optionally damped by a
    one-pole low-pass (dampState); only the first two channels take part.
    Otherwise it is a plain delay of delayMs on every channel that both
    buffers have. line holds the delay memory (one channel per audio
    channel); writePos is its write position, shared by all channels, and
    carries over between calls. Audio thread; no allocation. */
void applyDelay (juce::AudioBuffer<float>& audio, int numSamples,
                 juce::AudioBuffer<float>& line, int& writePos, std::array<float, 2>& dampState,
                 const SynthPreset& preset, double sampleRate, double tempo);

} // namespace sorvane
