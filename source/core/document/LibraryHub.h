#pragma once

// Internal to the document folder: the library file as one process knows it.
// Every document of the process (the program's, each plug-in instance's)
// shares what was last read or written, so a new instance costs no read and
// a save in one is seen by the others at once. Saves made by other processes
// are noticed when the file system says the file changed (its size, time and
// identity tell whether it did) and read in the background. Folding writes in the background too: a fold is a
// click, and writing a large library takes longer than a frame. The read at
// start-up runs in the background as well, so that a window can paint before
// a large library is in memory; documents hold their library actions until
// it has landed.

#include "core/document/DocumentRecords.h"
#include "core/document/LibraryFile.h"
#include "core/files/FileStamp.h"
#include "core/files/FileWatch.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <optional>
#include <memory>
#include <map>
#include <mutex>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace sorvane
{

/** A library as some read or write filed it: shared, never changed. */
using FiledLibrary = std::shared_ptr<const SavedLibrary>;

/** One action's change of the library (a save, an update, a deletion), for
    the writer thread to merge into the file. */
struct LibraryChange
{
    std::vector<LibraryEntry> put;         // entries added or changed, found by id
    std::vector<juce::String> removed;     // ids of entries deleted
    /** An update's entry as the window last saw it: when the file holds
        another version by then, that one stays and this save becomes a copy
        beside it. */
    std::optional<SavedProgression> seen;
    std::vector<SavedFolder> folders;      // the document's folders (a save may add one)
    FiledLibrary base;                     // the library the document's lists start from
    /** Instead of put and removed: the document's whole lists, merged
        against base (an earlier write failed, and this one carries it too). */
    std::shared_ptr<const SavedLibrary> whole;
};

/** What became of one LibraryChange. */
struct SaveOutcome
{
    juce::uint64 ticket = 0;
    bool written = false;
    /** When another version was kept: the entry's id, and its copy's id and name. */
    juce::String id, copyId, copyName;
};

class LibraryHub;

/** What the start-up read found, for the documents that waited for it. */
struct StartUpRead
{
    /** The library as this read (and the write of a repaired or seeded
        library) left the file. */
    FiledLibrary filed;
    /** What a document's lists start as: `filed`, or the examples where the
        file had no entries and they could not be written. */
    FiledLibrary lists;
    /** The entries of `lists` with room to grow, copied in the background for
        the first document that takes them; later ones copy for themselves. */
    std::vector<LibraryEntry> firstCopy;
    bool firstCopyTaken = false;

    // What the user should hear of, told by the document that asked first.
    juce::File backup;        // a kept copy of a damaged or unusable file
    bool salvaged = false;    // the file was damaged; entries below were read from it
    int entriesRecovered = 0, entriesUnreadable = 0;
    bool notWritable = false; // the library folder takes no file, or the library's name is a folder
};

/** Reads the library file for a document starting up, under the lock: a
    damaged or unusable file is backed up, a damaged one's entries salvaged,
    temporary files a crash left removed, and an empty library seeded with
    the examples; a library that was repaired or seeded is written at once.
    What it filed is set as the hub's current library. Any thread. */
StartUpRead readLibraryAtStartUp (LibraryHub& hub);

class LibraryHub : public std::enable_shared_from_this<LibraryHub>
{
public:
    /** The hub of this library file, made when no document of the process holds one. */
    static std::shared_ptr<LibraryHub> forFile (const juce::File& file);

    explicit LibraryHub (const juce::File& file);
    ~LibraryHub();

    const juce::File file;

    /** The process that made it: a forked copy has no writer thread, and makes a hub of its own. */
    const int process;

    /** The library last read or written by this process, and the file's stamp
        just after; a null library when none is known. Any thread. */
    std::pair<FiledLibrary, FileStamp> current() const;

    /** The library a read or write under the lock left in the file; tells
        every other document of the process. Message thread. */
    void publish (FiledLibrary library, FileStamp stamp, const void* from);
    /** As publish, telling no one (a start-up read). */
    void setCurrent (FiledLibrary library, FileStamp stamp);

    /** A document of the process: how it takes in a library filed by
        another or by the writer thread, with what became of its own changes
        written there and, when the library is exactly one the document may
        have started from with only its own changes applied, those; and how it
        hears that a background write of its fold failed. */
    struct Document
    {
        const void* owner = nullptr;
        std::function<void (FiledLibrary library, std::vector<SaveOutcome> outcomes, std::vector<FiledLibrary> exactlyFrom)> adopt;
        std::function<void()> writeFailed;
        /** The start-up read it waited for has landed; `first`: it asked first. */
        std::function<void (const std::shared_ptr<StartUpRead>& read, bool first)> landed;
    };
    void attach (Document document);
    void detach (const void* owner);

    /** Has the file read for this document in the background: one read for
        every document that asks before it lands, each told through its
        `landed` on the message thread. A read that may wait is begun
        kPutOffReadMs later, unless a document asks for one now, waits for
        it (finishStartUpRead) or calls beginPutOffRead first. Message thread. */
    enum class ReadStart { now, afterAMoment };
    void readAtStartUp (const void* owner, ReadStart start = ReadStart::now);
    /** Begins a start-up read put off for its moment now. Message thread. */
    void beginPutOffRead();
    /** Past a host's setting up of the instances it makes or restores. */
    static constexpr int kPutOffReadMs = 1000;

    /** Waits for the start-up read under way, if any, and hands it to the
        documents waiting for it now. Message thread. */
    void finishStartUpRead();

    /** A document about to go before the start-up read lands: what the read
        found is told by the next document waiting for it, if any. Message thread. */
    void leaveStartUpNotices (const void* owner);

    /** Runs a start-up read: by default the writer thread does, before any
        write. A test may keep the read and run it when it chooses, to act
        while it is under way, on a thread of its own while no write of the
        hub runs. Process-wide; an empty runner
        restores the default. Message thread. */
    using ReadRunner = std::function<void (std::function<void()> read)>;
    static void runStartUpReadsWith (ReadRunner runner);

    /** Calls at the moments another program may replace the file, for a
        test to do so: just after a read's bytes are read, and just before a
        write takes the lock to rename. Run on the thread that reads or
        writes. Process-wide; set while no read or write runs. */
    struct RaceHooks
    {
        std::function<void()> afterRead, beforeRename;
    };
    static void setRaceHooks (RaceHooks hooks);
    static const RaceHooks& raceHooks();

    /** Merges these folder flags (changed from `base`) into the file on the
        writer thread. A newer call from the same document replaces one still
        waiting, and every waiting one goes into one write, so a burst of
        folds costs one write. While an earlier fold of the document is being
        written or not yet handed back to it, the change is counted from what
        that fold wrote, not from the document's older view of the file. */
    void writeFoldersLater (std::vector<SavedFolder> base, std::vector<SavedFolder> mine, const void* from);

    /** Merges this change into the file on the writer thread, after the
        changes sent before it; what became of it reaches the document's
        adopt with the library written. Returns its ticket. Message thread. */
    juce::uint64 writeChangeLater (LibraryChange change, const void* from);

    /** Waits for the writer thread to finish what it has, then hands its
        results to the documents. Message thread. */
    void finishBackgroundWork();
    /** Whether finishBackgroundWork() would wait: writes, a read or a reload
        still under way. Any thread; never waits itself. */
    bool isBusy() const;

    /** Whether the kernel tells of changes to the file made elsewhere (else
        it is looked at now and then). Message thread. */
    bool isFileNotified() const noexcept { return watch != nullptr && watch->isNotified(); }

    /** From now on the writer thread makes the compressed copy of the
        library for a host's project (LibraryInProject::compress of its
        entries) in the background whenever the process files another
        library, the one filed now first: a plug-in instance asks for it as
        it is made, since a host asks for the new instance's state at once. */
    void keepCopyReady();

    /** From now on, where a copy of this library is kept on disk (a plug-in
        process has met it), the writer thread makes that copy again once the
        library has been left alone for kQuietBeforeKeptCopy after a change:
        what this process changes reaches a host's next instance with nothing
        to wait for. Where none is kept, nothing is made, so a process of a
        musician who never uses the plug-in spends nothing on it. The
        program's call. */
    void keepKeptCopyFresh();
    static constexpr std::chrono::milliseconds kQuietBeforeKeptCopy { 1000 };

    /** The compressed copy of this library, kept ready from the first call
        on (see keepCopyReady). While one of it is being made the call waits
        for it; when an earlier library's copy can stand in, no longer than
        kLongestCopyWait, and that copy is returned (the next request finds
        this one). Made here when none is under way. Any thread. */
    std::shared_ptr<const juce::MemoryBlock> compressedCopyOf (const FiledLibrary& library);

    /** The compressed copy of the library as its file holds it now, with
        nothing read: this process's, or one an earlier process kept on disk
        (LibraryCopyOnDisk) while the file has not changed since; else null.
        Any thread. */
    std::shared_ptr<const juce::MemoryBlock> copyOfFileAsItIs();

    /** How many times one write builds its text again for a file another
        writer replaced meanwhile, before it counts as failed. */
    static constexpr int kMostWriteRounds = 8;
    /** Rounds that build the text outside the lock; later ones hold it from
        the read to the rename. */
    static constexpr int kOptimisticWriteRounds = 3;

    /** A moment beside a host's save: about the copy of 10,000 entries of
        four to eight chords at rest, far less than that of 100,000. */
    static constexpr std::chrono::milliseconds kLongestCopyWait { 40 };

private:
    struct FolderJob
    {
        std::vector<SavedFolder> base, mine;
        const void* from = nullptr;
    };

    struct SaveJob
    {
        LibraryChange change;
        const void* from = nullptr;
        juce::uint64 ticket = 0;
    };

    /** Reads, keeps the result for delivery and posts it. Any thread. */
    void runStartUpRead();
    /** Message thread: the documents waiting for the start-up read take it in. */
    void deliverStartUpRead();

    /** The watch's call: a file that differs from what was last seen is read. */
    void fileMayHaveChanged();
    void runWriter();
    void writeJobs (const std::vector<FolderJob>& folds, const std::vector<SaveJob>& saves);
    /** Waits for the lock across processes as long as another holds it;
        false only when it cannot be had at all (or a quit waited long enough). */
    bool takeLock (std::optional<LibraryFile::Lock>& lock);
    void reloadChangedFile();
    /** Posts the delivery of the writer's results to the message thread. */
    void postDelivery();
    /** Message thread: every document adopts the current library; failed writes are reported. */
    void deliver();

    mutable std::mutex mutex;
    FiledLibrary filed;
    FileStamp stamp;
    FileStamp lastSeen; // what the watch last saw; a file it could not use is not read again until it changes
    std::vector<Document> documents;
    std::vector<const void*> failedFor;
    /** The attached document of this owner; null once it detached. */
    const Document* find (const void* owner) const;
    std::vector<const void*> owners() const;

    std::vector<FolderJob> pendingFolders;
    std::vector<SaveJob> pendingSaves;
    juce::uint64 lastTicket = 0;
    /** By document: what became of its changes, until delivered. */
    std::map<const void*, std::vector<SaveOutcome>> outcomesFor;
    /** By document: libraries each of which is exactly the one before with
        only this document's changes applied, the last one filed now. */
    std::map<const void*, std::vector<FiledLibrary>> exactChains;
    /** The documents whose folds the writer is writing now. */
    std::vector<const void*> writingFor;
    /** Documents that went while the writer was writing: what became of
        their changes there is kept for no one, since a document opened
        meanwhile may live where one of them lived. Under the mutex. */
    std::vector<const void*> goneWhileWriting;
    bool wentWhileWriting (const void* owner) const;
    /** By document: the flags of its last fold the writer took, until the
        document has adopted a library holding every fold it sent. */
    std::map<const void*, std::vector<SavedFolder>> sentFolders;
    bool pendingReload = false;
    bool working = false;

    // The start-up read: under way from its start until its result is kept,
    // which waits for the message thread to hand it to the documents.
    bool startUpReadDue = false; // for the writer thread, which runs it before anything else
    bool startUpReadPutOff = false; // asked for, and not begun until its moment
    bool putOffTimed = false; // the writer thread asks for it at putOffUntil
    std::chrono::steady_clock::time_point putOffUntil;
    void beginStartUpRead();
    bool startUpReadUnderWay = false;
    std::shared_ptr<StartUpRead> startUpResult;
    std::vector<const void*> waitingForRead; // message thread
    const void* readAskedFirstBy = nullptr;  // message thread

    // The compressed copy for projects: asked for once, then kept ready.
    bool copyWanted = false;
    FiledLibrary copyMadeOf, copyBeingMadeOf;
    std::shared_ptr<const juce::MemoryBlock> copyBytes;
    /** Whether the writer thread has a copy to make. Under the mutex. */
    bool copyDue() const;
    void makeCopy (std::unique_lock<std::mutex>& hold);
    // Kept on disk too, for the next process's first request.
    FiledLibrary copyOnDiskOf;
    std::shared_ptr<const juce::MemoryBlock> copyFromDisk;
    FileStamp copyFromDiskStamp;
    /** Whether the writer thread has the copy to keep on disk. Under the mutex. */
    bool copyOnDiskDue() const;
    void keepCopyOnDisk (std::unique_lock<std::mutex>& hold);

    // The kept copy made again after this process's changes (keepKeptCopyFresh).
    bool freshCopyWanted = false;
    std::chrono::steady_clock::time_point freshCopyAt;
    /** Whether the kept copy waits only for its moment. Under the mutex. */
    bool freshCopyPending() const;
    bool freshCopyDue() const;
    void keepFreshCopy (std::unique_lock<std::mutex>& hold);
    /** The writer thread's next moment to wake without being woken, if any. Under the mutex. */
    std::optional<std::chrono::steady_clock::time_point> nextMoment() const;

    bool quitting = false;
    std::condition_variable wake, idle;
    std::thread writer;
    std::unique_ptr<FileWatch> watch;

    JUCE_DECLARE_NON_COPYABLE (LibraryHub)
};

} // namespace sorvane
