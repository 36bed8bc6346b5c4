#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace sorvane
{

/** Writes the parameters' values into their state tree (which the session
    keeper listens to) shortly after a parameter changes, and at no other
    time. JUCE's parameter state writes them from a timer of its own that
    looks twice a second for as long as the processor lives, whether anything
    changed or not: on an idle program it was the one timer running beyond
    what any JUCE window runs. That timer is stopped here for good. A saved
    state needs neither: JUCE writes the values before copying the tree.

    A change made on the message thread is written after kDelayMilliseconds.
    One made on another thread cannot start a timer there (the audio thread
    must not lock or post): while the owner's message-thread poll runs
    (`pollRuns`), it finds the change through poll(); otherwise nothing of
    the audio thread runs and the change posts a message. */
class ParameterTreeFlush : private juce::AudioProcessorValueTreeState::Listener,
                           private juce::Timer,
                           private juce::AsyncUpdater
{
public:
    /** As soon as JUCE's own timer would write a change. */
    static constexpr int kDelayMilliseconds = 20;

    /** Listens to every parameter of `parameters`. `pollRuns`, any thread:
        whether a message-thread poll calls poll() from now on. */
    ParameterTreeFlush (juce::AudioProcessorValueTreeState& parameters, std::function<bool()> pollRuns);
    ~ParameterTreeFlush() override;

    /** Message thread: a change made on another thread since the last poll
        is written soon. */
    void poll();

    /** Any thread but the audio thread, once the poll no longer runs: a
        change it has not found yet is still written. */
    void pollStopped();

    /** Message thread: whether a write is still due, by this or by JUCE's
        timer (which never runs again). */
    bool isWaiting() const;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void writeSoon();

    juce::AudioProcessorValueTreeState& parameters;
    const std::function<bool()> pollRuns;
    juce::StringArray listenedTo;
    std::atomic<bool> changedElsewhere { false };
    int writesDue = 0; // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTreeFlush)
};

} // namespace sorvane
