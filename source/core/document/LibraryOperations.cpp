// Moving progressions between the document and the library, and the library
// changes the panels make (update, delete, folding folders). Every change of
// the library is written at once (folds in the background); when the write
// fails the change stays in this instance's lists, the next write carries it,
// and the toast says so.

#include "core/document/AppState.h"
#include "core/document/LibraryFile.h"
#include "core/document/LibraryHub.h"

#include <unordered_set>

namespace sorvane
{

using LibraryFile::findEntry;

void AppState::loadSaved (const juce::String& id)
{
    const auto found = findEntry (savedProgressions, id);
    if (found == savedProgressions.end())
        return;

    // The hooks below may reach panels that touch the library: work from a copy.
    const auto entry = *found;

    replaceIndex.reset();
    chordToneFilter.clear();
    progression = entry.chords;

    // An entry without a key leaves the current override, or detection, in force.
    if (entry.key.has_value())
        keyOverride = entry.key;

    keyChanges = entry.keyChanges;
    meterNum = entry.meterNum;
    meterDen = entry.meterDen;
    equalVoices = entry.equalVoices;
    dupBass = entry.dupBass;
    dupBassOct = entry.dupBassOct >= 2 ? 2 : 1;
    openVoicingEnabled = entry.openVoicingEnabled;
    voiceLeading = entry.voiceLeading;
    activeId = id;
    activeEntryAsSeen = entry;

    if (entry.bpm > 0.0f && setTempoHook)
        setTempoHook (entry.bpm);

    // Also when empty: an entry without a pattern switches patterns off, one
    // without a melody clears the melody.
    if (setPatternHook)
        setPatternHook (entry.pattern);

    if (setMelodyHook)
        setMelodyHook (entry.melody);

    if (onSavedLoaded)
        onSavedLoaded();

    sendChangeMessage();
}

void AppState::captureInto (SavedProgression& entry, const juce::String& name) const
{
    entry.name = name.isNotEmpty() ? name : juce::String ("Untitled");
    entry.chords = progression;
    entry.bpm = getTempoHook ? getTempoHook() : 0.0f;

    // Without an editor there is no pattern or melody to take: the entry keeps its own.
    if (getPatternHook)
        entry.pattern = getPatternHook();

    if (getMelodyHook)
        entry.melody = getMelodyHook();

    // A captured entry always has a key, so loading it later sets that key.
    entry.key = effectiveKeyAfterIndex (-1);
    entry.keyChanges = keyChanges;
    entry.meterNum = meterNum;
    entry.meterDen = meterDen;
    entry.equalVoices = equalVoices;
    entry.dupBass = dupBass;
    entry.dupBassOct = dupBassOct;
    entry.openVoicingEnabled = openVoicingEnabled;
    entry.voiceLeading = voiceLeading;
}

void AppState::saveCurrentAs (const juce::String& name, const juce::String& folder)
{
    SavedProgression entry;
    entry.id = juce::Uuid().toString();
    entry.folder = LibraryFile::ensureFolderIn (savedFolders, folder);
    captureInto (entry, name);

    // Names may repeat: a new entry never replaces one.
    savedProgressions.push_back (entry);
    activeId = entry.id;

    reportLibraryWrite (writeSavedToDisk(), entry.name + " saved");
    noteActiveEntryAsSeen();
    sendChangeMessage();
}

namespace
{
    /** "Name (2)", or the first of "Name (3)", "Name (4)", ... that no entry has. */
    juce::String nameOfCopy (const juce::String& name, const std::vector<SavedProgression>& entries,
                             const std::vector<SavedProgression>& moreEntries)
    {
        std::unordered_set<juce::String> taken;
        for (const auto* list : { &entries, &moreEntries })
            for (const auto& entry : *list)
                taken.insert (entry.name);

        for (int n = 2;; ++n)
            if (const auto candidate = name + " (" + juce::String (n) + ")"; taken.count (candidate) == 0)
                return candidate;
    }
} // namespace

void AppState::noteActiveEntryAsSeen()
{
    const auto found = findEntry (savedProgressions, activeId);
    if (activeId.isNotEmpty() && found != savedProgressions.end())
        activeEntryAsSeen = *found;
    else
        activeEntryAsSeen.reset();
}

void AppState::updateSaved (const juce::String& name)
{
    const auto found = findEntry (savedProgressions, activeId);
    if (activeId.isEmpty() || found == savedProgressions.end())
    {
        saveCurrentAs (name, {});
        return;
    }

    captureInto (*found, name);

    // The write adopts the merged library, which moves entries: take the name first.
    const auto entryName = found->name;
    auto toast = entryName + " updated";

    // Another window or process may have saved this entry since this window
    // loaded it. Neither save is lost: this one becomes a copy beside it.
    const auto keepBoth = [this, &toast, entryName, id = activeId] (const SavedLibrary& onDisk)
    {
        const auto there = findEntry (onDisk.entries, id);
        const auto mine = findEntry (savedProgressions, id);
        if (! activeEntryAsSeen.has_value() || activeEntryAsSeen->id != id || there == onDisk.entries.end()
            || mine == savedProgressions.end() || LibraryFile::sameWhenWritten (*there, *activeEntryAsSeen))
            return;

        auto copy = *mine;
        copy.id = juce::Uuid().toString();
        copy.name = nameOfCopy (entryName, onDisk.entries, savedProgressions);

        // The entry goes back to what this instance last filed, so the merge keeps the other save.
        if (const auto before = findEntry (libraryAsFiled->entries, id); before != libraryAsFiled->entries.end())
            *mine = *before;
        else
            savedProgressions.erase (mine);

        savedProgressions.push_back (copy);
        activeId = copy.id;
        toast = entryName + " was saved elsewhere meanwhile; yours is kept as " + copy.name;
    };

    reportLibraryWrite (writeLibraryFile (keepBoth), toast);
    noteUnsavedEntries();
    noteActiveEntryAsSeen();
    sendChangeMessage();
}

void AppState::deleteSaved (const juce::String& id)
{
    const auto found = findEntry (savedProgressions, id);
    if (found == savedProgressions.end())
        return;

    const auto entryName = found->name;
    savedProgressions.erase (found);

    if (activeId == id)
        activeId.clear();

    reportLibraryWrite (writeSavedToDisk(), entryName + " deleted");
    sendChangeMessage();
}

void AppState::setFolderCollapsed (const juce::String& name, bool collapsed)
{
    const auto folder = LibraryFile::findFolder (savedFolders, name.trim());

    if (folder == savedFolders.end() || folder->collapsed == collapsed)
        return;

    folder->collapsed = collapsed;
    libraryHub->writeFoldersLater (libraryAsFiled->folders, savedFolders, this);
    sendChangeMessage();
}

void AppState::setAllFoldersCollapsed (bool collapsed)
{
    bool changed = false;

    for (auto& folder : savedFolders)
    {
        changed = changed || folder.collapsed != collapsed;
        folder.collapsed = collapsed;
    }

    if (! changed)
        return;

    libraryHub->writeFoldersLater (libraryAsFiled->folders, savedFolders, this);
    sendChangeMessage();
}

void AppState::reportLibraryWrite (bool written, const juce::String& successToast)
{
    if (! written)
    {
        pendingToast = "Couldn't save library";
        pendingToastIsError = true;
    }
    else if (successToast.isNotEmpty())
    {
        pendingToast = successToast;
    }
}

} // namespace sorvane
