/*
 * On Linux and BSD, turns SIGINT, SIGTERM and SIGHUP into one call of onRequest on the message
 * thread. The handler writes one byte into a pipe whose writing end it reads from wakeFd. A
 * ReadableDescriptor watching the reading end drains the pipe and calls onRequest. The constructor
 * installs handlers only while wakeFd is -1, so a second instance stays inert and isListening
 * reports false; the destructor restores the saved handlers before it clears wakeFd and closes the
 * pipe.
 */
#include "ui/controls/QuitRequests.h"

#include "core/files/ReadableDescriptor.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
 #include <atomic>
 #include <cerrno>
 #include <iterator>
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace sorvane
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
    constexpr int kSignals[] = { SIGINT, SIGTERM, SIGHUP };

    /** The pipe's writing end for the handler; -1 while no one listens. */
    std::atomic<int> wakeFd { -1 };

    void onQuitSignal (int)
    {
        // Only async-signal-safe calls here: one byte into the pipe.
        const auto savedErrno = errno;
        // A negative value means no instance is listening, so a signal that arrives then writes
        // nothing and is lost.
        if (const int fd = wakeFd.load(); fd >= 0)
            [[maybe_unused]] const auto written = ::write (fd, "q", 1);
        // Restoring errno keeps the interrupted code from seeing a value changed by the write.
        errno = savedErrno;
    }
} // namespace

struct QuitRequests::Impl
{
    int pipeFds[2] { -1, -1 };
    struct sigaction previous[std::size (kSignals)] {};
    std::function<void()> onRequest;
    std::unique_ptr<ReadableDescriptor> waiter;
};

QuitRequests::QuitRequests (std::function<void()> onRequest)
{
    if (wakeFd.load() >= 0)
        return; // another one listens

    auto made = std::make_unique<Impl>();
    made->onRequest = std::move (onRequest);
    // Non-blocking, so a full pipe makes the handler's write fail instead of blocking inside a
    // signal. If the pipe cannot be made, impl stays null and nothing is installed.
    if (::pipe2 (made->pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    impl = std::move (made);
    const int readFd = impl->pipeFds[0];
    impl->waiter = std::make_unique<ReadableDescriptor> (readFd, "quit signals", [this, readFd]
    {
        // Several signals before the message thread came round are one request.
        char drained[64];
        while (::read (readFd, drained, sizeof (drained)) > 0)
        {
        }
        if (impl != nullptr && impl->onRequest)
            impl->onRequest();
    });

    // Published only once the waiter watches the reading end, so a byte the handler writes from
    // here on has a reader.
    wakeFd.store (impl->pipeFds[1]);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size (kSignals); ++i)
        sigaction (kSignals[i], &action, &impl->previous[i]);
}

QuitRequests::~QuitRequests()
{
    if (impl == nullptr)
        return;

    for (size_t i = 0; i < std::size (kSignals); ++i)
        sigaction (kSignals[i], &impl->previous[i], nullptr);
    // The old handlers go back first, so onQuitSignal is not newly entered while the pipe is being
    // closed.
    wakeFd.store (-1);

    impl->waiter.reset();
    ::close (impl->pipeFds[0]);
    ::close (impl->pipeFds[1]);
}

bool QuitRequests::isListening() const noexcept { return impl != nullptr; }
#else
struct QuitRequests::Impl
{
};

QuitRequests::QuitRequests (std::function<void()>) {}
QuitRequests::~QuitRequests() = default;
bool QuitRequests::isListening() const noexcept { return false; }
#endif

} // namespace sorvane
