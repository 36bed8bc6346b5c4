#include "engine/jack/JackStallWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane
{
namespace
{
struct Look
{
    std::uint64_t cycles;
    double seconds;
    bool reopen;
};

void expectLooks (const std::vector<Look>& looks)
{
    JackStallWatch watch;
    watch.restart (0, 0.0);
    for (const auto& look : looks)
    {
        const bool reopen = watch.shouldReopen (look.cycles, look.seconds);
        EXPECT_EQ (reopen, look.reopen) << "at " << look.seconds << " s with " << look.cycles << " cycles";
        if (reopen)
            watch.restart (look.cycles, look.seconds);
    }
}
} // namespace

TEST (JackStallWatch, AClientThatRunsIsLeftAlone)
{
    // Cycles keep coming, however slowly the watch looks.
    expectLooks ({ { 10, 1.0, false }, { 20, 2.0, false }, { 21, 6.0, false }, { 22, 20.0, false } });
}

TEST (JackStallWatch, AClientNeverRunIsReopenedOnceTheLimitPasses)
{
    expectLooks ({ { 0, 1.0, false }, { 0, 2.9, false }, { 0, 3.0, true }, { 5, 4.0, false }, { 9, 5.0, false } });
}

TEST (JackStallWatch, AClientThatStopsIsReopenedAFewTimesAtMostUntilItRunsAgain)
{
    expectLooks ({
        { 100, 1.0, false },
        { 100, 4.0, true },
        { 100, 7.0, true },
        { 100, 10.0, true },
        { 100, 13.0, false }, // a graph stopped by another program: reopening ours cannot mend it
        { 100, 60.0, false },
        { 101, 61.0, false }, // running again: a later stop may be mended again
        { 101, 64.5, true },
    });
}

} // namespace sorvane
