#pragma once

#include <juce_events/juce_events.h>

namespace sorvane
{

/** One instance of `State` per process, shared by every editor and plug-in
    instance, created on first use and deleted when JUCE shuts down (the last
    plug-in instance unloading, or the end of the program). A later use creates
    it again. Use it for caches that hold typefaces, drawables or images: held
    in a plain static they would outlive JUCE and trip its leak detector.
    Message thread only. */
template <typename State>
class ProcessWide : private juce::DeletedAtShutdown
{
public:
    static State& get()
    {
        if (instance == nullptr)
            instance = new ProcessWide();
        return instance->state;
    }

    /** True while an instance exists (for tests of the shutdown path). */
    static bool exists() noexcept { return instance != nullptr; }

private:
    ProcessWide() = default;
    ~ProcessWide() override { instance = nullptr; }

    State state;
    static inline ProcessWide* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ProcessWide)
};

} // namespace sorvane
