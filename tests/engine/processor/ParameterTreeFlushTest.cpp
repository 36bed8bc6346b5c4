// The parameters' values reach their state tree after a change from any
// thread, and no timer runs for them at rest.

#include "engine/processor/ParameterTreeFlush.h"
#include "engine/support/PlainProcessor.h"
#include "engine/support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace sorvane
{
namespace
{
using test::dispatchMessagesUntil;
using test::makeProcessor;
using test::ScopedPreferences;

/** The smallest processor with a parameter state: one parameter, no flush
    of its own, so only the flush under test writes the tree. */
struct OneParameterProcessor : test::PlainProcessor
{
    // The parameter state gets a null undo manager, so changing "level" records no undo step.
    OneParameterProcessor() : parameters (*this, nullptr, "Params", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        // The range runs from 0 to 100 in steps of 1 with a default of 10. The values the test
        // writes (42 and 7) lie on that grid, so they come back from the tree exactly.
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                            juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 10.0f));
        return l;
    }

    void set (float value)
    {
        auto* p = parameters.getParameter ("level");
        // setValueNotifyingHost takes a normalised value, so 42 is sent as convertTo0to1 (42),
        // which is 0.42 on this 0 to 100 range.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Reads the value property of the tree child whose id is "level". The fallback of -1 matches
    // none of 10, 42 or 7, so a missing node fails every check instead of passing by chance.
    float inTree() const { return (float) parameters.state.getChildWithProperty ("id", "level").getProperty ("value", -1.0f); }

    const juce::String getName() const override { return "one"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorValueTreeState parameters;
};

// Reports whether the state object's Timer base is running. The tests expect it stopped at rest
// and after each flush.
bool jucesTreeTimerRuns (juce::AudioProcessorValueTreeState& parameters)
{
    return ((juce::Timer&) parameters).isTimerRunning();
}

TEST (ParameterTreeFlush, aChangeFromAnyThreadReachesTheTreeAndThenNoTimerRuns)
{
    enum class Road
    {
        messageThread,
        otherThread,
        otherThreadWhilePolled,      // the poll finds it
        otherThreadUntilPollStopped, // the poll stops before it looked
    };
    struct Case
    {
        const char* label;
        Road road;
    };
    const Case cases[] = {
        { "from the message thread", Road::messageThread },
        { "from another thread, no poll running", Road::otherThread },
        { "from the audio thread, found by the poll", Road::otherThreadWhilePolled },
        { "from the audio thread, the poll stopped before it looked", Road::otherThreadUntilPollStopped },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        OneParameterProcessor processor;
        // Only the two polled roads start with a poll running. The flush reads this flag through
        // the lambda below each time it asks whether a poll runs.
        std::atomic<bool> pollRuns { c.road == Road::otherThreadWhilePolled || c.road == Road::otherThreadUntilPollStopped };
        ParameterTreeFlush flush (processor.parameters, [&pollRuns] { return pollRuns.load(); });

        // At rest nothing waits, JUCE's own timer included.
        EXPECT_FALSE (flush.isWaiting());
        EXPECT_FALSE (jucesTreeTimerRuns (processor.parameters));
        EXPECT_EQ (processor.inTree(), 10.0f);

        // Except on the message-thread road, the change is made on a new thread. That thread is
        // joined, so the change has finished before any check runs.
        if (c.road == Road::messageThread)
            processor.set (42.0f);
        else
            std::thread ([&processor] { processor.set (42.0f); }).join();

        // Up to 1000 pending messages are dispatched, stopping early once the queue is empty. The
        // tree must still hold 10 and the flush must still be waiting. Only the explicit poll()
        // call then writes the value.
        if (c.road == Road::otherThreadWhilePolled)
        {
            // Nothing posted a message: only the poll can find it.
            for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
                ;
            EXPECT_EQ (processor.inTree(), 10.0f);
            EXPECT_TRUE (flush.isWaiting());
            flush.poll();
        }
        else if (c.road == Road::otherThreadUntilPollStopped)
        {
            // The flag is cleared before pollStopped is called, so the callback already reports no
            // poll running when the flush is told the poll has stopped.
            pollRuns = false;
            flush.pollStopped();
        }

        // Every road ends with the value in the tree and the flush no longer waiting, whichever of
        // message, poll or pollStopped delivered it.
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return processor.inTree() == 42.0f; }));
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! flush.isWaiting(); }));
        // The flush has done its work, and JUCE's own timer was still never started.
        EXPECT_FALSE (jucesTreeTimerRuns (processor.parameters));

        // And the next change is written too.
        processor.set (7.0f);
        // A second change must reach the tree too, so the flush can be armed again after its first
        // write.
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return processor.inTree() == 7.0f; }));
    }
}

TEST (ParameterTreeFlush, theProcessorWritesAHostsChangeFromTheAudioThreadIntoItsTree)
{
    ScopedPreferences none;
    // Both deliverables run the same checks.
    for (const auto product : { Deliverable::program, Deliverable::plugin })
    {
        SCOPED_TRACE (product == Deliverable::program ? "program" : "plug-in");
        auto p = makeProcessor (product);
        EXPECT_FALSE (jucesTreeTimerRuns (p->parameters));
        const auto tempoInTree = [&p] { return (float) p->parameters.state.getChildWithProperty ("id", "tempo").getProperty ("value"); };

        p->prepareToPlay (48000.0, 256);
        // The change is made on another thread after prepareToPlay, as a host would make it while
        // audio runs.
        std::thread ([&p] { test::setParameter (*p, "tempo", 141.0f); }).join();
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return tempoInTree() == 141.0f; }));

        // Audio stopped right after a change: still written.
        std::thread ([&p] { test::setParameter (*p, "tempo", 77.0f); }).join();
        // releaseResources follows the change at once, before any message is dispatched. The value
        // must still reach the tree after audio stops.
        p->releaseResources();
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return tempoInTree() == 77.0f; }));
        EXPECT_FALSE (jucesTreeTimerRuns (p->parameters));
    }
}

} // namespace
} // namespace sorvane
