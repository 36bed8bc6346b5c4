#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace sorvane
{

/** Holds JUCE's message-manager lock for its lifetime when constructed off
    the message thread (plug-in hosts create, destroy and save instances on
    their own threads); does nothing on the message thread. */
class MessageThreadAccess
{
public:
    MessageThreadAccess()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            if (! mm->isThisTheMessageThread())
                lock = std::make_unique<juce::MessageManagerLock>();
    }

private:
    std::unique_ptr<juce::MessageManagerLock> lock;
};

} // namespace sorvane
