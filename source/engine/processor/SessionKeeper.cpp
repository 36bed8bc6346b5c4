#include "engine/processor/SessionKeeper.h"

#include "engine/processor/PluginProcessor.h"

namespace sorvane
{

SessionKeeper::SessionKeeper (SorvaneAudioProcessor& p, Writer w, int delay)
    : processor (p), writer (std::move (w)), delayMs (delay)
{
    processor.getStateInformation (lastWritten);
    processor.state.addChangeListener (this);
    // The parameter tree takes new values on the message thread, whichever
    // thread set the parameter.
    processor.parameters.state.addListener (this);
}

SessionKeeper::~SessionKeeper()
{
    processor.parameters.state.removeListener (this);
    processor.state.removeChangeListener (this);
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
    processor.getStateInformation (now);
    if (now == lastWritten)
        return;

    // A failed write is tried again at the next change.
    if (writer != nullptr && writer (now))
        lastWritten = std::move (now);
}

bool SessionKeeper::storeInSettings (juce::PropertySet& settings, const juce::MemoryBlock& state)
{
    settings.setValue ("filterState", state.toBase64Encoding());

    if (auto* file = dynamic_cast<juce::PropertiesFile*> (&settings))
        return file->save();

    return true;
}

} // namespace sorvane
