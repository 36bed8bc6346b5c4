#pragma once

// Runs the message loop from a test, which JUCE's own dispatch loop cannot do
// here (modal loops are off): posted calls, async updates and timers fire
// while it runs.

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's Linux message loop step; the plug-in clients drive the loop with it too.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace sorvane::test
{

/** Dispatches messages until `done` is true or `timeoutMs` has passed;
    returns `done()`. */
inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return done();
}

/** Dispatches messages for `milliseconds`, then what is still waiting: on a
    loaded machine the time can pass before a posted call had its turn. */
inline void runMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ([] { return false; }, milliseconds);
    // Bounded, since running timers keep posting.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

} // namespace sorvane::test
