// X11: Xlib's queue of JUCE's own connection to the display. Compiled alone:
// it needs the X headers, whose macros no other file should see.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/look/QueuedDisplayEvents.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace sorvane
{

QueuedDisplayEvents::QueuedDisplayEvents (juce::Component& component)
    : attachment (&component, [this]
                  {
                      // Handed over from a message of its own: an event may close
                      // the window whose vertical blank is being told of.
                      if (deliveryDue || ! waiting())
                          return;
                      deliveryDue = true;
                      juce::MessageManager::callAsync ([self = this, alive = std::weak_ptr<bool> (token)]
                                                       {
                                                           if (alive.expired())
                                                               return;
                                                           self->deliveryDue = false;
                                                           deliver();
                                                       });
                  })
{
}

#if JUCE_LINUX || JUCE_BSD

bool QueuedDisplayEvents::waiting()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // Only what Xlib already holds: nothing is read from the connection.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}

void QueuedDisplayEvents::deliver()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    // JUCE's reader takes every event Xlib holds, as when the connection has bytes.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

#else

bool QueuedDisplayEvents::waiting() { return false; }
void QueuedDisplayEvents::deliver() {}

#endif

} // namespace sorvane
