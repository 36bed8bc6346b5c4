// Moving progressions between the document and the library, and the library
// changes the panels make (update, delete, folding folders). Every change of
// the library is written at once, in the background: a large library takes
// longer to write than a click may wait. When the write fails the change
// stays in this instance's lists, the next write carries it, and the toast
// says so.

#include "core/document/AppState.h"
#include "core/document/LibraryFile.h"
#include "core/document/LibraryHub.h"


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

    LibraryChange change;
    change.put = { entry };
    writeChangeLater (std::move (change), entry.name + " saved");
    noteActiveEntryAsSeen();
    sendChangeMessage();
}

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

    // Another window or process may have saved this entry since this window
    // loaded it. Neither save is lost: the writer keeps that one, and this
    // one becomes a copy beside it.
    LibraryChange change;
    change.put = { *found };
    if (activeEntryAsSeen.has_value() && activeEntryAsSeen->id == activeId)
        change.seen = activeEntryAsSeen;

    writeChangeLater (std::move (change), found->name + " updated");
    noteActiveEntryAsSeen();
    sendChangeMessage();
}

void AppState::deleteSaved (const juce::String& idToDelete)
{
    const auto id = idToDelete; // the caller's may be activeId, cleared below
    const auto found = findEntry (savedProgressions, id);
    if (found == savedProgressions.end())
        return;

    const auto entryName = found->name;
    savedProgressions.erase (found);

    if (activeId == id)
        activeId.clear();

    LibraryChange change;
    change.removed = { id };
    writeChangeLater (std::move (change), entryName + " deleted");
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
