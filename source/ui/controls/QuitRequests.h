#pragma once

// The program's quit requests from outside the window: SIGINT (Ctrl+C in a
// terminal), SIGTERM and SIGHUP (a logout, a service manager, a closed
// terminal). Left to their defaults they end the process at once, or JUCE
// quits without asking; the program routes them to the question it asks
// before quitting with unsaved library work.

#include <functional>
#include <memory>

namespace sorvane
{

/** While it exists, SIGINT, SIGTERM and SIGHUP call `onRequest` on the
    message thread (through a pipe a waiting thread watches; a signal
    handler can do nothing else safely). One at a time: a process has one
    set of handlers. Restores the handlers it found when it goes. Message
    thread. */
class QuitRequests
{
public:
    explicit QuitRequests (std::function<void()> onRequest);
    ~QuitRequests();

    /** Whether the handlers are installed (not on Windows, not twice). */
    bool isListening() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    QuitRequests (const QuitRequests&) = delete;
    QuitRequests& operator= (const QuitRequests&) = delete;
};

} // namespace sorvane
