// One library per process: documents see each other's library changes at
// once, a save made by another process shows when the file changes, and two
// windows saving over one entry keep both saves.

#include "DocumentTestSupport.h"
#include "core/document/LibraryHub.h"
#include "core/document/LibraryInProject.h"
#include "core/document/LibraryTestSupport.h"
#include "core/document/StateTree.h"
#include "ui/support/MessageLoop.h"

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <sys/file.h>
#include <unistd.h>

namespace sorvane
{
namespace
{
using namespace test;

class LibrarySharing : public ::testing::Test
{
protected:
    ScopedLibraryHome home;
    const juce::File file = ScopedLibraryHome::libraryFile();

    static const SavedProgression* named (const std::vector<LibraryEntry>& entries, const juce::String& name)
    {
        for (const auto& e : entries)
            if (e->name == name)
                return e.get().get();
        return nullptr;
    }

    /** What another process's save does: the file replaced with one more entry, or one entry changed. */
    void writeAsAnotherProcess (const std::function<void (SavedLibrary&)>& change) const
    {
        const LibraryFile::Lock lock (file);
        auto library = LibraryFile::read (file).library;
        change (library);
        ASSERT_TRUE (LibraryFile::writeAtomically (file, LibraryFile::toText (library)));
    }
};

TEST_F (LibrarySharing, DocumentsOfOneProcessSeeEachOthersLibraryChangesAtOnce)
{
    AppState a;
    AppState b;
    ChangeCounter bChanges { b };
    bChanges.deliveredChanges();

    struct Case
    {
        const char* label;
        std::function<void()> change;
        std::function<bool (const AppState&)> seen;
    };
    const Case cases[] = {
        { "a new entry", [&] { a.saveCurrentAs ("From A", "Ideas"); a.finishLibraryWork(); },
          [] (const AppState& s) { return named (s.savedProgressions, "From A") != nullptr; } },
        { "an update", [&] { a.updateSaved ("From A, again"); a.finishLibraryWork(); },
          [] (const AppState& s) { return named (s.savedProgressions, "From A, again") != nullptr
                                       && named (s.savedProgressions, "From A") == nullptr; } },
        { "a deletion", [&] { a.deleteSaved (a.activeId); a.finishLibraryWork(); },
          [] (const AppState& s) { return named (s.savedProgressions, "From A, again") == nullptr; } },
        { "a fold", [&] { a.setFolderCollapsed ("Default", true); a.finishLibraryWork(); },
          [] (const AppState& s) { return s.savedFolders[0].collapsed; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.change();

        EXPECT_TRUE (c.seen (b)) << "without a write of its own";
        EXPECT_GE (bChanges.deliveredChanges(), 1) << "its panels hear of it";
        EXPECT_FALSE (b.hasUnsavedLibraryChanges());
        EXPECT_EQ (entryNames (b.savedProgressions), entryNames (LibraryFile::read (file).library.entries));
    }

    // A document opened now starts from the same library.
    const AppState c;
    EXPECT_EQ (entryNames (c.savedProgressions), entryNames (a.savedProgressions));
    EXPECT_TRUE (c.savedFolders[0].collapsed);
}

TEST_F (LibrarySharing, ASaveMadeByAnotherProcessShowsWhenTheFileChanges)
{
    AppState document;
    ChangeCounter changes { document };

    writeAsAnotherProcess ([] (SavedLibrary& library)
    {
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = "From elsewhere";
        entry.folder = "Default";
        library.entries.push_back (entry);
    });

    EXPECT_TRUE (runMessageLoopUntil ([&] { return named (document.savedProgressions, "From elsewhere") != nullptr; }))
        << "the file is watched; no reload is needed";
    EXPECT_GE (changes.deliveredChanges(), 1);
    EXPECT_FALSE (document.hasUnsavedLibraryChanges());

    // This document's next save keeps it.
    document.saveCurrentAs ("Mine", {});
    document.finishLibraryWork();
    EXPECT_NE (named (LibraryFile::read (file).library.entries, "From elsewhere"), nullptr);
}

TEST_F (LibrarySharing, AnotherProcessesSaveIsHeardFromTheKernelWithoutALookAtTheFile)
{
    // A user's library folder is there before the program starts.
    ASSERT_TRUE (ScopedLibraryHome::libraryFolder().createDirectory());
    AppState document;
#if JUCE_LINUX || JUCE_BSD
    ASSERT_TRUE (LibraryHub::forFile (file)->isFileNotified()) << "nothing looks at the file now and then";
#endif

    // Another process renames its finished save over the file, as saves do.
    SavedLibrary library;
    SavedProgression entry;
    entry.id = juce::Uuid().toString();
    entry.name = "Renamed into place";
    entry.folder = "Default";
    library.entries.push_back (entry);
    const auto staged = file.getSiblingFile ("staged-by-another-process");
    ASSERT_TRUE (staged.replaceWithText (LibraryFile::toText (library)));
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { "mv", staged.getFullPathName(), file.getFullPathName() }));
    ASSERT_TRUE (other.waitForProcessToFinish (kHangMs));
    ASSERT_EQ (other.getExitCode(), 0u);

    EXPECT_TRUE (runMessageLoopUntil ([&] { return named (document.savedProgressions, "Renamed into place") != nullptr; }));
    EXPECT_FALSE (document.hasUnsavedLibraryChanges());
}

TEST_F (LibrarySharing, TwoWindowsSavingOverOneEntryKeepBothAndSaySo)
{
    struct Case
    {
        const char* label;
        bool otherWindowInThisProcess; // else another process saved it
    };
    const Case cases[] = { { "a window of this process", true }, { "a window of another process", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        file.deleteFile();

        AppState first;
        first.saveCurrentAs ("Song", "Ideas");
        first.finishLibraryWork();
        const auto id = first.activeId;

        AppState second;
        second.loadSaved (id);
        second.progression = { makeChord ("F", "maj7"), makeChord ("G", "7") };

        if (c.otherWindowInThisProcess)
        {
            first.progression = { makeChord ("D", "min7") };
            first.updateSaved ("Song");
            first.finishLibraryWork();
            EXPECT_EQ (first.pendingToast, "Song updated");
        }
        else
        {
            writeAsAnotherProcess ([&] (SavedLibrary& library)
            {
                editable (*LibraryFile::findEntry (library.entries, id)).chords = { makeChord ("D", "min7") };
            });
        }

        second.updateSaved ("Song");
        second.finishLibraryWork();

        const auto onDisk = LibraryFile::read (file).library;
        const auto* theirs = named (onDisk.entries, "Song");
        const auto* mine = named (onDisk.entries, "Song (2)");
        ASSERT_NE (theirs, nullptr);
        ASSERT_NE (mine, nullptr);
        EXPECT_EQ (theirs->id, id);
        EXPECT_EQ (theirs->chords.size(), 1u) << "the earlier save is kept";
        EXPECT_EQ (mine->chords.size(), 2u) << "the later one beside it";
        EXPECT_EQ (mine->folder, "Ideas");
        EXPECT_EQ (second.activeId, mine->id);
        EXPECT_EQ (second.pendingToast, "Song was saved elsewhere meanwhile; yours is kept as Song (2)");
        EXPECT_FALSE (second.hasUnsavedLibraryChanges());

        // From now on the copy is this window's entry: saving again updates it.
        second.updateSaved ("Song (2)");
        second.finishLibraryWork();
        EXPECT_EQ (second.pendingToast, "Song (2) updated");
        EXPECT_EQ (entryNames (LibraryFile::read (file).library.entries).size(), 5) << "three examples and the two saves";
    }
}

TEST_F (LibrarySharing, FoldsMadeWhileAnEarlierFoldIsBeingWrittenAllReachTheFile)
{
    AppState document;
    const auto diskFolders = [&] { return LibraryFile::read (file).library.folders; };

    // The first fold is in the file but not yet handed back to the document:
    // the message loop does not run, so the document still holds the older file.
    document.setFolderCollapsed ("Default", true);
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! diskFolders()[0].collapsed && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    ASSERT_TRUE (diskFolders()[0].collapsed);

    struct Case
    {
        const char* label;
        std::function<void()> change;
        bool defaultCollapsed;
    };
    const Case cases[] = {
        { "opening every folder undoes it", [&] { document.setAllFoldersCollapsed (false); }, false },
        { "folding it again and opening it leaves it open",
          [&] { document.setFolderCollapsed ("Default", true); document.setFolderCollapsed ("Default", false); }, false },
        { "folding it again keeps it folded", [&] { document.setFolderCollapsed ("Default", true); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.change();
        document.finishLibraryWork();
        EXPECT_EQ (diskFolders()[0].collapsed, c.defaultCollapsed);
        EXPECT_EQ (document.savedFolders[0].collapsed, c.defaultCollapsed);
        EXPECT_FALSE (document.hasUnsavedLibraryChanges());
    }
}

TEST_F (LibrarySharing, AProjectsCopyOfTheLibraryFollowsItsChangesAndNeverHoldsLessThanALibraryItHad)
{
    // Large enough that the copy of each change is still being made in the
    // background when it is asked for, often.
    {
        SavedLibrary library;
        library.folders.push_back ({ "Default", 0, false });
        for (int i = 0; i < 1500; ++i)
        {
            SavedProgression entry;
            entry.id = juce::Uuid().toString();
            entry.name = "Progression " + juce::String (i);
            entry.folder = "Default";
            for (int c = 0; c < 8; ++c)
                entry.chords.push_back (makeChord (c % 2 == 0 ? "C" : "G", c % 3 == 0 ? "maj7" : "7"));
            library.entries.push_back (std::move (entry));
        }
        ASSERT_TRUE (LibraryFile::writeAtomically (file, LibraryFile::toText (library)));
    }

    AppState document;
    document.keepLibraryCopyReady();
    const auto namesInCopy = [] (const AppState& s)
    {
        const auto copy = LibraryInProject::expand (s.toValueTree (AppState::LibraryCopy::compressed).getChildWithName (IDs::Saved));
        juce::StringArray names;
        for (const auto& entry : copy)
            names.add (entry[IDs::Name].toString());
        return names;
    };

    // The first request holds the library as it is: with no earlier copy, nothing less will do.
    EXPECT_EQ (namesInCopy (document), entryNames (document.savedProgressions));

    for (int i = 0; i < 4; ++i)
    {
        const auto before = entryNames (document.savedProgressions);
        if (i % 2 == 0)
            document.saveCurrentAs ("Mine " + juce::String (i), "Default");
        else
            document.deleteSaved (document.savedProgressions[(size_t) i]->id);
        document.finishLibraryWork();
        const auto after = entryNames (document.savedProgressions);
        ASSERT_NE (before, after);

        // Asked at once: the changed library, or while its copy is still
        // being made, the one before it, whole.
        const auto asked = namesInCopy (document);
        EXPECT_TRUE (asked == after || asked == before) << i;
    }

    // Once made, every document of the process gets the library as it is.
    const AppState another;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (namesInCopy (another) != entryNames (document.savedProgressions) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    EXPECT_EQ (namesInCopy (another), entryNames (document.savedProgressions));
    EXPECT_EQ (namesInCopy (document), entryNames (document.savedProgressions));
}

TEST_F (LibrarySharing, ADocumentOpenedWhereAClosedOneWasTakesNoneOfItsWriteForItsOwn)
{
    // Another document keeps the process's library, and its writer, alive.
    const AppState keeper;

    // Documents are told apart by where they live: a window closed and
    // another opened may well be given the same memory, as here.
    alignas (AppState) unsigned char place[sizeof (AppState)];
    auto* closed = new (place) AppState();
    struct EndsWhateverLivesThere
    {
        unsigned char* place;
        ~EndsWhateverLivesThere() { std::launder (reinterpret_cast<AppState*> (place))->~AppState(); }
    } const ends { place };

    juce::String savedId;
    {
        // The writer takes the save, then waits here for the file while the
        // window closes and another opens.
        const LibraryFile::Lock elsewhere (file);
        ASSERT_TRUE (elsewhere.isHeld());
        closed->saveCurrentAs ("Saved, then closed", {});
        savedId = closed->activeId;

        const auto queue = ::open (file.getSiblingFile ("." + file.getFileNameWithoutExtension() + ".queue")
                                       .getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
        ASSERT_GE (queue, 0);
        while (::flock (queue, LOCK_EX | LOCK_NB) == 0) // free until the writer waits in line for the file
        {
            ::flock (queue, LOCK_UN);
            juce::Thread::sleep (1);
        }
        ::close (queue);

        closed->~AppState();
        new (place) AppState();
    }
    auto& opened = *std::launder (reinterpret_cast<AppState*> (place));

    opened.finishLibraryWork();
    const auto onDisk = LibraryFile::read (file).library;
    if (LibraryFile::findEntry (onDisk.entries, savedId) == onDisk.entries.end())
        GTEST_SKIP() << "the file stayed locked longer than a write waits for it";

    EXPECT_NE (named (opened.savedProgressions, "Saved, then closed"), nullptr) << "the window shows what the file holds";
    EXPECT_FALSE (opened.hasUnsavedLibraryChanges());

    // Its next write keeps the entry it never touched.
    EXPECT_TRUE (opened.writeSavedToDisk());
    EXPECT_NE (named (LibraryFile::read (file).library.entries, "Saved, then closed"), nullptr);
    EXPECT_EQ (entryNames (opened.savedProgressions), entryNames (LibraryFile::read (file).library.entries));
}

/** Another program (a sync tool: it takes no lock) replaces the file with
    one more entry, once, at the moment a hook gives. */
struct ReplacementOnce
{
    juce::File file;
    juce::String name;
    std::atomic<bool> done { false };

    void operator()()
    {
        if (done.exchange (true))
            return;
        auto library = LibraryFile::read (file).library;
        SavedProgression entry;
        entry.id = juce::Uuid().toString();
        entry.name = name;
        entry.folder = "Default";
        library.entries.push_back (entry);
        LibraryFile::writeAtomically (file, library);
    }
};

TEST_F (LibrarySharing, AFileReplacedWhileItIsReadOrWrittenLosesNoEntry)
{
    struct Case
    {
        const char* label;
        bool duringRead; // else while the save's text is written, before its rename
    };
    const Case cases[] = {
        { "replaced during the read at start-up", true },
        { "replaced during a save's write", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        {
            AppState seeding;
            seeding.saveCurrentAs (juce::String ("Before ") + c.label, "Ideas");
            seeding.finishLibraryWork();
        } // the next document reads the file itself

        auto replacement = std::make_shared<ReplacementOnce>();
        replacement->file = file;
        replacement->name = juce::String ("Theirs ") + c.label;
        const std::function<void()> replace = [replacement] { (*replacement)(); };
        LibraryHub::setRaceHooks ({ c.duringRead ? replace : std::function<void()>(), c.duringRead ? std::function<void()>() : replace });
        {
            AppState document;
            document.saveCurrentAs (juce::String ("Mine ") + c.label, "Ideas");
            document.finishLibraryWork();
            LibraryHub::setRaceHooks ({});

            EXPECT_FALSE (document.pendingToastIsError);
            const auto names = entryNames (LibraryFile::read (file).library.entries);
            EXPECT_TRUE (replacement->done);
            for (const auto* name : { "Before ", "Theirs ", "Mine " })
                EXPECT_TRUE (names.contains (juce::String (name) + c.label)) << name;
        }
    }
}

TEST_F (LibrarySharing, ABusyLockIsWaitedForAndNeverFailsASave)
{
    AppState document;
    {
        // Another process holds the lock longer than one wait for it.
        const LibraryFile::Lock held (file);
        ASSERT_TRUE (held.isHeld());
        document.saveCurrentAs ("While the lock is held", {});
        std::this_thread::sleep_for (std::chrono::milliseconds (3500));
    }
    document.finishLibraryWork();

    EXPECT_FALSE (document.pendingToastIsError) << document.pendingToast;
    EXPECT_NE (named (LibraryFile::read (file).library.entries, "While the lock is held"), nullptr);
}

TEST_F (LibrarySharing, AWriteOnTheSpotWaitsForABusyLock)
{
    AppState document;
    document.finishLibraryWork();
    SavedProgression entry;
    entry.id = juce::Uuid().toString();
    entry.name = "Written while the lock was held";
    entry.folder = "Default";
    document.savedProgressions.push_back (entry);

    // Another process holds the lock longer than one wait for it.
    std::atomic<bool> held { false };
    std::thread holder ([&]
    {
        const LibraryFile::Lock lock (file);
        held = lock.isHeld();
        std::this_thread::sleep_for (std::chrono::milliseconds (3500));
    });
    while (! held)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const bool written = document.writeSavedToDisk();
    holder.join();

    EXPECT_TRUE (written);
    EXPECT_NE (named (LibraryFile::read (file).library.entries, "Written while the lock was held"), nullptr);
    EXPECT_FALSE (document.hasUnsavedLibraryChanges());
}

TEST_F (LibrarySharing, AFileReplacedAtEveryWriteFailsTheSaveOpenlyAndKeepsIt)
{
    {
        AppState seeding;
        seeding.saveCurrentAs ("Before", "Ideas");
        seeding.finishLibraryWork();
    } // the next document reads the file itself

    // Another program replaces the file just before every rename.
    std::atomic<int> replacements { 0 };
    LibraryHub::setRaceHooks ({ {}, [&]
    {
        auto library = LibraryFile::read (file).library;
        SavedProgression theirs;
        theirs.id = juce::Uuid().toString();
        theirs.name = "Theirs " + juce::String (++replacements);
        theirs.folder = "Default";
        library.entries.push_back (theirs);
        LibraryFile::writeAtomically (file, library);
    } });

    AppState document;
    document.saveCurrentAs ("Mine", "Ideas");
    document.finishLibraryWork();
    LibraryHub::setRaceHooks ({});

    EXPECT_EQ (replacements.load(), LibraryHub::kMostWriteRounds) << "the write gives up";
    EXPECT_TRUE (document.pendingToastIsError);
    EXPECT_EQ (document.pendingToast, "Couldn't save library");
    EXPECT_NE (named (document.savedProgressions, "Mine"), nullptr) << "the entry stays in the window";
    EXPECT_TRUE (document.hasUnsavedLibraryChanges());
    const auto names = entryNames (LibraryFile::read (file).library.entries);
    EXPECT_FALSE (names.contains ("Mine"));
    EXPECT_TRUE (names.contains ("Theirs " + juce::String (LibraryHub::kMostWriteRounds))) << "the other program's file stands";

    // The next save carries it, beside everything the other program wrote.
    document.pendingToast = {}; // taken, as the window's notices take it
    document.pendingToastIsError = false;
    document.saveCurrentAs ("Mine, again", "Ideas");
    document.finishLibraryWork();
    EXPECT_FALSE (document.pendingToastIsError) << document.pendingToast;
    EXPECT_FALSE (document.hasUnsavedLibraryChanges());
    const auto after = entryNames (LibraryFile::read (file).library.entries);
    for (const auto* name : { "Before", "Mine", "Mine, again", "Theirs 1" })
        EXPECT_TRUE (after.contains (name)) << name;
    EXPECT_TRUE (after.contains ("Theirs " + juce::String (LibraryHub::kMostWriteRounds)));
}

} // namespace
} // namespace sorvane
