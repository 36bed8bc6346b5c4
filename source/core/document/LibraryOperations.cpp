// Moving progressions between the document and the library, and the library
// changes the panels make (update, delete, folding folders). Every change of
// the library is written at once, in the background: a large library takes
// longer to write than a click may wait. When the write fails the change
// stays in this instance's lists, the next write carries it, and the toast
// says so. A change made while the library is still being read at start-up
// is held, and applied to the library read, in order, once it lands.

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

    // The hooks below may reach panels that touch the library: the entry is held here.
    const auto held = found->get();
    const SavedProgression& entry = *held;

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

    // As the hooks give tempo, pattern and melody back, not as the file has them.
    documentAsSaved = entry;
    captureInto (*documentAsSaved, entry.name);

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
    const LibraryEntry shared (std::move (entry));
    savedProgressions.push_back (shared);
    activeId = shared->id;

    if (libraryLoaded)
    {
        LibraryChange change;
        change.put = { shared };
        writeChangeLater (std::move (change), shared->name + " saved");
    }
    else
    {
        heldLibraryActions.push_back ({ HeldLibraryAction::Kind::saveNew, *shared, folder, false, false, false });
    }

    // The new entry is the last one: found without a pass over a large library.
    if (savedProgressions.back()->id == activeId)
    {
        activeEntryAsSeen = *savedProgressions.back();
        documentAsSaved = activeEntryAsSeen;
    }
    else
    {
        noteActiveEntryAsSeen();
    }
    sendChangeMessage();
}

void AppState::noteActiveEntryAsSeen()
{
    // No entry active, no pass over a large library.
    const auto found = activeId.isNotEmpty() ? findEntry (savedProgressions, activeId) : savedProgressions.end();
    if (found != savedProgressions.end())
        activeEntryAsSeen = *found;
    else
        activeEntryAsSeen.reset();
    documentAsSaved = activeEntryAsSeen;
}

void AppState::updateSaved (const juce::String& name)
{
    const auto found = findEntry (savedProgressions, activeId);

    // Before the library is read, the active entry may be in the file: the
    // update is held for it, as it stands now.
    if (! libraryLoaded && activeId.isNotEmpty())
    {
        HeldLibraryAction held;
        held.kind = HeldLibraryAction::Kind::update;
        held.entry.id = activeId;
        captureInto (held.entry, name);
        held.withPattern = getPatternHook != nullptr;
        held.withMelody = getMelodyHook != nullptr;
        if (found != savedProgressions.end())
            found->edit ([&] (SavedProgression& e) { captureInto (e, name); });
        heldLibraryActions.push_back (std::move (held));
        noteActiveEntryAsSeen();
        sendChangeMessage();
        return;
    }

    if (activeId.isEmpty() || found == savedProgressions.end())
    {
        saveCurrentAs (name, {});
        return;
    }

    found->edit ([&] (SavedProgression& e) { captureInto (e, name); });

    // Another window or process may have saved this entry since this window
    // loaded it. Neither save is lost: the writer keeps that one, and this
    // one becomes a copy beside it.
    LibraryChange change;
    change.put = { *found };
    if (activeEntryAsSeen.has_value() && activeEntryAsSeen->id == activeId)
        change.seen = activeEntryAsSeen;

    writeChangeLater (std::move (change), (*found)->name + " updated");
    noteActiveEntryAsSeen();
    sendChangeMessage();
}

void AppState::deleteSaved (const juce::String& idToDelete)
{
    const auto id = idToDelete; // the caller's may be activeId, cleared below
    const auto found = findEntry (savedProgressions, id);

    // Before the library is read, the entry may be in the file.
    if (! libraryLoaded && id.isNotEmpty())
    {
        if (found != savedProgressions.end())
            savedProgressions.erase (found);
        if (activeId == id)
            activeId.clear();
        heldLibraryActions.push_back ({ HeldLibraryAction::Kind::remove, {}, id, false, false, false });
        sendChangeMessage();
        return;
    }

    if (found == savedProgressions.end())
        return;

    const auto entryName = (*found)->name;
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

    // Before the library is read, the folder may be in the file.
    if (! libraryLoaded)
    {
        if (folder != savedFolders.end())
            folder->collapsed = collapsed;
        heldLibraryActions.push_back ({ HeldLibraryAction::Kind::fold, {}, name, collapsed, false, false });
        sendChangeMessage();
        return;
    }

    if (folder == savedFolders.end() || folder->collapsed == collapsed)
        return;

    folder->collapsed = collapsed;
    libraryHub->writeFoldersLater (libraryAsFiled->folders, savedFolders, this);
    sendChangeMessage();
}

void AppState::setAllFoldersCollapsed (bool collapsed)
{
    if (! libraryLoaded)
    {
        for (auto& folder : savedFolders)
            folder.collapsed = collapsed;
        heldLibraryActions.push_back ({ HeldLibraryAction::Kind::foldAll, {}, {}, collapsed, false, false });
        sendChangeMessage();
        return;
    }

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

void AppState::applyHeldLibraryActions()
{
    using Kind = HeldLibraryAction::Kind;

    std::vector<HeldLibraryAction> held;
    held.swap (heldLibraryActions);

    for (auto& action : held)
    {
        switch (action.kind)
        {
            case Kind::saveNew:
            {
                // Into the folder asked for as the library read spells it.
                action.entry.folder = LibraryFile::ensureFolderIn (savedFolders, action.text);
                savedProgressions.push_back (LibraryEntry (action.entry));
                LibraryChange change;
                change.put = { action.entry };
                writeChangeLater (std::move (change), action.entry.name + " saved");
                break;
            }

            case Kind::update:
            {
                const auto found = findEntry (savedProgressions, action.entry.id);
                if (found == savedProgressions.end())
                {
                    // Not in the library read: saved as a new entry, as an update of a missing entry is.
                    auto entry = std::move (action.entry);
                    const auto heldId = entry.id;
                    entry.id = juce::Uuid().toString();
                    entry.folder = LibraryFile::ensureFolderIn (savedFolders, {});
                    savedProgressions.push_back (LibraryEntry (entry));
                    if (activeId == heldId)
                        activeId = entry.id;
                    LibraryChange change;
                    change.put = { entry };
                    writeChangeLater (std::move (change), entry.name + " saved");
                    break;
                }

                // What captureInto leaves alone stays as the library read has it.
                auto updated = std::move (action.entry);
                updated.folder = (*found)->folder;
                if (! action.withPattern)
                    updated.pattern = (*found)->pattern;
                if (! action.withMelody)
                    updated.melody = (*found)->melody;

                LibraryChange change;
                change.seen = **found;
                *found = LibraryEntry (updated);
                change.put = { *found };
                writeChangeLater (std::move (change), updated.name + " updated");
                break;
            }

            case Kind::remove: deleteSaved (action.text); break;
            case Kind::fold: setFolderCollapsed (action.text, action.collapsed); break;
            case Kind::foldAll: setAllFoldersCollapsed (action.collapsed); break;
        }
    }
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
