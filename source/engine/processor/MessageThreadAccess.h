#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace sorvane
{

/** Holds JUCE's message-manager lock while it is acquired, when used off the
    message thread (plug-in hosts create, destroy and save instances on their
    own threads); does nothing on the message thread. Acquired from
    construction until release(). */
class MessageThreadAccess
{
public:
    MessageThreadAccess() { acquire(); }

    void acquire()
    {
        if (lock != nullptr)
            return;

        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            if (! mm->isThisTheMessageThread())
                lock = std::make_unique<juce::MessageManagerLock>();
    }

    void release() { lock.reset(); }

private:
    std::unique_ptr<juce::MessageManagerLock> lock;
};

} // namespace sorvane
