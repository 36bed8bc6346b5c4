#include "core/files/ReadableDescriptor.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace sorvane
{

struct ReadableDescriptor::Shared
{
    explicit Shared (int f, std::function<void()> r) : fd (f), readable (std::move (r)) {}

    ~Shared()
    {
        for (const int end : stopPipe)
            if (end >= 0)
                ::close (end);
    }

    const int fd;
    int stopPipe[2] { -1, -1 };

    // Held while `readable` runs, so that an end on another thread waits for
    // it; recursive, as `readable` itself may bring the end about.
    std::recursive_mutex callMutex;
    std::function<void()> readable; // empty once ended

    // The waiting thread's side: the message thread has read, or the end came.
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    bool handled = false, ended = false;
};

ReadableDescriptor::ReadableDescriptor (int fd, const char* name, std::function<void()> readable)
    : shared (std::make_shared<Shared> (fd, std::move (readable)))
{
    if (::pipe2 (shared->stopPipe, O_CLOEXEC) != 0)
        return;

    try
    {
        thread = std::thread (wait, shared);
    }
    catch (const std::system_error&)
    {
        return;
    }
#if JUCE_LINUX || JUCE_BSD
    pthread_setname_np (thread.native_handle(), name);
#else
    juce::ignoreUnused (name);
#endif
}

ReadableDescriptor::~ReadableDescriptor()
{
    {
        const std::lock_guard<std::recursive_mutex> hold (shared->callMutex);
        shared->readable = nullptr;
    }
    {
        const std::lock_guard<std::mutex> hold (shared->stateMutex);
        shared->ended = true;
    }
    shared->stateChanged.notify_all();

    if (thread.joinable())
    {
        [[maybe_unused]] const auto written = ::write (shared->stopPipe[1], "x", 1);
        thread.join();
    }
}

void ReadableDescriptor::wait (std::shared_ptr<Shared> s)
{
    for (;;)
    {
        pollfd fds[] { { s->fd, POLLIN, 0 }, { s->stopPipe[0], POLLIN, 0 } };
        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR) // a signal handled on this thread
                continue;
            return;
        }
        if (fds[1].revents != 0 || (fds[0].revents & POLLNVAL) != 0)
            return;
        if (fds[0].revents == 0)
            continue;

        {
            const std::lock_guard<std::mutex> hold (s->stateMutex);
            if (s->ended)
                return;
            s->handled = false;
        }

        const bool posted = juce::MessageManager::callAsync ([s]
        {
            {
                const std::lock_guard<std::recursive_mutex> hold (s->callMutex);
                // A copy: the call may end the owner, which empties the original.
                if (auto call = s->readable)
                    call();
            }
            {
                const std::lock_guard<std::mutex> hold (s->stateMutex);
                s->handled = true;
            }
            s->stateChanged.notify_all();
        });
        if (! posted)
            return;

        // Until it has been read, the descriptor stays readable: wait for that.
        std::unique_lock<std::mutex> lock (s->stateMutex);
        s->stateChanged.wait (lock, [&s] { return s->handled || s->ended; });
        if (s->ended)
            return;
    }
}

} // namespace sorvane
