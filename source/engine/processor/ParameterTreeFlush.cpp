#include "engine/processor/ParameterTreeFlush.h"

namespace sorvane
{

namespace
{
// JUCE keeps the parameter state's timer a private base. A C-style cast is
// the one conversion allowed to name an inaccessible base, and it is as well
// defined as a static_cast to an accessible one.
juce::Timer& jucesTreeTimer (juce::AudioProcessorValueTreeState& parameters)
{
    return (juce::Timer&) parameters;
}
} // namespace

ParameterTreeFlush::ParameterTreeFlush (juce::AudioProcessorValueTreeState& p, std::function<bool()> runs)
    : parameters (p), pollRuns (std::move (runs))
{
    // The state's constructor wrote every value already.
    jucesTreeTimer (parameters).stopTimer();

    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            listenedTo.add (ranged->paramID);
    for (const auto& id : listenedTo)
        parameters.addParameterListener (id, this);
}

ParameterTreeFlush::~ParameterTreeFlush()
{
    for (const auto& id : listenedTo)
        parameters.removeParameterListener (id, this);
    cancelPendingUpdate();
    stopTimer();
}

void ParameterTreeFlush::parameterChanged (const juce::String&, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        writeSoon();
        return;
    }
    changedElsewhere = true;
    if (! pollRuns())
        triggerAsyncUpdate();
}

void ParameterTreeFlush::poll()
{
    if (changedElsewhere.exchange (false))
        writeSoon();
}

void ParameterTreeFlush::pollStopped()
{
    if (changedElsewhere.load())
        triggerAsyncUpdate();
}

void ParameterTreeFlush::handleAsyncUpdate()
{
    poll();
}

void ParameterTreeFlush::writeSoon()
{
    // Twice: JUCE tells its listeners of a change a moment before it marks
    // the value to be written, and a change from another thread may be
    // found in that moment.
    writesDue = 2;
    if (! isTimerRunning())
        startTimer (kDelayMilliseconds);
}

void ParameterTreeFlush::timerCallback()
{
    // Copying the state writes every value marked as changed first.
    parameters.copyState();
    if (--writesDue <= 0)
        stopTimer();
}

bool ParameterTreeFlush::isWaiting() const
{
    return isTimerRunning() || isUpdatePending() || changedElsewhere.load()
        || jucesTreeTimer (parameters).isTimerRunning();
}

} // namespace sorvane
