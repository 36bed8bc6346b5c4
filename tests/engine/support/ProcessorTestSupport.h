#pragma once

#include "engine/processor/PluginProcessor.h"
#include "engine/processor/Preferences.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <map>

namespace juce
{
// JUCE's own step of its dispatch loop (Linux).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace sorvane::test
{

/** Writes the given keys into a fresh global preferences file; removes it on
    destruction so every test starts without one. */
class ScopedPreferences
{
public:
    explicit ScopedPreferences (const std::map<juce::String, juce::var>& values = {})
    {
        clear();
        if (values.empty())
            return;
        juce::PropertiesFile file (sorvanePrefsOptions());
        for (const auto& [key, value] : values)
            file.setValue (key, value);
        file.save();
    }

    ~ScopedPreferences() { clear(); }

    static juce::File location() { return juce::PropertiesFile (sorvanePrefsOptions()).getFile(); }

    static void clear() { location().deleteFile(); }
};

/** Builds a processor for one wrapper type, as the wrapper would, and waits
    for its library, read in the background, so that the tests find it in
    place (and its landing changes nothing under them). */
inline std::unique_ptr<SorvaneAudioProcessor> makeProcessor (Deliverable d,
                                                             juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto p = std::make_unique<SorvaneAudioProcessor> (d);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p->state.waitForLibrary();
    // A test may build it on a host thread of its own, as some hosts do.
    const juce::MessageManagerLock lock;
    p->state.dispatchPendingMessages();
    return p;
}

/** Sets a parameter in its own units, as a host or the interface would. */
inline void setParameter (SorvaneAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    // A thrown error fails a test and stops a benchmark, which both include this.
    if (param == nullptr)
        throw std::invalid_argument (std::string ("no parameter ") + id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Delivers the document's pending change message to its listeners now. */
inline void deliverChangeMessages (SorvaneAudioProcessor& p)
{
    p.state.dispatchPendingMessages();
}

/** Runs the message loop (posted calls, async updates, timers) until `done`;
    only a hang reaches the limit. Returns `done()`. */
inline bool dispatchMessagesUntil (const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return done();
}

} // namespace sorvane::test
