#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace sorvane
{

/** A call made once, a while after it is asked for, and never once its
    owner is gone (juce::Timer::callAfterDelay's timer outlives everything
    and is lost if the message loop ends first). Asked again before it ran,
    it runs once, the delay counted afresh. Message thread only. */
class DelayedCall : private juce::Timer
{
public:
    explicit DelayedCall (std::function<void()> callIn) : call (std::move (callIn)) {}
    ~DelayedCall() override { stopTimer(); }

    void callAfter (int milliseconds) { startTimer (milliseconds); }

private:
    void timerCallback() override
    {
        stopTimer();
        call();
    }

    std::function<void()> call;
};

} // namespace sorvane
