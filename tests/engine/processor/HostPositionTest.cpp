/*
 * Checks how HostPositionTracker::next turns what the host reports each block into a tracked
 * position. Tempos are kept only when finite and above zero. In onChange mode a reported position
 * is held between reports and moved forward by each block's length while playing. It stays fixed
 * while stopped, and reset forgets it.
 */
#include "engine/processor/HostPosition.h"

#include "engine/support/AudioCallbackTestSupport.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using Updates = HostPositionTracker::Updates;
using test::hostPosition;

TEST (HostPosition, readsOnlyValidTempos)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* label;
        std::optional<double> bpm;
        std::optional<double> expected;
    };
    const Case cases[] = {
        { "a tempo", 97.5, 97.5 },
        { "none", std::nullopt, std::nullopt },
        { "zero", 0.0, std::nullopt },
        { "negative", -120.0, std::nullopt },
        { "not a number", nan, std::nullopt },
        { "infinite", inf, std::nullopt },
    };

    for (const auto& c : cases)
    {
        // The label names the failing case in gtest output, since all six share one loop.
        SCOPED_TRACE (c.label);
        // A fresh tracker per case keeps an earlier tempo from carrying into the next check.
        HostPositionTracker tracker;
        const auto pos = tracker.next (hostPosition (c.bpm, 1.0, true), Updates::everyBlock, 512, 48000.0);
        // A position was reported, so it counts as present even when its tempo is rejected and bpm
        // comes back empty.
        EXPECT_TRUE (pos.present);
        EXPECT_EQ (pos.bpm, c.expected);
    }
}

TEST (HostPosition, positionsOnChangeAreKeptAndAdvancedWhilePlaying)
{
    struct Block
    {
        std::optional<juce::AudioPlayHead::PositionInfo> reported;
        bool present;
        double ppq; // quarter notes at the block start
    };
    // 120 eighths a minute are 60 quarter notes: at 48 kHz, 512 samples are
    // 0.010667 quarter notes.
    const double step = 512.0 / 48000.0;
    // Block 1 reports 8.0 in a 6/8 meter, which the expectation reads as quarter 4. Blocks without
    // a report then add one step each while playing. The stopped 4/4 report at 2.0 is held
    // unchanged on the next empty block.
    const Block blocks[] = {
        { std::nullopt, false, 0.0 },                           // nothing reported yet
        { hostPosition (120.0, 8.0, true, 6, 8), true, 4.0 },   // eighth 8 = quarter 4
        { std::nullopt, true, 4.0 + step },
        { std::nullopt, true, 4.0 + 2 * step },
        { hostPosition (120.0, 2.0, false, 4, 4), true, 2.0 }, // stopped: stays put
        { std::nullopt, true, 2.0 },
    };

    HostPositionTracker tracker;
    int i = 0;
    for (const auto& b : blocks)
    {
        SCOPED_TRACE (i++);
        // The table stores std::optional, but next takes juce::Optional, so each entry is
        // converted and an empty one becomes juce::nullopt.
        const auto pos = tracker.next (b.reported.has_value() ? juce::Optional<juce::AudioPlayHead::PositionInfo> (*b.reported)
                                                              : juce::nullopt,
                                       Updates::onChange, 512, 48000.0);
        EXPECT_EQ (pos.present, b.present);
        if (b.present)
        {
            ASSERT_TRUE (pos.ppq.has_value());
            EXPECT_NEAR (*pos.ppq, b.ppq, 1e-12);
        }
    }

    // After reset, a block with no report must give an absent position again, as block 0 did.
    tracker.reset();
    EXPECT_FALSE (tracker.next (juce::nullopt, Updates::onChange, 512, 48000.0).present);
}

} // namespace
} // namespace sorvane
