#include "engine/processor/Preferences.h"

#include "core/document/LibraryFile.h"

namespace sorvane
{
namespace
{
juce::CriticalSection providerLock;

GlobalPreferences::StoreProvider& provider()
{
    static GlobalPreferences::StoreProvider p;
    return p;
}

juce::PropertySet* sharedStore()
{
    const juce::ScopedLock sl (providerLock);
    return provider() ? provider()() : nullptr;
}
} // namespace

juce::PropertiesFile::Options sorvanePrefsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Sorvane";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // The standalone wrapper keeps its settings here; sharing its file keeps
    // one preferences file for both products.
    options.folderName = "~/.config";
   #endif
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

void GlobalPreferences::setSharedStoreProvider (StoreProvider p)
{
    const juce::ScopedLock sl (providerLock);
    provider() = std::move (p);
}

void GlobalPreferences::read (const std::function<void (const juce::PropertySet&)>& reader)
{
    if (auto* store = sharedStore())
    {
        reader (*store);
        return;
    }

    juce::PropertiesFile file (sorvanePrefsOptions());
    reader (file);
}

void GlobalPreferences::write (const juce::String& key, const juce::var& value)
{
    update ([&] (juce::PropertySet& prefs) { prefs.setValue (key, value); });
}

void GlobalPreferences::update (const std::function<void (juce::PropertySet&)>& writer)
{
    if (auto* store = sharedStore())
    {
        writer (*store);
        return;
    }

    juce::PropertiesFile file (sorvanePrefsOptions());
    // An unreadable file is kept before this write replaces it; a readable
    // one is not read a second time for the check.
    if (! file.isValidFile() && file.getFile().existsAsFile())
        keepUnreadableFile();
    writer (file);
    file.save();
}

namespace
{
juce::File& keptUnreadableFile()
{
    static juce::File kept;
    return kept;
}

} // namespace

juce::File GlobalPreferences::keepUnreadableFile()
{
    auto options = sorvanePrefsOptions();
    options.doNotSave = true;
    const juce::PropertiesFile probe (options);
    const auto file = probe.getFile();

    if (probe.isValidFile() || ! file.existsAsFile())
        return {};

    const juce::ScopedLock sl (providerLock);
    const auto backup = LibraryFile::backUp (file);
    if (backup == juce::File())
        return {};

    // An empty file in its place: the next reader finds it readable, so the
    // old one is kept once, not again at every start.
    juce::PropertiesFile fresh (sorvanePrefsOptions());
    fresh.save();

    keptUnreadableFile() = backup;
    return backup;
}

juce::File GlobalPreferences::takeKeptUnreadableFile()
{
    const juce::ScopedLock sl (providerLock);
    return std::exchange (keptUnreadableFile(), juce::File());
}

} // namespace sorvane
