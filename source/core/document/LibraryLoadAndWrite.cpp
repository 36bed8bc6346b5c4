// The document's side of the library file: where it lives, the load at
// start-up, and the writes that merge this instance's changes into it.

#include "core/document/AppState.h"

#include "core/document/LibraryFile.h"

namespace sorvane
{

juce::File AppState::sharedFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Sorvane");

    // A folder that cannot be made shows as files that cannot be read or written.
    folder.createDirectory();
    return folder;
}

juce::File AppState::savedProgressionsFile()
{
    return sharedFolder().getChildFile ("saved_progressions.xml");
}

void AppState::loadLibraryAtStartUp()
{
    using namespace LibraryFile;

    savedProgressions.clear();
    savedFolders.clear();

    const auto file = savedProgressionsFile();
    const Lock lock (file);
    const auto onDisk = read (file);

    // No other instance writes while this one holds the lock: a temporary
    // file there now is what a write cut off by a crash left.
    if (lock.isHeld())
        removeLeftoverTemporaryFiles (file);

    // A file that cannot be used, or a damaged one, is replaced only once a copy of it is safe.
    libraryTroubleAtStartUp = {};
    if (lock.isHeld() && onDisk.mustBeKeptBeforeWriting())
        libraryTroubleAtStartUp.backup = backUp (file);
    const bool mayWrite = lock.isHeld() && (! onDisk.mustBeKeptBeforeWriting() || libraryTroubleAtStartUp.backup != juce::File());
    if (onDisk.damaged)
    {
        libraryTroubleAtStartUp.salvaged = true;
        libraryTroubleAtStartUp.entriesRecovered = (int) onDisk.library.entries.size();
        libraryTroubleAtStartUp.entriesUnreadable = onDisk.entriesUnreadable;
    }

    savedProgressions = onDisk.library.entries;
    savedFolders = onDisk.library.folders;
    for (auto& entry : savedProgressions)
        entry.folder = ensureFolderIn (savedFolders, entry.folder);

    libraryAsFiled = { savedProgressions, savedFolders };

    const bool seeded = savedProgressions.empty();
    if (seeded)
    {
        const auto factory = juce::XmlDocument::parse (factoryText());
        savedProgressions = parseSavedTree (factory != nullptr ? juce::ValueTree::fromXml (*factory) : juce::ValueTree());
        for (auto& entry : savedProgressions)
            entry.folder = ensureFolderIn (savedFolders, entry.folder);
    }

    // Seeded entries and repaired ids are written at once so that ids, the
    // chords' included, stay the same from this start on; what was read of a
    // damaged file replaces it, so the file holds what the sidebar shows.
    if (mayWrite && (seeded || onDisk.idsRepaired || onDisk.damaged))
        writeMergedLibrary (file, onDisk.library);

    libraryTroubleAtStartUp.notWritable = file.isDirectory() || ! canCreateFileIn (file.getParentDirectory());
    noteUnsavedEntries();
}

bool AppState::canCreateFileIn (const juce::File& folder) { return LibraryFile::canCreateFileIn (folder); }

void AppState::noteUnsavedEntries()
{
    unsavedEntryIds.clear();
    for (const auto& entry : savedProgressions)
    {
        const auto filed = LibraryFile::findEntry (libraryAsFiled.entries, entry.id);
        if (filed == libraryAsFiled.entries.end() || ! LibraryFile::sameWhenWritten (*filed, entry))
            unsavedEntryIds.add (entry.id);
    }

    // A deletion or a folder change that did not reach the file is unsaved work too.
    unsavedLibraryChanges = ! unsavedEntryIds.isEmpty()
                         || savedProgressions.size() != libraryAsFiled.entries.size()
                         || LibraryFile::toText ({ {}, savedFolders }) != LibraryFile::toText ({ {}, libraryAsFiled.folders });
}

bool AppState::isEntryUnsaved (const juce::String& id) const { return unsavedEntryIds.contains (id); }

bool AppState::hasUnsavedLibraryChanges() const { return unsavedLibraryChanges; }

bool AppState::writeSavedToDisk()
{
    const bool written = writeLibraryFile();
    noteUnsavedEntries();
    return written;
}

bool AppState::writeLibraryFile()
{
    using namespace LibraryFile;

    const auto file = savedProgressionsFile();
    const Lock lock (file);
    if (! lock.isHeld())
        return false;

    // What other instances wrote since this one last looked is merged, not overwritten.
    const auto onDisk = read (file);
    if (onDisk.mustBeKeptBeforeWriting() && backUp (file) == juce::File())
        return false;

    // A damaged file lost what could not be read of it, not entries another
    // instance deleted: what this instance last filed fills the gaps.
    if (onDisk.state == FileState::usable)
        return writeMergedLibrary (file, onDisk.damaged ? completedFrom (onDisk.library, libraryAsFiled) : onDisk.library);

    // Nothing usable is there any more: what this instance last filed is the
    // best account of the library, so every entry it knows is written back.
    const auto lastFiled = libraryAsFiled;
    return writeMergedLibrary (file, lastFiled);
}

bool AppState::writeMergedLibrary (const juce::File& file, const SavedLibrary& onDisk)
{
    // An entry a panel added without a usable id is told apart before merging by id.
    LibraryFile::giveEntriesUniqueIds (savedProgressions);

    auto merged = LibraryFile::merge (libraryAsFiled, { savedProgressions, savedFolders }, onDisk);
    if (! LibraryFile::writeAtomically (file, LibraryFile::toText (merged)))
        return false;

    savedProgressions = merged.entries;
    savedFolders = merged.folders;
    libraryAsFiled = std::move (merged);
    return true;
}

} // namespace sorvane
