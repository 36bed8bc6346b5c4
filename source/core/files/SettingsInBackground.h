#pragma once

#include "core/files/FileWriterThread.h"

#include <juce_data_structures/juce_data_structures.h>

namespace sorvane
{

/** Keeps a settings file on disk from a thread of its own: after each change
    of its values the text is taken on the message thread (a few
    milliseconds) and written, and synced, by a FileWriterThread. The file
    must not save itself (millisecondsBeforeSaving below zero): JUCE's own
    save syncs on the message thread.

    Destroyed before the file, it writes what is still unwritten and waits
    for the disk. Message thread only. */
class SettingsInBackground : private juce::ChangeListener
{
public:
    explicit SettingsInBackground (juce::PropertiesFile& file);
    ~SettingsInBackground() override;

    /** Hands the values as they are now to the writer, if they changed since
        they were last handed over. */
    void writeNow();
    /** writeNow(), then waits until the file holds them. */
    void finishWrites();

    /** The file's text, as JUCE's own XML save writes it. */
    static juce::MemoryBlock textOf (juce::PropertiesFile& file);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::PropertiesFile& file;
    FileWriterThread writer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsInBackground)
};

} // namespace sorvane
