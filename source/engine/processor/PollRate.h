#pragma once

#include <juce_events/juce_events.h>

namespace sorvane
{

/** The rate of a message-thread poll that runs fast while something sounds
    or runs and for a while after (so the next chord still finds it fast),
    and only a few times a second at rest, so an idle window costs next to
    nothing; where nothing can arrive at rest, not at all. */
class PollRate
{
public:
    static constexpr int kBusyMilliseconds = 33;
    static constexpr int kRestMilliseconds = 200;
    static constexpr int kLingerTicks = 60; // about 2 s at the busy rate

    /** After a tick: `busy` says whether something ran at it, and
        `pollAtRest` whether anything could arrive for the poll to find
        while nothing runs; if not, the timer stops once the while after
        has passed. */
    void tick (juce::Timer& timer, bool busy, bool pollAtRest = true)
    {
        if (busy)
            ticksLeft = kLingerTicks;
        else if (ticksLeft > 0)
            --ticksLeft;
        apply (timer, pollAtRest);
    }

    /** Something just started: the busy rate from now on. */
    void wake (juce::Timer& timer)
    {
        ticksLeft = kLingerTicks;
        apply (timer, true);
    }

    /** Something may arrive again at rest: polls at least at the rest rate. */
    void resume (juce::Timer& timer) { apply (timer, true); }

private:
    void apply (juce::Timer& timer, bool pollAtRest) const
    {
        if (ticksLeft == 0 && ! pollAtRest)
        {
            timer.stopTimer();
            return;
        }
        const int interval = ticksLeft > 0 ? kBusyMilliseconds : kRestMilliseconds;
        if (timer.getTimerInterval() != interval)
            timer.startTimer (interval);
    }

    int ticksLeft = 0;
};

} // namespace sorvane
