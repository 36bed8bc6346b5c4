/*
 * Tests JackServerWatch by feeding a fresh watch a timed series of looks and checking the Step
 * that each call to next returns. The first test passes whether JACK is the chosen kind of device,
 * whether it runs, and the time in seconds. The second test passes the running state of the MIDI
 * client and of the audio separately. Each case builds its own watch because a step depends on
 * every earlier look, so the looks go in rising time order.
 */
#include "engine/jack/JackServerWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvane
{
namespace
{
using Step = JackServerWatch::Step;

// One call to next: the time in seconds, the two flags passed in, and the Step that call must
// return.
struct ServerLook
{
    double seconds;
    bool jackChosen;
    bool running;
    Step expected;
};

struct Case
{
    const char* label;
    std::vector<ServerLook> looks;
};

TEST (JackServerWatch, tellsOnceThenTriesToJoinEverySecondUntilItRunsAndTellsThat)
{
    // In the second case the stop is told at 0.5 s. Rejoins then come at 1.5 s and 2.5 s, a second
    // apart, with none at 1.0 s or 2.0 s. Audio running at 3.0 s is told once. The last case jumps
    // from 0.5 s to 30 s and expects a single rejoin, not a backlog of missed ones.
    const Case cases[] = {
        { "running audio asks for nothing",
          { { 0.0, true, true, Step::none }, { 0.5, true, true, Step::none } } },
        { "a stop is told once, then a try each second until audio runs again, which is told once",
          { { 0.0, true, true, Step::none }, { 0.5, true, false, Step::tellStopped }, { 1.0, true, false, Step::none },
            { 1.5, true, false, Step::rejoin }, { 2.0, true, false, Step::none }, { 2.5, true, false, Step::rejoin },
            { 3.0, true, true, Step::tellBack }, { 3.2, true, true, Step::none }, { 3.5, true, false, Step::tellStopped } } },
        { "audio that never ran is not a stop",
          { { 0.0, true, false, Step::none }, { 5.0, true, false, Step::none } } },
        { "choosing another kind of device ends the watch",
          { { 0.0, true, true, Step::none }, { 0.5, true, false, Step::tellStopped }, { 1.0, false, false, Step::none },
            { 3.0, false, false, Step::none }, { 4.0, true, false, Step::none } } },
        { "audio that runs after the watch ended is no return",
          { { 0.0, true, true, Step::none }, { 0.5, true, false, Step::tellStopped }, { 1.0, false, false, Step::none },
            { 2.0, true, true, Step::none } } },
        { "a machine too busy to look for a while tries at once",
          { { 0.0, true, true, Step::none }, { 0.5, true, false, Step::tellStopped }, { 30.0, true, false, Step::rejoin } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        JackServerWatch watch;
        // Steps are compared as ints, and the time is streamed so that a failure names the look it
        // came from.
        for (const auto& look : c.looks)
            EXPECT_EQ ((int) watch.next (look.jackChosen, look.running, look.seconds), (int) look.expected)
                << "at " << look.seconds << " s";
    }
}

TEST (JackServerWatch, tellsAStopWhenTheAudioStopsNotWhenOnlyTheMidiClientDoes)
{
    struct Look
    {
        double seconds;
        bool running, audioRuns;
        Step expected;
    };
    struct AudioCase
    {
        const char* label;
        std::vector<Look> looks;
    };
    // Here the first flag after the time is the MIDI client's state and the second is the audio's.
    // Losing only the MIDI client brings a rejoin but no tellStopped, and its return at 2.0 s is
    // not told as tellBack.
    const AudioCase cases[] = {
        { "the MIDI client thrown out while the audio runs is joined again, unannounced",
          { { 0.0, true, true, Step::none }, { 0.5, false, true, Step::none }, { 1.5, false, true, Step::rejoin },
            { 2.0, true, true, Step::none } } },
        { "a stop the MIDI client learns of first is told when the audio stops too, and its end is told",
          { { 0.0, true, true, Step::none }, { 0.5, false, true, Step::none }, { 0.7, false, false, Step::tellStopped },
            { 1.0, false, false, Step::none }, { 1.6, false, false, Step::rejoin }, { 2.0, true, true, Step::tellBack } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        JackServerWatch watch;
        for (const auto& look : c.looks)
            EXPECT_EQ ((int) watch.next (true, look.running, look.audioRuns, look.seconds), (int) look.expected)
                << "at " << look.seconds << " s";
    }
}

} // namespace
} // namespace sorvane
