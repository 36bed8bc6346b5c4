#include "ui/controls/NextLoopPass.h"

#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace sorvane
{

TEST (NextLoopPassTest, ACallAskedForRunsOnceAtALaterPassAndNeverWhenCancelledOrGone)
{
    int calls = 0;
    auto pass = std::make_unique<NextLoopPass> ([&calls] { ++calls; });

    // Asked for twice before the loop ran: one call, not made in request().
    pass->request();
    pass->request();
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (pass->isPending());
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return calls > 0; }));
    EXPECT_FALSE (pass->isPending());
    ASSERT_TRUE (test::runPostedCalls());
    EXPECT_EQ (calls, 1);

    // Asked for again from its own call: made at the next pass, not within.
    pass = std::make_unique<NextLoopPass> ([&calls, &pass]
    {
        if (++calls < 4)
            pass->request();
    });
    calls = 0;
    pass->request();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return calls == 4; }));

    // Cancelled, or gone, before the loop ran: no call.
    calls = 0;
    pass = std::make_unique<NextLoopPass> ([&calls] { ++calls; });
    pass->request();
    pass->cancel();
    EXPECT_FALSE (pass->isPending());
    pass->request();
    pass.reset();
    ASSERT_TRUE (test::runPostedCalls());
    for (int i = 0; i < 10; ++i)
        juce::dispatchNextMessageOnSystemQueue (true);
    EXPECT_EQ (calls, 0);
}

} // namespace sorvane
