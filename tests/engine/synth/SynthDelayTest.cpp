/*
 * Tests applyDelay by putting a unit impulse at sample 0 and checking where echoes land and how
 * loud they are. DelayRig owns the audio, the delay line, the write position and the per-channel
 * damping state, which applyDelay updates in place. That state must carry from one call to the
 * next, so run can feed all 100000 samples in one call or block by block. The cases cover
 * tempo-synced ping-pong taps with tempo clamping, free delay times, feedback limits, crossed
 * feedback, damping, block-size independence and the conditions that switch the delay off.
 */
#include "engine/synth/SynthDelay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
constexpr double rate = 48000.0;
// 96001 samples is 2 s at 48 kHz plus one; the longest tap the cases expect is lineLength − 1 =
// 96000 samples.
constexpr int lineLength = 96001; // what a bus prepares at 48 kHz
constexpr int length = 100000;    // past the longest echo

// A delay with its line, fed one block of audio at a time.
struct DelayRig
{
    explicit DelayRig (int channels)
        : audio (channels, length), line (channels, lineLength)
    {
        audio.clear();
        line.clear();
    }

    // Each block is a view on audio's own channels, so the echoes are written into audio; the
    // default block size makes a single call.
    void run (const SynthPreset& preset, double tempo, int blockSize = length)
    {
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
            // writePos and dampState are passed by reference and must survive into the next block,
            // which the block-size test relies on.
            applyDelay (block, n, line, writePos, dampState, preset, rate, tempo);
        }
    }

    // The first sample after the impulse at 0 that is not silent, or -1.
    int firstEcho (int channel) const
    {
        for (int i = 1; i < length; ++i)
            if (audio.getSample (channel, i) != 0.0f)
                return i;
        return -1;
    }

    juce::AudioBuffer<float> audio, line;
    int writePos = 0;
    std::array<float, 2> dampState {};
};

// A mix of 0.5 makes the first echo of a unit impulse exactly 0.5; the defaults are 300 ms free,
// or half a beat left and one beat right when synced.
SynthPreset delayPreset (bool sync, float delayMs = 300.0f, float beatsLeft = 0.5f, float beatsRight = 1.0f)
{
    SynthPreset p;
    p.delayMix = 0.5f;
    p.delaySync = sync;
    p.delayMs = delayMs;
    p.delayBeatsLeft = beatsLeft;
    p.delayBeatsRight = beatsRight;
    return p;
}

