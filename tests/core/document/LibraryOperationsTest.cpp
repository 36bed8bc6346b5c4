// Moving progressions between the document and the library: save, update,
// load with its hooks, undo after a load, delete, and folding folders.

#include "DocumentTestSupport.h"
#include "core/document/LibraryTestSupport.h"

namespace sorvane
{
namespace
{
using namespace test;

// Each test gets its own ScopedLibraryHome and an AppState with the factory library already
// written. The counter is drained once in the constructor, so start-up notifications do not count.
// Each later read of deliveredChanges returns the number of changes since the previous read.
class LibraryOperations : public ::testing::Test
{
protected:
    ScopedLibraryHome home;
    AppState state; // starts with the factory library, written
    ChangeCounter changes { state };

    LibraryOperations() { changes.deliveredChanges(); }

    // Reads the file afresh, so assertions see what was written, not the in-memory lists.
    static SavedLibrary onDisk() { return LibraryFile::read (ScopedLibraryHome::libraryFile()).library; }

    // Linear search by id through the shared entries. Returns nullptr when no entry has that id.
    const SavedProgression* find (const juce::String& id) const
    {
        for (const auto& e : state.savedProgressions)
            if (e->id == id)
                return e.get().get();
        return nullptr;
    }

    /** An entry that differs from the fresh document in everything loading restores. */
    SavedProgression richEntry()
    {
        SavedProgression entry;
        entry.id = "rich";
        entry.name = "Rich";
        entry.folder = "Default";
        entry.chords = { makeChord ("D", "min7"), makeChord ("G", "7"), makeChord ("C", "maj7") };
        entry.bpm = 85.0f;
        entry.key = KeyInfo { "C", "major", 0.0 };
        entry.keyChanges = { { entry.chords[1].id.toString(), KeyInfo { "F", "major", 0.0 } } };
        entry.meterNum = 3;
        entry.meterDen = 4;
        entry.equalVoices = entry.dupBass = entry.openVoicingEnabled = entry.voiceLeading = true;
        entry.dupBassOct = 5;
        return entry;
    }
};

//==============================================================================
TEST_F (LibraryOperations, SaveCurrentAsAddsAnActiveEntryWritesItAndSaysSo)
{
    struct Case
    {
        const char* label;
        const char* name;
        const char* folder;
        const char* expectedName;
        const char* expectedFolder;
        size_t folderCount;
    };
    // Names and folders are normalised as follows. Empty becomes Untitled and Default. A folder
    // name is trimmed and matched to an existing one regardless of case, so " default " joins
    // Default. An unknown name adds a folder.
    const Case cases[] = {
        { "empty name and folder", "", "", "Untitled", "Default", 1 },
        { "an existing folder in another case", "Song", " default ", "Song", "Default", 1 },
        { "a new folder", "Song", "Ideas", "Song", "Ideas", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case uses a fresh home and state, so every save starts from the factory library.
        ScopedLibraryHome caseHome;
        AppState s;
        ChangeCounter counter (s);

        s.saveCurrentAs (c.name, c.folder);
        // The write runs in the background. The file and the toast are only checked after this
        // wait.
        s.finishLibraryWork(); // the write runs in the background

        const auto& entry = s.savedProgressions.back();
        EXPECT_EQ (entry->name, c.expectedName);
        EXPECT_EQ (entry->folder, c.expectedFolder);
        // juce::Uuid::toString gives 32 hex digits, so the new entry got a fresh id.
        EXPECT_EQ (entry->id.length(), 32);
        EXPECT_EQ (s.activeId, entry->id);
        EXPECT_EQ (s.savedFolders.size(), c.folderCount);
        EXPECT_EQ (s.pendingToast, juce::String (c.expectedName) + " saved");
        EXPECT_EQ (counter.deliveredChanges(), 1);
        EXPECT_TRUE (s.undoStack.empty()) << "the progression did not change";

        const auto written = LibraryFile::read (ScopedLibraryHome::libraryFile()).library;
        // The factory library's three entries plus the one just saved.
        ASSERT_EQ (written.entries.size(), 4u);
        // Compared as the file would hold the entries, not field by field in memory.
        EXPECT_TRUE (LibraryFile::sameWhenWritten (written.entries.back(), entry));
        EXPECT_EQ (written.folders.size(), c.folderCount);
    }
}

TEST_F (LibraryOperations, SavingUnderAnExistingNameAddsASecondEntry)
{
    state.saveCurrentAs ("Twice", "");
    const auto firstId = state.activeId;
    // The second save is not taken as an update of the first. It gets its own id and becomes the
    // active entry, at index 4 after the factory three and the first save.
    state.saveCurrentAs ("Twice", "");
    state.finishLibraryWork();

    EXPECT_EQ (entryNames (state.savedProgressions).size(), 5);
    EXPECT_EQ (state.savedProgressions[3]->name, "Twice");
    EXPECT_EQ (state.savedProgressions[4]->name, "Twice");
    EXPECT_NE (state.activeId, firstId);
    EXPECT_EQ (state.activeId, state.savedProgressions[4]->id);
    EXPECT_EQ (entryNames (onDisk().entries), entryNames (state.savedProgressions));
}

// captureInto fills an existing entry from the document. Each hook, when present, supplies tempo,
// pattern and melody. Without hooks, bpm becomes 0, while the entry's own pattern and melody are
// kept.
TEST_F (LibraryOperations, CaptureIntoTakesTheDocumentAndWhatTheHooksGive)
{
    CapturedPattern hookPattern;
    hookPattern.notes = { { 0.0, 1.0, 60, 100, 0, 0 } };
    hookPattern.totalBeats = 4.0;
    const std::vector<SavedMelodyEvent> hookMelody { { 0.0, true, 67, 80 } };

    struct Case
    {
        const char* label;
        bool hooks;
        bool keyOverride;
    };
    const Case cases[] = { { "with the editor's hooks", true, true }, { "without an editor", false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        state.getTempoHook = c.hooks ? std::function<float()> ([] { return 97.0f; }) : nullptr;
        state.getPatternHook = c.hooks ? std::function<CapturedPattern()> ([&] { return hookPattern; }) : nullptr;
        state.getMelodyHook = c.hooks ? std::function<std::vector<SavedMelodyEvent>()> ([&] { return hookMelody; }) : nullptr;
        // Key with an override present and with it absent, to check which key the entry gets.
        state.keyOverride = c.keyOverride ? std::optional<KeyInfo> (KeyInfo { "Eb", "minor", 1.0 }) : std::nullopt;
        state.keyChanges = { { state.progression[0].id.toString(), KeyInfo { "G", "major", 1.0 } } };
        state.meterNum = 6;
        state.meterDen = 8;
        state.dupBass = true;
        state.dupBassOct = 2;
        state.voiceLeading = true;

        SavedProgression entry;
        entry.id = "keep";
        entry.folder = "Mine";
        entry.pattern.totalBeats = 8.0; // what the entry had
        entry.melody = { { 2.0, false, 50, 0 } };

        // The name is empty, so the entry becomes Untitled, while the id and folder it already had
        // are kept.
        state.captureInto (entry, "");

        EXPECT_EQ (entry.id, "keep");
        EXPECT_EQ (entry.folder, "Mine");
        EXPECT_EQ (entry.name, "Untitled");
        ASSERT_EQ (entry.chords.size(), state.progression.size());
        EXPECT_EQ (entry.chords[1].id, state.progression[1].id);
        EXPECT_EQ (entry.bpm, c.hooks ? 97.0f : 0.0f);
        // The hook's 4-beat pattern replaces the entry's 8 beats; without hooks the 8 stays.
        EXPECT_EQ (entry.pattern.totalBeats, c.hooks ? 4.0 : 8.0);
        EXPECT_EQ (entry.melody.at (0).note, c.hooks ? 67 : 50);
        ASSERT_TRUE (entry.key.has_value()) << "a captured entry always has a key";
        EXPECT_EQ (entry.key->displayName(),
                   c.keyOverride ? "Eb minor" : MusicTheory::detectKey (state.progression).displayName());
        EXPECT_EQ (entry.keyChanges.size(), 1u);
        // Meter packed as numerator × 10 + denominator, so 6/8 reads 68.
        EXPECT_EQ (entry.meterNum * 10 + entry.meterDen, 68);
        EXPECT_TRUE (entry.dupBass && entry.voiceLeading);
        EXPECT_FALSE (entry.equalVoices || entry.openVoicingEnabled);
        EXPECT_EQ (entry.dupBassOct, 2);
        // Capturing changes only the given entry, so no change is delivered.
        EXPECT_EQ (changes.deliveredChanges(), 0);
    }
}

//==============================================================================
TEST_F (LibraryOperations, LoadSavedMakesTheEntryTheDocumentAndCallsTheHooks)
{
    // Each hook records one line, so the call order and the sizes they receive can be compared at
    // the end.
    std::vector<juce::String> calls;
    state.setTempoHook = [&] (float bpm) { calls.push_back ("tempo " + juce::String (bpm)); };
    state.setPatternHook = [&] (const CapturedPattern& p) { calls.push_back ("pattern " + juce::String ((int) p.notes.size())); };
    state.setMelodyHook = [&] (const std::vector<SavedMelodyEvent>& m) { calls.push_back ("melody " + juce::String ((int) m.size())); };
    state.onSavedLoaded = [&] { calls.push_back ("loaded"); };

    struct Case
    {
        const char* label;
        float bpm;
        bool hasKey;
        std::vector<juce::String> expectedCalls;
    };
    // The tempo hook runs only for a nonzero bpm. The pattern and melody hooks run on every load,
    // followed by onSavedLoaded.
    const Case cases[] = {
        { "with tempo and key", 85.0f, true, { "tempo 85", "pattern 0", "melody 0", "loaded" } },
        { "without tempo or key", 0.0f, false, { "pattern 0", "melody 0", "loaded" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto entry = richEntry();
        entry.bpm = c.bpm;
        if (! c.hasKey)
            entry.key.reset();
        state.savedProgressions.push_back (entry);

        // The key override, replaceIndex and chordToneFilter are set here so the checks below can
        // see that loading replaces or clears them.
        const KeyInfo before { "A", "minor", 1.0 };
        state.keyOverride = before;
        state.replaceIndex = 0;
        state.chordToneFilter = { "E" };
        state.pendingToast.clear();
        calls.clear();
        const auto undoDepth = state.undoStack.size();
        const auto fileBefore = ScopedLibraryHome::libraryFile().loadFileAsString();

        state.loadSaved ("rich");

        EXPECT_EQ (roots (state.progression), juce::StringArray ("D", "G", "C"));
        EXPECT_EQ (state.progression[1].id, entry.chords[1].id);
        ASSERT_TRUE (state.keyOverride.has_value());
        // An entry without a key leaves the earlier override, A minor, in place.
        EXPECT_EQ (state.keyOverride->displayName(), c.hasKey ? "C major" : "A minor");
        // effectiveKeyAfterIndex (1) reaches the key change stored against the second chord's id.
        // The chord ids must therefore survive loading, as the check above confirms.
        EXPECT_EQ (state.effectiveKeyAfterIndex (1).displayName(), "F major") << "the key change came along";
        // 3/4 in the packed form, so 34.
        EXPECT_EQ (state.meterNum * 10 + state.meterDen, 34);
        EXPECT_TRUE (state.equalVoices && state.dupBass && state.openVoicingEnabled && state.voiceLeading);
        // The entry holds 5, but the state keeps 2, so loading does not take dupBassOct.
        EXPECT_EQ (state.dupBassOct, 2);
        EXPECT_EQ (state.activeId, "rich");
        EXPECT_FALSE (state.replaceIndex.has_value());
        EXPECT_TRUE (state.chordToneFilter.isEmpty());
        EXPECT_EQ (calls, c.expectedCalls);

        EXPECT_EQ (state.undoStack.size(), undoDepth) << "no undo snapshot";
        EXPECT_TRUE (state.pendingToast.isEmpty());
        EXPECT_EQ (changes.deliveredChanges(), 1);
        EXPECT_EQ (ScopedLibraryHome::libraryFile().loadFileAsString(), fileBefore) << "loading writes nothing";

        // The fixture's state is shared across cases, so the added entry is removed before the
        // next one.
        state.savedProgressions.pop_back();
    }
}

TEST_F (LibraryOperations, LoadingAnUnknownIdChangesNothing)
{
    const auto chords = roots (state.progression);
    state.loadSaved ("nobody");
    // An empty id is treated like an unknown one.
    state.loadSaved ({});

    EXPECT_EQ (roots (state.progression), chords);
    EXPECT_TRUE (state.activeId.isEmpty());
    EXPECT_EQ (changes.deliveredChanges(), 0);
}

TEST_F (LibraryOperations, UndoAfterALoadRestoresTheChordsAndKeyChangesOnly)
{
    state.keyChanges = { { state.progression[0].id.toString(), KeyInfo { "E", "minor", 1.0 } } };
    state.addChord (makeChord ("F", "maj")); // the snapshot holds C, Am and the key change

    state.savedProgressions.push_back (richEntry());
    state.loadSaved ("rich");
    state.undo();

    // Undo goes back to the snapshot taken before F was added, not to the chords that were there
    // just before loading, which were C, A and F.
    EXPECT_EQ (roots (state.progression), juce::StringArray ("C", "A"));
    ASSERT_EQ (state.keyChanges.size(), 1u);
    EXPECT_EQ (state.keyChanges[0].key.displayName(), "E minor");

    // What loading set besides the chords stays.
    ASSERT_TRUE (state.keyOverride.has_value());
    EXPECT_EQ (state.keyOverride->displayName(), "C major");
    EXPECT_EQ (state.meterNum, 3);
    EXPECT_TRUE (state.voiceLeading && state.dupBass);
    EXPECT_EQ (state.activeId, "rich");
}

// Saving with no override stores the key detected from the chords. Reloading into a different
// progression, such as C major alone, sets that stored key as the override instead of detecting a
// key afresh.
TEST_F (LibraryOperations, ASavedEntryWithoutAnOverrideKeepsTheDetectedKeyForLater)
{
    state.setProgression ({ makeChord ("D", "maj"), makeChord ("A", "7"), makeChord ("D", "maj") });
    const auto detected = MusicTheory::detectKey (state.progression).displayName();
    state.saveCurrentAs ("In D", "");
    const auto id = state.activeId;

    state.setProgression ({ makeChord ("C", "maj") });
    state.loadSaved (id);

    ASSERT_TRUE (state.keyOverride.has_value());
    EXPECT_EQ (state.keyOverride->displayName(), detected);
}

//==============================================================================
TEST_F (LibraryOperations, UpdateSavedOverwritesTheActiveEntryInPlace)
{
    state.saveCurrentAs ("Draft", "Ideas");
    const auto id = state.activeId;
    state.addChord (makeChord ("E", "7"));
    // Drains the save and the added chord, so the count below covers only the update.
    changes.deliveredChanges();

    state.updateSaved ("Final");
    state.finishLibraryWork();

    const auto* entry = find (id);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->name, "Final");
    // The folder comes from the original save. updateSaved changes the name and content only.
    EXPECT_EQ (entry->folder, "Ideas");
    EXPECT_EQ (entry->chords.size(), state.progression.size());
    EXPECT_EQ (state.activeId, id);
    EXPECT_EQ (state.pendingToast, "Final updated");
    EXPECT_EQ (changes.deliveredChanges(), 1);
    // Still the factory three plus the draft: the entry was overwritten, not added.
    EXPECT_EQ (state.savedProgressions.size(), 4u);
    EXPECT_TRUE (LibraryFile::sameWhenWritten (*onDisk().entries.back(), *entry));
}

// The active entry was deleted, so an update with a stale activeId falls back to saving a new
// entry in Default. The toast says "saved", not "updated".
TEST_F (LibraryOperations, UpdateSavedWithoutTheActiveEntrySavesANewOneInDefault)
{
    state.saveCurrentAs ("Gone", "Ideas");
    state.deleteSaved (state.activeId);
    state.activeId = "stale";

    state.updateSaved ("Again");
    state.finishLibraryWork();

    EXPECT_EQ (state.savedProgressions.back()->name, "Again");
    EXPECT_EQ (state.savedProgressions.back()->folder, "Default");
    EXPECT_EQ (state.activeId, state.savedProgressions.back()->id);
    EXPECT_EQ (state.pendingToast, "Again saved");
}

TEST_F (LibraryOperations, DeleteSavedRemovesTheEntryAndClearsItWhenActive)
{
    struct Case
    {
        const char* label;
        bool active;
    };
    const Case cases[] = { { "the active entry", true }, { "another entry", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Takes the current front entry, so each case deletes a different factory entry.
        const auto victim = state.savedProgressions.front();
        state.activeId = c.active ? victim->id : juce::String ("other");

        state.deleteSaved (victim->id);
        state.finishLibraryWork();

        EXPECT_EQ (find (victim->id), nullptr);
        EXPECT_EQ (state.activeId, c.active ? juce::String() : juce::String ("other"));
        EXPECT_EQ (state.pendingToast, victim->name + " deleted");
        EXPECT_EQ (changes.deliveredChanges(), 1);
        EXPECT_FALSE (entryNames (onDisk().entries).contains (victim->name));
    }

    state.pendingToast.clear();
    // An unknown id gives no toast and delivers no change.
    state.deleteSaved ("nobody");
    EXPECT_TRUE (state.pendingToast.isEmpty());
    EXPECT_EQ (changes.deliveredChanges(), 0);
}

TEST_F (LibraryOperations, FoldingFoldersWritesOnlyWhenAFlagChanges)
{
    state.saveCurrentAs ("Song", "Ideas");
    state.finishLibraryWork();
    state.pendingToast.clear();
    changes.deliveredChanges();

    // The folder name is trimmed and matched regardless of case, the same way saving matches it.
    state.setFolderCollapsed ("  dEFAULT ", true);
    EXPECT_TRUE (state.savedFolders[0].collapsed) << "at once; the file follows in the background";
    state.finishLibraryWork();
    EXPECT_TRUE (onDisk().folders[0].collapsed);
    EXPECT_EQ (changes.deliveredChanges(), 1);
    EXPECT_TRUE (state.pendingToast.isEmpty()) << "folding tells nothing";

    // Collapsing a folder that is already collapsed, or one that does not exist, writes nothing
    // and delivers no change.
    state.setFolderCollapsed ("Default", true);
    state.setFolderCollapsed ("Nowhere", true);
    EXPECT_EQ (changes.deliveredChanges(), 0);

    // Only the Ideas folder's flag changes here, which is enough for one change and one write.
    state.setAllFoldersCollapsed (true);
    EXPECT_TRUE (state.savedFolders[1].collapsed);
    state.finishLibraryWork();
    EXPECT_TRUE (onDisk().folders[1].collapsed);
    EXPECT_EQ (changes.deliveredChanges(), 1);

    // Every folder is already collapsed, so this call changes no flag and delivers nothing.
    state.setAllFoldersCollapsed (true);
    EXPECT_EQ (changes.deliveredChanges(), 0);

    state.setAllFoldersCollapsed (false);
    state.finishLibraryWork();
    EXPECT_FALSE (onDisk().folders[0].collapsed || onDisk().folders[1].collapsed);
    EXPECT_FALSE (state.hasUnsavedLibraryChanges());
}

// While another instance holds the file lock, every operation shows in the lists at once. The
// write, and the toast that confirms it, wait until the lock is released.
TEST_F (LibraryOperations, SavesAndDeletionsWaitForTheFileInTheBackgroundNotInTheWindow)
{
    const auto deleted = state.savedProgressions.front();
    {
        // Another instance holds the file: each change is in the lists at
        // once, and in the file once that instance lets go.
        const LibraryFile::Lock writingElsewhere (ScopedLibraryHome::libraryFile());
        ASSERT_TRUE (writingElsewhere.isHeld());

        state.saveCurrentAs ("First", "Ideas");
        state.saveCurrentAs ("Second", "");
        state.deleteSaved (deleted->id);

        EXPECT_EQ (entryNames (state.savedProgressions),
                   juce::StringArray ("Polychord Fun", "Prelude in A", "First", "Second"));
        EXPECT_FALSE (entryNames (onDisk().entries).contains ("First")) << "the file waits";
        EXPECT_TRUE (state.pendingToast.isEmpty()) << "nothing is said before the file holds it";
        // A change that is queued for writing does not count as unsaved work.
        EXPECT_FALSE (state.hasUnsavedLibraryChanges()) << "a change on its way is no unsaved work";
    }

    // The lock was released when its scope ended, so the queued writes can now finish.
    state.finishLibraryWork();
    EXPECT_EQ (entryNames (onDisk().entries), entryNames (state.savedProgressions));
    EXPECT_EQ (folderNames (onDisk().folders), juce::StringArray ("Default", "Ideas"));
    // The toast shown is the one for the last operation, the deletion.
    EXPECT_EQ (state.pendingToast, deleted->name + " deleted");
    EXPECT_FALSE (state.hasUnsavedLibraryChanges());
}

TEST_F (LibraryOperations, TheNextSaveCarriesAChangeAnEarlierOneFailedToWrite)
{
    {
        // Limits file size so the write fails. Both the save and the deletion are lost from the
        // file but stay in the lists.
        const ScopedFileSizeLimit diskFull (256);
        state.saveCurrentAs ("Lost for now", {});
        state.deleteSaved (state.savedProgressions.front()->id);
        state.finishLibraryWork();
    }
    // The failure is reported, and the entry saved during it stays marked as unsaved.
    EXPECT_EQ (state.pendingToast, "Couldn't save library");
    EXPECT_TRUE (state.hasUnsavedLibraryChanges());
    EXPECT_TRUE (state.isEntryUnsaved (state.activeId));

    state.saveCurrentAs ("Next", {});
    state.finishLibraryWork();
    EXPECT_EQ (state.pendingToast, "Next saved");
    // The next successful write carries the earlier deletion and the lost entry as well as the new
    // one.
    EXPECT_EQ (entryNames (onDisk().entries), juce::StringArray ("Polychord Fun", "Prelude in A", "Lost for now", "Next"));
    EXPECT_FALSE (state.hasUnsavedLibraryChanges());
}

} // namespace
} // namespace sorvane
