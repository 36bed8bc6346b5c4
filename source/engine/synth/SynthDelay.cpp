/*
 * Runs the synth bus's echo in place on the audio thread. applyDelay checks the preset and buffer
 * sizes, restarts a write position that lies outside the line, then passes the block to either the
 * tempo-synced ping-pong or the plain per-channel delay. Both read a tap behind one shared write
 * position in a circular line and write the input plus the fed-back tap at that position. The
 * line's contents and writePos therefore carry each echo from one block to the next.
 */
#include "engine/synth/SynthDelay.h"

#include <cmath>

namespace sorvane
{

double delayBeatSeconds (double tempo)
{
    // Example: 120 BPM gives 0.5 s per beat, 300 BPM is held at 240 (0.25 s), and 30 BPM gives 1.5
    // s.
    return tempo < 40.0 ? 1.5 : 60.0 / std::min (240.0, tempo);
}

int delayTapSamples (double seconds, double sampleRate, int lineLength)
{
    // Example: at 48 kHz, 0.3 s rounds to 14400 samples; with a 10000-sample line it is held at
    // 9999.
    return (int) juce::jlimit (1.0, (double) lineLength - 1.0, std::round (seconds * sampleRate));
}

float limitDelayFeedback (float feedback)
{
    return juce::jlimit (0.0f, 0.95f, feedback);
}

namespace
{
void pingPong (juce::AudioBuffer<float>& audio, int n, juce::AudioBuffer<float>& line, int& writePos,
               std::array<float, 2>& dampState, const SynthPreset& preset, double sampleRate, double tempo)
{
    const int size = line.getNumSamples();
    const auto beat = delayBeatSeconds (tempo);
    const int dL = delayTapSamples (beat * preset.delayBeatsLeft, sampleRate, size);
    const int dR = delayTapSamples (beat * preset.delayBeatsRight, sampleRate, size);
    const auto fLR = limitDelayFeedback (preset.delayFeedbackLeftToRight);
    const auto fRL = limitDelayFeedback (preset.delayFeedbackRightToLeft);
    const auto m = preset.delayMix;

    const bool damped = preset.delayDampingHz > 0.0f;
    // One-pole coefficient: at 44.1 kHz and 1000 Hz damping, q = 1 − exp(−2π·1000/44100), about
    // 0.13. Higher damping frequencies push q towards 1, which lets the tap through almost
    // unchanged.
    const auto q = damped ? (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * preset.delayDampingHz / sampleRate))
                          : 0.0f;

    auto* left = audio.getWritePointer (0);
    auto* right = audio.getWritePointer (1);
    auto* lineL = line.getWritePointer (0);
    auto* lineR = line.getWritePointer (1);
    int w = writePos;

    for (int i = 0; i < n; ++i)
    {
        // Adding size before the modulo keeps the index non-negative, because dL is at most size −
        // 1.
        auto tapL = lineL[(w + size - dL) % size];
        auto tapR = lineR[(w + size - dR) % size];

        if (damped)
        {
            dampState[0] += (tapL - dampState[0]) * q;
            dampState[1] += (tapR - dampState[1]) * q;
            tapL = dampState[0];
            tapR = dampState[1];
        }

        const auto inL = left[i];
        const auto inR = right[i];
        left[i] = inL + m * tapL;
        right[i] = inR + m * tapR;

        // Each side's echo feeds the other side's line: the ping-pong.
        lineL[w] = inL + fRL * tapR;
        lineR[w] = inR + fLR * tapL;
        w = (w + 1) % size;
    }

    writePos = w;
}

void freeDelay (juce::AudioBuffer<float>& audio, int n, juce::AudioBuffer<float>& line, int& writePos,
                int channels, const SynthPreset& preset, double sampleRate)
{
    const int size = line.getNumSamples();
    const int d = delayTapSamples (preset.delayMs * 0.001, sampleRate, size);
    const auto f = limitDelayFeedback (preset.delayFeedback);
    const auto m = preset.delayMix;
    int w = writePos;

    for (int i = 0; i < n; ++i)
    {
        // All channels share one write position, so they share one tap position.
        const int tapPos = (w + size - d) % size;

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* io = audio.getWritePointer (ch);
            auto* mem = line.getWritePointer (ch);
            const auto tap = mem[tapPos];
            const auto in = io[i];
            io[i] = in + m * tap;
            // The line stores the dry input plus the scaled tap, so each echo comes back f times
            // quieter every d samples.
            mem[w] = in + f * tap;
        }

        w = (w + 1) % size;
    }

    writePos = w;
}
} // namespace

void applyDelay (juce::AudioBuffer<float>& audio, int numSamples,
                 juce::AudioBuffer<float>& line, int& writePos, std::array<float, 2>& dampState,
                 const SynthPreset& preset, double sampleRate, double tempo)
{
    const int size = line.getNumSamples();
    if (preset.delayMix <= 0.0f || size < 2 || numSamples <= 0)
        return;

    if (writePos < 0 || writePos >= size)
        writePos = 0;

    const int channels = std::min (audio.getNumChannels(), line.getNumChannels());
    // n is capped at the audio buffer's length, so neither loop writes past it.
    const int n = std::min (numSamples, audio.getNumSamples());

    // A mono buffer falls back to the free delay, using delayMs and delayFeedback even when
    // delaySync is set.
    if (preset.delaySync && channels >= 2)
        pingPong (audio, n, line, writePos, dampState, preset, sampleRate, tempo);
    else
        freeDelay (audio, n, line, writePos, channels, preset, sampleRate);
}

} // namespace sorvane
