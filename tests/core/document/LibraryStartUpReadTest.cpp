// The library read in the background at start-up: what is done to the
// library before the read lands is held, never written over the file, and
// applied in order on the library read once it lands; a damaged file read
// this way is salvaged and kept as before.

#include "DocumentTestSupport.h"
#include "core/document/LibraryHub.h"
#include "core/document/LibraryInProject.h"
#include "core/document/LibraryTestSupport.h"
#include "core/document/StateTree.h"

#include <thread>

namespace sorvane
{
namespace
{
using namespace test;
using Load = AppState::LibraryLoad;

// Reads the file's raw bytes, so a test can tell whether anything rewrote the file, even with the
// same entries.
juce::MemoryBlock bytesNow (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** Five entries "Song 1".."Song 5" of two chords in the folded folder "Jazz". */
SavedLibrary fiveSongs()
{
    SavedLibrary library;
    // One folder only, folded (its last field is what savedFolders[..].collapsed reads), so cases
    // that unfold it have something to change.
    library.folders = { { "Jazz", 3, true } };
    for (int i = 1; i <= 5; ++i)
    {
        SavedProgression entry;
        // A fresh id on every call, so two calls to fiveSongs give libraries with the same names
        // but no ids in common.
        entry.id = juce::Uuid().toString();
        entry.name = "Song " + juce::String (i);
        entry.folder = "Jazz";
        entry.chords = { makeChord ("D", "min7"), makeChord ("G", "7") };
        library.entries.push_back (entry);
    }
    return library;
}

// Gives an empty id when no entry has the name; findEntry on that id then finds nothing.
juce::String idNamed (const SavedLibrary& library, const juce::String& name)
{
    for (const auto& entry : library.entries)
        if (entry->name == name)
            return entry->id;
    return {};
}

/** Start-up reads are kept here until the test runs them. */
class LibraryReadInBackground : public ::testing::Test
{
protected:
    ScopedLibraryHome home;
    // Each start-up read a document hands to the hub is queued here instead of run, so the test
    // chooses when it happens.
    std::vector<std::function<void()>> heldReads;

    LibraryReadInBackground()
    {
        // Set before any document of the test is made, so each Load::inBackground document hands
        // its read to this queue.
        LibraryHub::runStartUpReadsWith ([this] (std::function<void()> read) { heldReads.push_back (std::move (read)); });
    }

    // Restores the default runner, so documents of later tests read as usual.
    ~LibraryReadInBackground() override { LibraryHub::runStartUpReadsWith ({}); }

    /** The library file of the home in force (a case may make its own). */
    static juce::File file() { return ScopedLibraryHome::libraryFile(); }

    static void writeLibrary (const SavedLibrary& library)
    {
        ASSERT_TRUE (LibraryFile::writeAtomically (file(), LibraryFile::toText (library)));
    }

    /** Runs the one read held, on a thread of its own as the writer thread would. */
    void releaseRead()
    {
        // ASSERT in a void helper ends it at once; two documents that asked together must still
        // have queued only one read.
        ASSERT_EQ (heldReads.size(), 1u) << "one read for every document that asked";
        // The read runs and finishes on its own thread, but its result still waits for the
        // document to take it (see the case loop, where the file stays unchanged after this
        // returns).
        std::thread reader (std::move (heldReads.front()));
        reader.join();
        heldReads.clear();
    }

    // Reads the file afresh each time; nothing is cached between calls.
    static SavedLibrary onDisk() { return LibraryFile::read (file()).library; }
};

TEST_F (LibraryReadInBackground, ActionsTakenBeforeTheReadLandsAreAppliedInOrderAfterIt)
{
    // Built once so that every case writes the same ids, and song() finds them in any case's file.
    const auto library = fiveSongs();
    const auto song = [&] (const char* name) { return idNamed (library, name); };
    const juce::StringArray allFive { "Song 1", "Song 2", "Song 3", "Song 4", "Song 5" };

    struct Case
    {
        const char* label;
        std::function<void (AppState&)> act;
        // Expected in this order, both in the file and in the document.
        juce::StringArray names;          // in the file and the document afterwards
        std::function<void (const SavedLibrary&)> alsoCheck;
    };
    const Case cases[] = {
        { "Save New, into a folder of the file in another case",
          [] (AppState& s) { s.saveCurrentAs ("New idea", "jazz"); },
          { "Song 1", "Song 2", "Song 3", "Song 4", "Song 5", "New idea" },
          [] (const SavedLibrary& l) { EXPECT_EQ (l.entries.back()->folder, "Jazz"); EXPECT_EQ (l.folders.size(), 1u); } },
        { "a deletion of an entry of the file",
          [&] (AppState& s) { s.deleteSaved (song ("Song 2")); },
          { "Song 1", "Song 3", "Song 4", "Song 5" }, {} },
        { "Save Existing under another name (a restored session's entry)",
          [&] (AppState& s)
          {
              // Pointing the window at an entry of the file it has not read yet, as a restored
              // session would.
              s.activeId = song ("Song 3");
              s.progression = { makeChord ("E", "min"), makeChord ("A", "7"), makeChord ("D", "maj7") };
              s.updateSaved ("Song 3, renamed");
          },
          { "Song 1", "Song 2", "Song 3, renamed", "Song 4", "Song 5" },
          [&] (const SavedLibrary& l)
          {
              // Looked up by the old id: a rename that made a new entry would leave nothing under
              // it.
              const auto renamed = LibraryFile::findEntry (l.entries, song ("Song 3"));
              ASSERT_NE (renamed, l.entries.end()) << "the same entry, not a copy";
              EXPECT_EQ ((*renamed)->chords.size(), 3u) << "with the chords of the window when it was saved";
              EXPECT_EQ ((*renamed)->folder, "Jazz");
          } },
        { "a fold of a folder of the file",
          [] (AppState& s) { s.setFolderCollapsed ("Jazz", false); },
          allFive,
          [] (const SavedLibrary& l) { EXPECT_FALSE (l.folders[0].collapsed); } },
        { "every folder unfolded",
          [] (AppState& s) { s.setAllFoldersCollapsed (false); },
          allFive,
          [] (const SavedLibrary& l) { EXPECT_FALSE (l.folders[0].collapsed); } },
        { "a project's state given, its copy of another library with it",
          [&] (AppState& s)
          {
              // The copy a project carries is written for the project, never read back.
              auto restored = s.toValueTree (AppState::LibraryCopy::leftOut);
              // The project's own copy is swapped for one of a second fiveSongs library, whose ids
              // match nothing in the file.
              restored.removeChild (restored.getChildWithName (IDs::Saved), nullptr);
              restored.appendChild (LibraryInProject::toTree (fiveSongs().entries), nullptr);
              // Only the active id should carry over; the copied entries must not reach the file,
              // which entries[3] keeping its id checks.
              restored.setProperty (IDs::ActiveId, song ("Song 4"), nullptr);
              s.fromValueTree (restored);
          },
          allFive,
          [&] (const SavedLibrary& l) { EXPECT_EQ (l.entries[3]->id, song ("Song 4")); } },
        { "several, in order: a save, its rename, a deletion, a fold",
          [&] (AppState& s)
          {
              // Order matters: the rename applies to the entry just saved, and the fold to the
              // folder that save created.
              s.saveCurrentAs ("Draft", "Sketches");
              s.updateSaved ("Draft, final");
              s.deleteSaved (song ("Song 1"));
              s.setFolderCollapsed ("Sketches", true);
          },
          { "Song 2", "Song 3", "Song 4", "Song 5", "Draft, final" },
          [] (const SavedLibrary& l)
          {
              EXPECT_EQ (folderNames (l.folders), juce::StringArray ({ "Jazz", "Sketches" }));
              EXPECT_TRUE (l.folders[1].collapsed);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // file() follows the home in force, so each case writes and checks its own library file.
        ScopedLibraryHome caseHome;
        writeLibrary (library);
        // Snapshot of the file before the document exists, to compare after each step.
        const auto before = bytesNow (file());

        // The document starts without a library and queues its read instead of doing it.
        AppState state (Load::inBackground);
        ASSERT_FALSE (state.isLibraryLoaded());
        EXPECT_TRUE (state.savedProgressions.empty()) << "nothing shown of a library not read yet";

        // Every action here is held, since there is no library yet to apply it to.
        c.act (state);
        EXPECT_TRUE (bytesNow (file()) == before) << "nothing is written before the read lands";

        // The read has run on its own thread, but the document has not yet taken it.
        releaseRead();
        EXPECT_TRUE (bytesNow (file()) == before) << "not even once it is read, until it lands";
        // Expected to take the read, apply the held actions in order and write once; the checks
        // below require the file to match the document afterwards.
        state.finishLibraryWork();
        ASSERT_TRUE (state.isLibraryLoaded());

        const auto written = onDisk();
        EXPECT_EQ (entryNames (written.entries), c.names);
        EXPECT_EQ (entryNames (state.savedProgressions), c.names) << "the window shows what the file holds";
        EXPECT_EQ (folderNames (state.savedFolders), folderNames (written.folders));
        EXPECT_FALSE (state.hasUnsavedLibraryChanges());
        // Cases with nothing more to check give an empty function.
        if (c.alsoCheck)
            c.alsoCheck (written);
    }
}

TEST_F (LibraryReadInBackground, AStateRestoredBeforeTheReadLandsKeepsItsEntryForTheNextSave)
{
    const auto library = fiveSongs();
    writeLibrary (library);

    AppState state (Load::inBackground);
    // The saved copy is left out, so the restored state carries only the active id set next.
    auto restored = state.toValueTree (AppState::LibraryCopy::leftOut);
    restored.setProperty (IDs::ActiveId, idNamed (library, "Song 4"), nullptr);
    state.fromValueTree (restored);

    // waitForLibrary is used here, rather than finishLibraryWork, so that no write has happened
    // before the other process's save below.
    releaseRead();
    state.waitForLibrary();
    EXPECT_EQ (state.activeId, idNamed (library, "Song 4"));

    // Another process saves the entry meanwhile: this window's save keeps both.
    {
        // Song 4 gains a third chord on disk, saved under the lock as another process would.
        auto changed = library;
        editable (changed.entries[3]).chords.push_back (makeChord ("C", "maj7"));
        const LibraryFile::Lock lock (file());
        ASSERT_TRUE (LibraryFile::writeAtomically (file(), LibraryFile::toText (changed)));
    }
    // The window's Song 4 still has two chords, so this save must not overwrite the file's entry.
    state.updateSaved ("Song 4, mine");
    state.finishLibraryWork();
    const auto written = onDisk();
    const auto theirs = LibraryFile::findEntry (written.entries, idNamed (library, "Song 4"));
    ASSERT_NE (theirs, written.entries.end());
    EXPECT_EQ ((*theirs)->name, "Song 4");
    EXPECT_EQ ((*theirs)->chords.size(), 3u) << "the entry as the read found it is the one this window saw";
    // startsWith, as the name may be given something more to tell it apart.
    EXPECT_TRUE (written.entries.back()->name.startsWith ("Song 4, mine")) << "and this save is kept beside theirs";
}

TEST_F (LibraryReadInBackground, DocumentsAskingWhileItRunsShareOneReadAndADamagedFileIsSalvagedAndKept)
{
    // Cut through the fourth entry, as a crash in the middle of a write by another program leaves it.
    const auto text = LibraryFile::toText (fiveSongs());
    // Each indexOf starts one character past the previous match, so the outer one finds the fourth
    // "<SavedProgression"; 30 more characters cut inside it, leaving three whole entries.
    const auto cutAt = text.indexOf (text.indexOf (text.indexOf (text.indexOf ("<SavedProgression") + 1, "<SavedProgression") + 1,
                                                   "<SavedProgression") + 1, "<SavedProgression") + 30;
    const auto cut = text.substring (0, cutAt);
    // Plain text with no header and line endings untouched, so the file holds exactly the cut
    // string.
    ASSERT_TRUE (file().replaceWithText (cut, false, false, nullptr));
    const auto damaged = bytesNow (file());

    // Both documents are made before the read runs; releaseRead then requires a single queued
    // read.
    AppState first (Load::inBackground);
    AppState second (Load::inBackground);
    // Held like any action before the read lands, so the damaged file must stay byte for byte as
    // it was.
    first.saveCurrentAs ("While it read", {});
    EXPECT_TRUE (bytesNow (file()) == damaged);

    releaseRead(); // checks that the two shared one
    first.finishLibraryWork();
    second.finishLibraryWork();

    // The three whole entries survive, with the held save after them.
    const juce::StringArray kept { "Song 1", "Song 2", "Song 3", "While it read" };
    EXPECT_EQ (entryNames (first.savedProgressions), kept);
    EXPECT_EQ (entryNames (second.savedProgressions), kept);
    EXPECT_EQ (entryNames (onDisk().entries), kept);
    // The rewritten file reads back without damage.
    EXPECT_FALSE (LibraryFile::read (file()).mustBeKeptBeforeWriting());

    const auto& trouble = first.libraryTroubleAtStartUp;
    EXPECT_TRUE (trouble.salvaged);
    EXPECT_EQ (trouble.entriesRecovered, 3);
    EXPECT_EQ (trouble.entriesUnreadable, 1);
    EXPECT_EQ (trouble.backup, file().getSiblingFile ("saved_progressions.xml.bak"));
    EXPECT_TRUE (bytesNow (trouble.backup) == damaged) << "the damaged file is kept whole";
    // Only the document that asked first reports the repair.
    EXPECT_FALSE (second.libraryTroubleAtStartUp.salvaged) << "said once, by the window that asked first";
}

TEST_F (LibraryReadInBackground, AnEmptyFolderGetsTheExamplesOnceTheReadLandsAndAFileWithEntriesNever)
{
    {
        // A new home with no file: even the examples wait for the read.
        AppState state (Load::inBackground);
        EXPECT_FALSE (file().exists()) << "not even the examples are written before the read";
        releaseRead();
        state.finishLibraryWork();
        // Three examples, written once the read lands.
        EXPECT_EQ (state.savedProgressions.size(), 3u);
        EXPECT_EQ (entryNames (onDisk().entries), entryNames (state.savedProgressions));
    }

    // A deletion held for a library of one entry leaves it empty, not the examples.
    ScopedLibraryHome other;
    auto one = fiveSongs();
    // Keeps Song 1 only, so one deletion leaves the library empty.
    one.entries.resize (1);
    writeLibrary (one);
    AppState state (Load::inBackground);
    state.deleteSaved (one.entries[0]->id);
    releaseRead();
    state.finishLibraryWork();
    // An empty library that came from the file gets no examples.
    EXPECT_TRUE (state.savedProgressions.empty());
    EXPECT_TRUE (onDisk().entries.empty());
}

TEST_F (LibraryReadInBackground, ADocumentClosedBeforeTheReadLandsStillWritesWhatWasSaved)
{
    writeLibrary (fiveSongs());
    std::thread reader;
    {
        // Closed at the end of this scope while the read is still running on the thread below.
        AppState state (Load::inBackground);
        state.saveCurrentAs ("Saved, then closed", {});
        ASSERT_EQ (heldReads.size(), 1u);
        // The thread is declared outside the scope so it can outlive the document and be joined
        // after it closes.
        reader = std::thread (std::move (heldReads.front()));
        heldReads.clear();
    } // waits for the read, and the hub for the write, before they go
    reader.join();

    EXPECT_EQ (entryNames (onDisk().entries),
               juce::StringArray ({ "Song 1", "Song 2", "Song 3", "Song 4", "Song 5", "Saved, then closed" }));
}

TEST_F (LibraryReadInBackground, AWindowClosedBeforeTheReadLandsLeavesWhatItFoundToBeSaidByTheNext)
{
    // Cut through the second entry, as a crash in the middle of a write leaves it.
    const auto text = LibraryFile::toText (fiveSongs());
    // Cut 30 characters into the second entry, leaving one whole entry.
    const auto cut = text.substring (0, text.indexOf (text.indexOf ("<SavedProgression") + 1, "<SavedProgression") + 30);

    struct Case
    {
        const char* label;
        bool savedBeforeClosing;
    };
    const Case cases[] = {
        { "closed with nothing saved", false },
        { "closed after a save, which it waits to write", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedLibraryHome caseHome;
        ASSERT_TRUE (file().replaceWithText (cut, false, false, nullptr));

        // Held by pointer so it can be closed between the read starting and the read finishing.
        auto first = std::make_unique<AppState> (Load::inBackground);
        AppState second (Load::inBackground);
        if (c.savedBeforeClosing)
            first->saveCurrentAs ("Saved, then closed", {});
        ASSERT_EQ (heldReads.size(), 1u);
        std::thread reader (std::move (heldReads.front()));
        heldReads.clear();
        // Closed while the read runs; the damage it read must then be reported by second.
        first.reset();
        reader.join();
        second.finishLibraryWork();

        const auto& trouble = second.libraryTroubleAtStartUp;
        EXPECT_TRUE (trouble.salvaged) << "the window still open says the file was repaired";
        // Only the first entry survived the cut.
        EXPECT_EQ (trouble.entriesRecovered, 1);
        EXPECT_EQ (trouble.backup, file().getSiblingFile ("saved_progressions.xml.bak"));
        EXPECT_EQ (entryNames (second.savedProgressions), entryNames (onDisk().entries));
    }
}

} // namespace
} // namespace sorvane
