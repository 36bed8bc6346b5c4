#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>

namespace sorvane
{

/** Hands a value from the message thread to the audio thread.

    The message thread builds the value outside any lock and swaps it into the
    slot under a spin lock held only for the swap; what it gets back (an older
    value) is destroyed after the lock is released. The audio thread, at its
    hand-over point, swaps the pending value into its own working copy: it
    neither allocates nor frees. A mirror of the last value handed over stays
    readable on the message side (and on host threads) under its own lock, so
    readers never touch the audio thread's copy. */
template <typename T>
class HandOverSlot
{
public:
    /** Message side: replaces the pending value and raises the flag. */
    void handOver (T value)
    {
        {
            const juce::ScopedLock sl (mirrorLock);
            mirror = value;
        }
        {
            const juce::SpinLock::ScopedLockType sl (lock);
            std::swap (pending, value);
        }
        flag.store (true);
    }

    /** Message side: a copy of the last value handed over. */
    T latest() const
    {
        const juce::ScopedLock sl (mirrorLock);
        return mirror;
    }

    /** Message side: tests the last value handed over without copying it. */
    template <typename Predicate>
    bool latestMatches (Predicate&& predicate) const
    {
        const juce::ScopedLock sl (mirrorLock);
        return predicate (mirror);
    }

    bool isPending() const noexcept { return flag.load(); }

    /** Audio side: when a value waits, swaps it into `working` and returns true. */
    bool takeInto (T& working) noexcept
    {
        if (! flag.exchange (false))
            return false;

        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (pending, working);
        return true;
    }

private:
    juce::SpinLock lock;
    T pending {};
    std::atomic<bool> flag { false };

    juce::CriticalSection mirrorLock;
    T mirror {};
};

} // namespace sorvane
