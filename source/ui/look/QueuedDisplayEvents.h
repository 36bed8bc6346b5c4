#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sorvane
{

/** The display's events that wait in Xlib's queue, handed to JUCE's window
    code. JUCE reads the display when its connection has bytes to read; a
    call of its own that reads the connection meanwhile (a repaint looking
    for its finished image) takes every event that came with it into Xlib's
    queue, where they wait until more bytes arrive. A click made while the
    window was busy could wait there for ever. Message thread. */
class QueuedDisplayEvents
{
public:
    /** Looks for waiting events at each vertical blank of `component`'s
        window, before its repaint. */
    explicit QueuedDisplayEvents (juce::Component& component);

    /** Whether events wait in Xlib's queue; false where there is no X display. */
    static bool waiting();
    /** Hands the waiting events to JUCE's reader of the display. */
    static void deliver();

private:

    bool deliveryDue = false;                                     // a message to deliver them is on its way
    std::shared_ptr<bool> token = std::make_shared<bool> (true); // that message's sign that this is still there
    juce::VBlankAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QueuedDisplayEvents)
};

} // namespace sorvane
