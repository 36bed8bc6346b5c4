#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <memory>

namespace sorvane
{

/** A call made at the next pass of the message loop, after the display's
    events and messages that are waiting by then: for long work done in
    slices that the window must answer between. JUCE runs every message
    queued before it looks at the display again, timers included (its timer
    thread counts a long callback's time against every timer, so a timer
    restarted in one is due at once); a slice asked for by a message or a
    timer while another runs would keep the window's input waiting behind
    the whole work. On Linux the call is woken through a descriptor of its
    own, which the message loop polls beside the display's. Asked for again
    before it ran, it runs once; never once its owner is gone. Message
    thread only. */
class NextLoopPass
{
public:
    explicit NextLoopPass (std::function<void()> call);
    ~NextLoopPass();

    /** The call is made at the next pass of the loop. */
    void request();
    /** A call asked for and not yet made is not made. */
    void cancel() noexcept { pending = false; }
    bool isPending() const noexcept { return pending; }

private:
    void run();
    /** Asks for the call by a message, where no descriptor wakes the loop. */
    void runAsMessage();

    std::function<void()> call;
    bool pending = false;
    std::array<int, 2> wake { -1, -1 }; // read end, write end; unused where there is no such loop
    std::shared_ptr<NextLoopPass*> self = std::make_shared<NextLoopPass*> (this); // what a message finds gone with it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NextLoopPass)
};

} // namespace sorvane