TEST (SynthDelay, echoesLandAtTheTapPositions)
{
    struct Case { const char* label; int channels; SynthPreset preset; double tempo; int left, right; };
    // At 120 BPM a beat is 0.5 s = 24000 samples, so half a beat is 12000. Tempo is held within
    // 40..240: 30 BPM acts as 40 (1.5 s beats, 72000), and 300 acts as 240 (12000 per beat). Eight
    // beats would need 192000 samples, so that tap is held at 96000. The free 300 ms is 14400
    // samples.
    const Case cases[] = {
        { "ping-pong, half and whole beat at 120 BPM", 2, delayPreset (true), 120.0, 12000, 24000 },
        { "ping-pong below 40 BPM takes 1.5 s beats", 2, delayPreset (true), 30.0, 36000, 72000 },
        { "ping-pong above 240 BPM takes 240", 2, delayPreset (true), 300.0, 6000, 12000 },
        { "ping-pong of 0 beats is 1 sample", 2, delayPreset (true, 300.0f, 0.0f, 1.0f), 120.0, 1, 24000 },
        { "ping-pong beyond the line is held at its end", 2, delayPreset (true, 300.0f, 0.5f, 8.0f), 120.0, 12000, lineLength - 1 },
        { "free delay of 300 ms", 2, delayPreset (false), 120.0, 14400, 14400 },
        { "free delay of 5 s is held at the line's end", 2, delayPreset (false, 5000.0f), 120.0, lineLength - 1, lineLength - 1 },
        { "free delay of 0 ms is 1 sample", 2, delayPreset (false, 0.0f), 120.0, 1, 1 },
        { "mono output uses the free delay even when synced", 1, delayPreset (true), 120.0, 14400, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DelayRig rig (c.channels);
        for (int ch = 0; ch < c.channels; ++ch)
            rig.audio.setSample (ch, 0, 1.0f);

        rig.run (c.preset, c.tempo);

        // firstEcho also proves nothing was written between the impulse and the expected tap.
        EXPECT_EQ (rig.firstEcho (0), c.left);
        EXPECT_FLOAT_EQ (rig.audio.getSample (0, c.left), 0.5f);
        if (c.channels > 1)
        {
            EXPECT_EQ (rig.firstEcho (1), c.right);
            EXPECT_FLOAT_EQ (rig.audio.getSample (1, c.right), 0.5f);
        }
    }
}

// Feedback is held within 0..0.95: the second echo is the first one scaled
// by the feedback actually used.
TEST (SynthDelay, feedbackIsHeldWithinRange)
{
    // used is the feedback expected after clamping: 1.5 becomes 0.95 and −0.3 becomes 0.
    struct Case { const char* label; float feedback, used; };
    const Case cases[] = {
        { "in range", 0.5f, 0.5f },
        { "above 0.95", 1.5f, 0.95f },
        { "negative", -0.3f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto preset = delayPreset (false);
        preset.delayFeedback = c.feedback;
        DelayRig rig (1);
        rig.audio.setSample (0, 0, 1.0f);
        rig.run (preset, 120.0);

        EXPECT_FLOAT_EQ (rig.audio.getSample (0, 14400), 0.5f);
        // The second echo, one 14400-sample delay after the first, carries the first echo's 0.5
        // times the clamped feedback.
        EXPECT_FLOAT_EQ (rig.audio.getSample (0, 28800), 0.5f * c.used);
    }
}

// Each side's echo feeds the other side's line and never its own.
TEST (SynthDelay, pingPongFeedbackCrossesSides)
{
    // Only the left channel gets the impulse. Its echo at 12000 (0.5) feeds the right line at 0.6,
    // and the right tap of 24000 puts it at 36000 as 0.3. That feeds back left at 0.5, landing
    // 12000 later at 48000 as 0.15.
    auto preset = delayPreset (true);
    preset.delayFeedbackLeftToRight = 0.6f;
    preset.delayFeedbackRightToLeft = 0.5f;
    DelayRig rig (2);
    rig.audio.setSample (0, 0, 1.0f);
    rig.run (preset, 120.0);

    EXPECT_FLOAT_EQ (rig.audio.getSample (0, 12000), 0.5f);             // left echo
    EXPECT_EQ (rig.audio.getSample (0, 24000), 0.0f);                   // no left self-feedback
    EXPECT_EQ (rig.firstEcho (1), 12000 + 24000);                       // crossed to the right
    EXPECT_FLOAT_EQ (rig.audio.getSample (1, 36000), 0.5f * 0.6f);
    EXPECT_FLOAT_EQ (rig.audio.getSample (0, 36000 + 12000), 0.5f * 0.6f * 0.5f); // and back
}

// Damping smooths each tap with a one-pole low-pass before it is heard.
TEST (SynthDelay, dampingSmoothsTheTaps)
{
    auto preset = delayPreset (true);
    preset.delayDampingHz = 1000.0f;
    DelayRig rig (2);
    rig.audio.setSample (0, 0, 1.0f);
    rig.run (preset, 120.0);

    // q = 1 − e^(−2π·1000/48000) ≈ 0.123 is the one-pole coefficient; the first damped sample is
    // 0.5q, and the next keeps (1 − q) of it as the filter state decays.
    const auto q = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / rate);
    EXPECT_NEAR (rig.audio.getSample (0, 12000), 0.5 * q, 1e-6);
    EXPECT_NEAR (rig.audio.getSample (0, 12001), 0.5 * q * (1.0 - q), 1e-6);
}

// The write position and damping carry over, so block size changes nothing.
TEST (SynthDelay, blockSizeDoesNotChangeTheOutput)
{
    struct Case { const char* label; SynthPreset preset; };
    auto pingPong = delayPreset (true);
    pingPong.delayFeedbackLeftToRight = 0.7f;
    pingPong.delayFeedbackRightToLeft = 0.7f;
    pingPong.delayDampingHz = 2000.0f;
    // Free delay of 120 ms (5760 samples) with feedback 0.8, so many echoes fall inside the 100000
    // samples.
    auto free = delayPreset (false, 120.0f);
    free.delayFeedback = 0.8f;
    const Case cases[] = { { "ping-pong", pingPong }, { "free", free } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DelayRig whole (2), blocks (2);
        for (auto* rig : { &whole, &blocks })
        {
            rig->audio.setSample (0, 0, 1.0f);
            rig->audio.setSample (1, 5, -1.0f);
        }

        whole.run (c.preset, 120.0);
        // 61 does not divide 100000, so echoes and the last short block cross block edges at
        // uneven points. The impulses on both channels, the right one at sample 5, exercise both
        // channels' state.
        blocks.run (c.preset, 120.0, 61);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (whole.audio.getSample (ch, i), blocks.audio.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
}

TEST (SynthDelay, offWhenMixIsZeroOrLineTooShort)
{
    struct Case { const char* label; float mix; int lineSamples; };
    // A 1-sample line cannot hold any echo, so the delay is expected to do nothing even with mix
    // 0.5.
    const Case cases[] = { { "no mix", 0.0f, lineLength }, { "line of 1 sample", 0.5f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto preset = delayPreset (false, 0.0f);
        preset.delayMix = c.mix;
        juce::AudioBuffer<float> audio (2, 16), line (2, c.lineSamples);
        audio.clear();
        line.clear();
        audio.setSample (0, 0, 1.0f);
        int w = 0;
        std::array<float, 2> damp {};
        applyDelay (audio, 16, line, w, damp, preset, rate, 120.0);

        // A 0 ms delay would otherwise echo at sample 1, and an unmoved write position shows the
        // line was never advanced.
        EXPECT_EQ (audio.getSample (0, 1), 0.0f);
        EXPECT_EQ (w, 0);
    }
}
} // namespace
} // namespace sorvane
