#pragma once

// Runs the message loop from a test, which JUCE's own dispatch loop cannot do
// here (modal loops are off): posted calls, async updates and timers fire
// while it runs.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
// JUCE's Linux message loop step; the plug-in clients drive the loop with it too.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace sorvane::test
{

/** How long a wait for something that must happen may take: only a hang
    takes this long, however busy the machine. */
constexpr int kHangMs = 60000;

/** Dispatches messages until `done` is true or `timeoutMs` has passed;
    returns `done()`. Wait for what must happen with the default limit;
    a shorter one fails on a loaded machine. */
inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = kHangMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return done();
}

/** Dispatches messages until every call posted before this one has run
    (the queue keeps its order); true unless the loop hung. For checking that
    a posted call did nothing, without waiting on the clock. */
inline bool runPostedCalls()
{
    auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    return runMessageLoopUntil ([ran] { return *ran; });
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
