/*
 * Runs a stored call once, on a later pass of the message loop. On Linux and BSD, a nonblocking
 * pipe registered with the event loop does the waking: request writes a byte, and the loop then
 * calls run. Elsewhere, or when the pipe cannot be opened or written, the call is posted as a
 * message. The pending flag merges repeated requests into one call and lets cancel drop it.
 */
#include "ui/controls/NextLoopPass.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace sorvane
{

void NextLoopPass::runAsMessage()
{
    // The message holds only a weak_ptr to self, so once the pass is destroyed, lock fails and run
    // is not reached.
    juce::MessageManager::callAsync ([owner = std::weak_ptr<NextLoopPass*> (self)]
                                     {
                                         if (const auto pass = owner.lock())
                                             (*pass)->run();
                                     });
}

#if JUCE_LINUX || JUCE_BSD

NextLoopPass::NextLoopPass (std::function<void()> callIn) : call (std::move (callIn))
{
    if (::pipe2 (wake.data(), O_NONBLOCK | O_CLOEXEC) != 0)
    {
        wake = { -1, -1 };
        return;
    }
    // The callback captures this; the destructor unregisters it before closing both ends of the
    // pipe.
    juce::LinuxEventLoop::registerFdCallback (wake[0], [this] (int) { run(); });
}

NextLoopPass::~NextLoopPass()
{
    if (wake[0] < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (wake[0]);
    ::close (wake[0]);
    ::close (wake[1]);
}

void NextLoopPass::request()
{
    if (pending)
        return;
    pending = true;

    // Without a descriptor (none left to open), as a message: still made, only sooner.
    if (wake[1] < 0 || ::write (wake[1], "x", 1) != 1)
        runAsMessage();
}

void NextLoopPass::run()
{
    if (wake[0] >= 0)
    {
        char drained[16];
        // Reads until the nonblocking pipe is empty, so no leftover byte keeps the descriptor
        // readable and wakes the loop again.
        while (::read (wake[0], drained, sizeof (drained)) > 0)
        {
        }
    }
    // A cancel between the request and the wake leaves pending false, so the wake runs nothing.
    if (! pending)
        return;
    // Cleared before the call, so the call itself may request another pass.
    pending = false;
    call();
}

#else

NextLoopPass::NextLoopPass (std::function<void()> callIn) : call (std::move (callIn)) {}
NextLoopPass::~NextLoopPass() = default;

void NextLoopPass::request()
{
    if (pending)
        return;
    pending = true;
    runAsMessage();
}

void NextLoopPass::run()
{
    if (! pending)
        return;
    pending = false;
    call();
}

#endif

} // namespace sorvane
