#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace sorvane
{

/** The global preferences file shared by the program and the plug-in:
    ~/.config/Sorvane.settings on Linux, which is also the standalone
    wrapper's own settings file. */
juce::PropertiesFile::Options sorvanePrefsOptions();

/** Reads and writes the global preferences. The program's wrapper keeps the
    same file open and rewrites it whole from memory, so while it runs every
    write goes through its settings object (installed by the program's entry
    point); otherwise the file is opened, changed and saved at once. Reads
    go through the same settings object while it exists, else to the file. */
struct GlobalPreferences
{
    /** Returns the wrapper's settings store, or nullptr while there is none. */
    using StoreProvider = std::function<juce::PropertySet*()>;

    static void setSharedStoreProvider (StoreProvider provider);

    /** Runs `reader` on the preferences as they are now. */
    static void read (const std::function<void (const juce::PropertySet&)>& reader);

    /** Sets one value and makes sure it reaches the file. */
    static void write (const juce::String& key, const juce::var& value);

    /** Runs `writer` on the preferences and makes sure what it set reaches
        the file: several values in one open and save. */
    static void update (const std::function<void (juce::PropertySet&)>& writer);
};

} // namespace sorvane
