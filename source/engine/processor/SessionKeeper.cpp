#include "engine/processor/SessionKeeper.h"

namespace sorvane
{

SessionKeeper::SessionKeeper (juce::ChangeBroadcaster& doc, juce::ValueTree& params, StateTaker taker, Writer w, int delay)
    : document (doc), parameters (params), takeState (std::move (taker)), writer (std::move (w)), delayMs (delay)
{
    takeState (lastWritten);
    document.addChangeListener (this);
    // The parameter tree takes new values on the message thread, whichever
    // thread set the parameter.
    parameters.addListener (this);
}

SessionKeeper::~SessionKeeper()
{
    parameters.removeListener (this);
    document.removeChangeListener (this);
}

void SessionKeeper::sessionChanged()
{
    // Not restarted by later changes: a steady stream of them still gets
    // written once per wait.
    if (! isTimerRunning())
        startTimer (delayMs);
}

void SessionKeeper::changeListenerCallback (juce::ChangeBroadcaster*) { sessionChanged(); }

void SessionKeeper::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) { sessionChanged(); }

void SessionKeeper::timerCallback()
{
    stopTimer();

    juce::MemoryBlock now;
    takeState (now);
    if (now == lastWritten)
        return;

    // A failed write is tried again at the next change.
    if (writer != nullptr && writer (now))
        lastWritten = std::move (now);
}

bool SessionKeeper::storeInSettings (juce::PropertySet& settings, const juce::MemoryBlock& state)
{
    settings.setValue ("filterState", state.toBase64Encoding());
    return true;
}

} // namespace sorvane
