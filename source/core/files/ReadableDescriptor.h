#pragma once

// Tells the message thread that a descriptor has something to read, from a
// thread of its own that sleeps until then. JUCE's message loop could watch
// the descriptor itself, but it polls every descriptor it watches each time
// it wakes, a hundred times a second for any window's repaint timer alone:
// each one added costs on all of those wake-ups, while a thread asleep in
// poll() costs nothing.

#include <functional>
#include <memory>
#include <thread>

namespace sorvane
{

/** Calls `readable` on the message thread whenever `fd` can be read. The
    call must read what is there: the wait for more starts only after it.
    Made on the message thread; its end may come on any thread, also from
    within `readable`, and waits for a call running on another thread: once
    it has ended, `readable` is not called again. The descriptor stays the
    caller's, to close after the end. POSIX only. */
class ReadableDescriptor
{
public:
    /** `name` names the thread (at most 15 characters show). */
    ReadableDescriptor (int fd, const char* name, std::function<void()> readable);
    ~ReadableDescriptor();

    /** False when the thread could not be started: nothing is told then. */
    bool isWaiting() const noexcept { return thread.joinable(); }

private:
    struct Shared;
    static void wait (std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared;
    std::thread thread;

    ReadableDescriptor (const ReadableDescriptor&) = delete;
    ReadableDescriptor& operator= (const ReadableDescriptor&) = delete;
};

} // namespace sorvane
