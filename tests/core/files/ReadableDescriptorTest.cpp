// A descriptor with something to read is told of on the message thread,
// again after each read, and never after the watch has ended, wherever it
// ends.

#include "core/files/ReadableDescriptor.h"

#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace sorvane
{
namespace
{
using test::runMessageLoopUntil;
using test::runPostedCalls;

/** A pipe whose reading end is watched; closed after the watch. */
struct Pipe
{
    Pipe() { EXPECT_EQ (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe()
    {
        ::close (fds[0]);
        ::close (fds[1]);
    }

    void write() { EXPECT_EQ (::write (fds[1], "x", 1), 1); }

    int drain()
    {
        char buffer[64];
        int got = 0;
        for (ssize_t n; (n = ::read (fds[0], buffer, sizeof (buffer))) > 0;)
            got += (int) n;
        return got;
    }

    int fds[2] { -1, -1 };
};

TEST (ReadableDescriptor, EachReadableMomentIsOneCallOnTheMessageThread)
{
    Pipe pipe;
    int calls = 0, bytes = 0;
    bool onMessageThread = true;
    ReadableDescriptor watch (pipe.fds[0], "test watch", [&]
    {
        ++calls;
        bytes += pipe.drain();
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    ASSERT_TRUE (watch.isWaiting());

    // The wait starts again after each read: the third write is told as the first was.
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE (round);
        std::thread ([&pipe] { pipe.write(); }).join();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return bytes == round; }));
    }
    EXPECT_TRUE (runPostedCalls());
    EXPECT_EQ (calls, 3);
    EXPECT_TRUE (onMessageThread);
}

TEST (ReadableDescriptor, NoCallAfterTheEndWhereverItComes)
{
    enum class End
    {
        withinItsCall,
        elsewhereWhileNothingIsReadable,
        elsewhereWithACallOnItsWay,
    };
    const struct
    {
        const char* label;
        End end;
        int calls; // before the end
    } cases[] = {
        { "within its call", End::withinItsCall, 1 },
        { "on another thread, nothing readable", End::elsewhereWhileNothingIsReadable, 0 },
        { "on another thread, with a call on its way", End::elsewhereWithACallOnItsWay, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Pipe pipe;
        int calls = 0;
        std::unique_ptr<ReadableDescriptor> watch;
        watch = std::make_unique<ReadableDescriptor> (pipe.fds[0], "test watch", [&]
        {
            ++calls;
            pipe.drain();
            if (c.end == End::withinItsCall)
                watch.reset();
        });

        switch (c.end)
        {
            case End::withinItsCall:
                pipe.write();
                ASSERT_TRUE (runMessageLoopUntil ([&] { return watch == nullptr; }));
                break;
            case End::elsewhereWhileNothingIsReadable:
                std::thread ([&watch] { watch.reset(); }).join();
                break;
            case End::elsewhereWithACallOnItsWay:
                pipe.write();
                juce::Thread::sleep (20); // time for the waiting thread to post, which it may or may not have used
                std::thread ([&watch] { watch.reset(); }).join();
                break;
        }

        // A call posted before the end arrives after it, and does nothing.
        pipe.write();
        EXPECT_TRUE (runPostedCalls());
        EXPECT_EQ (calls, c.calls);
    }
}

} // namespace
} // namespace sorvane
