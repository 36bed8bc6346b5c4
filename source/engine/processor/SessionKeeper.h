#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace sorvane
{

/** Keeps the program's session (the processor's state: document, parameters,
    melody and layout) on disk while the program runs, so that a program that
    is killed or crashes loses at most the last moments of work.

    A document change or a parameter change starts a short wait; when it ends
    the state is taken and handed to the writer only when it differs from
    what was last written. Changes during the wait share its one write, and
    change messages that leave the state as it was (held notes, the playing
    chord) cost no write at all. Message thread only: the audio thread never
    reaches it. */
class SessionKeeper : private juce::ChangeListener,
                      private juce::ValueTree::Listener,
                      private juce::Timer
{
public:
    /** Stores the state where the next start reads it; false when it could
        not, and the next change tries again. */
    using Writer = std::function<bool (const juce::MemoryBlock& state)>;

    /** The wait after a change: short enough that little is lost, long enough
        that a burst of edits is written once. */
    static constexpr int kDelayMs = 1000;

    /** Takes the processor's whole state, as the host would store it. */
    using StateTaker = std::function<void (juce::MemoryBlock& state)>;

    /** Watches the document's change messages and the parameter tree, and
        counts the state as it is now as written. The tree is the
        processor's own variable: restoring a state assigns it a new tree,
        and a listener on that variable follows. */
    SessionKeeper (juce::ChangeBroadcaster& document, juce::ValueTree& parameters, StateTaker takeState,
                   Writer writer, int delayMs = kDelayMs);
    ~SessionKeeper() override;

    /** Something the document's change messages do not announce changed. */
    void sessionChanged();

    /** The program's writer: the state in the settings under the key the
        standalone wrapper restores from at start-up ("filterState", base 64).
        The file is written by whoever keeps it: the program's
        SettingsInBackground, from a thread of its own (beside it and renamed
        over it, so a kill never leaves half a file). */
    static bool storeInSettings (juce::PropertySet& settings, const juce::MemoryBlock& state);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override;

    juce::ChangeBroadcaster& document;
    juce::ValueTree& parameters;
    StateTaker takeState;
    Writer writer;
    const int delayMs;
    juce::MemoryBlock lastWritten;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionKeeper)
};

} // namespace sorvane
