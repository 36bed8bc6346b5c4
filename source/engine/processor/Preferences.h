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
    /** The preferences file. */
    static juce::File location();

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

    /** Repairs bytes of the file that are not UTF-8 (read as Windows-1252).
        When the file is there but cannot be read, keeps it as a backup beside
        it ("Sorvane.settings.bak", else ".bak2", ...), as the library keeps
        an unreadable library, and puts an empty preferences file in its
        place, so nothing later writes over it unkept. Returns the backup; a
        null file when the file was readable or missing, or when no backup
        could be made (the file is then left as it is). Call before anything
        writes the file. */
    static juce::File keepUnreadableFile();

    /** The backup keepUnreadableFile last made in this process, handed out
        once: the window that tells the user takes it. */
    static juce::File takeKeptUnreadableFile();

    /** Whether the file can be saved: false when a folder stands in its
        place or its folder takes no new file (a save writes a file beside it
        and renames it over the old one). When it cannot, notes that the user
        should hear of it, once per place in this process. */
    static bool checkWritable();

    /** Whether a check found the file cannot be saved since the last call:
        the window that tells the user takes it. */
    static bool takeNotWritable();
};

} // namespace sorvane
