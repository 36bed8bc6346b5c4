// The program's quit requests from outside the window reach the message
// thread as one call each, instead of ending the process.

#include "ui/controls/QuitRequests.h"

#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace sorvane
{
namespace
{

TEST (QuitRequestsTest, EachQuitSignalBecomesOneCallOnTheMessageThread)
{
    const struct
    {
        const char* name;
        int number;
    } cases[] = { { "SIGINT", SIGINT }, { "SIGTERM", SIGTERM }, { "SIGHUP", SIGHUP } };

    int calls = 0;
    bool onMessageThread = true;
    QuitRequests requests ([&]
    {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    ASSERT_TRUE (requests.isListening());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        calls = 0;
        // From another thread, as a signal from outside may land on any of the process's threads.
        std::thread ([&c] { std::raise (c.number); }).join();
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return calls > 0; })) << "the process is still here, and heard it";
        EXPECT_TRUE (test::runPostedCalls());
        EXPECT_EQ (calls, 1);
    }
    EXPECT_TRUE (onMessageThread);

    // A second listener would take the first one's handlers: there is one.
    QuitRequests second ([] {});
    EXPECT_FALSE (second.isListening());
}

TEST (QuitRequestsTest, TheHandlersFoundBeforeComeBack)
{
    struct sigaction before {};
    sigaction (SIGTERM, nullptr, &before);
    {
        QuitRequests requests ([] {});
        struct sigaction during {};
        sigaction (SIGTERM, nullptr, &during);
        EXPECT_NE (during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    sigaction (SIGTERM, nullptr, &after);
    EXPECT_EQ (after.sa_handler, before.sa_handler);
}

} // namespace
} // namespace sorvane
