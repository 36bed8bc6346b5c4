#include "engine/processor/Preferences.h"

#include "core/document/LibraryFile.h"
#include "core/document/TextRepair.h"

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

namespace
{
/** Bytes that are not UTF-8 (a value an editor saved as Latin-1, a damaged
    disk) are read as Windows-1252 and written back as UTF-8 before JUCE's
    XML parser sees them: it can loop for ever on them, and its strings
    assume UTF-8. Nothing is lost: every byte keeps its meaning. */
void repairText (const juce::File& file)
{
    constexpr juce::int64 kMaxRepairedBytes = 64 * 1024 * 1024; // beyond any settings file

    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || file.getSize() > kMaxRepairedBytes || ! file.loadFileAsData (bytes))
        return;

    bool repaired = false;
    const auto text = TextRepair::decode (bytes.getData(), bytes.getSize(), &repaired);
    if (repaired)
        LibraryFile::writeAtomically (file, text);
}
} // namespace

juce::File GlobalPreferences::keepUnreadableFile()
{
    repairText (location());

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

juce::File GlobalPreferences::location() { return sorvanePrefsOptions().getDefaultFile(); }

namespace
{
struct NotWritable
{
    juce::File toldOf; // each place is told of once per process, however many instances start
    bool pending = false;
};

NotWritable& notWritable()
{
    static NotWritable n;
    return n;
}
} // namespace

bool GlobalPreferences::checkWritable()
{
    const auto file = location();
    const bool writable = ! file.isDirectory()
                       && file.getParentDirectory().createDirectory().wasOk()
                       && LibraryFile::canCreateFileIn (file.getParentDirectory());

    const juce::ScopedLock sl (providerLock);
    auto& n = notWritable();
    if (writable)
        n.toldOf = juce::File(); // mended: told again should it fail again
    else if (n.toldOf != file)
    {
        n.toldOf = file;
        n.pending = true;
    }
    return writable;
}

bool GlobalPreferences::takeNotWritable()
{
    const juce::ScopedLock sl (providerLock);
    return std::exchange (notWritable().pending, false);
}

} // namespace sorvane
