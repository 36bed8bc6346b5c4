#include "core/document/LibraryHub.h"

#include "core/document/LibraryCopyOnDisk.h"
#include "core/document/LibraryFile.h"
#include "core/document/LibraryInProject.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace sorvane
{

namespace
{
    /** Where the file system cannot tell of changes: often enough that a
        save in another window shows within a moment; one stat call is all
        it costs. */
    constexpr int kWatchIntervalMs = 1000;

    int currentProcess()
    {
       #if JUCE_WINDOWS
        return 0;
       #else
        return (int) ::getpid();
       #endif
    }

    /** Who runs start-up reads; empty: the writer thread. Message thread. */
    LibraryHub::ReadRunner& startUpReadRunner()
    {
        static LibraryHub::ReadRunner runner;
        return runner;
    }

    /** The hubs of the process by file path. Message thread. */
    std::map<juce::String, std::weak_ptr<LibraryHub>>& hubs()
    {
        static std::map<juce::String, std::weak_ptr<LibraryHub>> byPath;
        return byPath;
    }
} // namespace

//==============================================================================
std::shared_ptr<LibraryHub> LibraryHub::forFile (const juce::File& file)
{
    auto& slot = hubs()[file.getFullPathName()];
    if (auto hub = slot.lock(); hub != nullptr && hub->process == currentProcess())
        return hub;

    auto hub = std::make_shared<LibraryHub> (file);
    slot = hub;
    return hub;
}

LibraryHub::LibraryHub (const juce::File& f) : file (f), process (currentProcess())
{
    writer = std::thread ([this] { runWriter(); });
    watch = std::make_unique<FileWatch> (file, [this] { fileMayHaveChanged(); }, kWatchIntervalMs);
}

LibraryHub::~LibraryHub()
{
    watch.reset();

    {
        const std::lock_guard<std::mutex> hold (mutex);
        quitting = true;
    }
    wake.notify_all();
    writer.join(); // a fold waiting to be written is written before the process ends

    auto& byPath = hubs();
    if (const auto it = byPath.find (file.getFullPathName()); it != byPath.end() && it->second.expired())
        byPath.erase (it);
}

std::pair<FiledLibrary, FileStamp> LibraryHub::current() const
{
    const std::lock_guard<std::mutex> hold (mutex);
    return { filed, stamp };
}

void LibraryHub::setCurrent (FiledLibrary library, FileStamp newStamp)
{
    bool copy = false;
    {
        const std::lock_guard<std::mutex> hold (mutex);
        filed = std::move (library);
        stamp = newStamp;
        lastSeen = newStamp;
        // The file as an earlier process made its copy: that copy is this library's.
        if (copyFromDisk != nullptr && filed != nullptr && newStamp.size >= 0 && newStamp == copyFromDiskStamp)
        {
            copyMadeOf = copyOnDiskOf = filed;
            copyBytes = copyFromDisk;
        }
        copyFromDisk.reset(); // of an earlier file, or now the library's own
        copy = copyDue();
        // A burst of changes makes the kept copy once, after the last.
        if (freshCopyWanted)
        {
            freshCopyAt = std::chrono::steady_clock::now() + kQuietBeforeKeptCopy;
            copy = true;
        }
    }
    if (copy)
        wake.notify_all();
}

bool LibraryHub::copyDue() const
{
    return copyWanted && ! quitting && filed != nullptr && filed != copyMadeOf && copyBeingMadeOf == nullptr;
}

bool LibraryHub::copyOnDiskDue() const
{
    return copyWanted && ! quitting && filed != nullptr && copyMadeOf == filed && copyBytes != nullptr && copyOnDiskOf != filed
           && stamp.size >= 0;
}

void LibraryHub::keepCopyOnDisk (std::unique_lock<std::mutex>& hold)
{
    // Marked first: a copy that cannot be kept is not tried again for this library.
    copyOnDiskOf = filed;
    const auto bytes = copyBytes;
    const auto of = stamp;
    hold.unlock();
    LibraryCopyOnDisk::write (file, of, *bytes);
    hold.lock();
}

void LibraryHub::keepKeptCopyFresh()
{
    {
        const std::lock_guard<std::mutex> hold (mutex);
        freshCopyWanted = true;
        freshCopyAt = std::chrono::steady_clock::now() + kQuietBeforeKeptCopy;
    }
    wake.notify_all();
}

bool LibraryHub::freshCopyPending() const
{
    // Writes and reads due come first in the writer's loop, and each files a
    // library that sets the copy's moment again.
    return freshCopyWanted && ! copyWanted && ! quitting && filed != nullptr && copyOnDiskOf != filed && stamp.size >= 0;
}

bool LibraryHub::freshCopyDue() const
{
    return freshCopyPending() && std::chrono::steady_clock::now() >= freshCopyAt;
}

std::optional<std::chrono::steady_clock::time_point> LibraryHub::nextMoment() const
{
    std::optional<std::chrono::steady_clock::time_point> moment;
    if (putOffTimed)
        moment = putOffUntil;
    if (freshCopyPending() && (! moment.has_value() || freshCopyAt < *moment))
        moment = freshCopyAt;
    return moment;
}

void LibraryHub::keepFreshCopy (std::unique_lock<std::mutex>& hold)
{
    // Marked first: tried once for each library the process files.
    copyOnDiskOf = filed;
    const auto of = filed;
    const auto at = stamp;
    hold.unlock();
    // Made only to replace a copy that stands for an earlier file; the stamp
    // is the one these entries were filed with, so a file changed meanwhile
    // leaves a copy that is never taken.
    if (LibraryCopyOnDisk::isKept (file) && ! LibraryCopyOnDisk::isKeptFor (file, at))
        if (const auto bytes = LibraryInProject::compress (of->entries); bytes.getSize() > 0)
            LibraryCopyOnDisk::write (file, at, bytes);
    hold.lock();
}

std::shared_ptr<const juce::MemoryBlock> LibraryHub::copyOfFileAsItIs()
{
    const auto now = FileStamp::of (file);
    if (now.size < 0)
        return nullptr;
    {
        const std::lock_guard<std::mutex> hold (mutex);
        if (filed != nullptr && copyMadeOf == filed && copyBytes != nullptr && stamp == now)
            return copyBytes;
        if (copyFromDisk != nullptr && copyFromDiskStamp == now)
            return copyFromDisk;
    }

    auto kept = LibraryCopyOnDisk::read (file, now);
    if (kept != nullptr)
    {
        const std::lock_guard<std::mutex> hold (mutex);
        copyFromDisk = kept;
        copyFromDiskStamp = now;
    }
    return kept;
}

void LibraryHub::makeCopy (std::unique_lock<std::mutex>& hold)
{
    auto of = filed;
    copyBeingMadeOf = of;
    hold.unlock();
    auto bytes = std::make_shared<const juce::MemoryBlock> (LibraryInProject::compress (of->entries));
    hold.lock();
    copyBeingMadeOf = nullptr;
    copyMadeOf = std::move (of);
    copyBytes = std::move (bytes);
    idle.notify_all();
}

void LibraryHub::keepCopyReady()
{
    bool copy = false;
    {
        const std::lock_guard<std::mutex> hold (mutex);
        copyWanted = true;
        copy = copyDue();
    }
    if (copy)
        wake.notify_all();
}

std::shared_ptr<const juce::MemoryBlock> LibraryHub::compressedCopyOf (const FiledLibrary& library)
{
    keepCopyReady();

    std::unique_lock<std::mutex> hold (mutex);
    // Under way too: due, with the writer about to start it (it was woken just now).
    const auto made = [&]
    {
        const bool writerFree = ! working && pendingFolders.empty() && pendingSaves.empty() && ! pendingReload;
        return copyBeingMadeOf != library && ! (library == filed && copyDue() && writerFree);
    };
    if (copyBytes == nullptr)
        idle.wait (hold, made); // nothing can stand in, and a second copy made here would be no sooner
    else if (! idle.wait_for (hold, kLongestCopyWait, made))
        return copyBytes; // the library as it was before its latest change

    if (copyMadeOf == library && copyBytes != nullptr)
        return copyBytes;
    hold.unlock();
    auto bytes = std::make_shared<const juce::MemoryBlock> (LibraryInProject::compress (library->entries));
    hold.lock();

    // Kept only while it is of the library the process holds now.
    if (library == filed)
    {
        copyMadeOf = library;
        copyBytes = bytes;
    }
    const bool keep = copyOnDiskDue();
    hold.unlock();
    if (keep)
        wake.notify_all();
    return bytes;
}

void LibraryHub::publish (FiledLibrary library, FileStamp newStamp, const void* from)
{
    setCurrent (library, newStamp);

    for (const auto* owner : owners())
        if (const auto* document = find (owner); document != nullptr && owner != from)
        {
            const auto adopt = document->adopt; // the list may change while it runs
            adopt (library, {}, {});
        }
}

std::vector<const void*> LibraryHub::owners() const
{
    // A document may detach while another adopts (a panel closing a window):
    // callers look each one up again before telling it.
    std::vector<const void*> result;
    for (const auto& document : documents)
        result.push_back (document.owner);
    return result;
}

bool LibraryHub::wentWhileWriting (const void* owner) const
{
    return std::find (goneWhileWriting.begin(), goneWhileWriting.end(), owner) != goneWhileWriting.end();
}

const LibraryHub::Document* LibraryHub::find (const void* owner) const
{
    const auto it = std::find_if (documents.begin(), documents.end(), [owner] (const Document& d) { return d.owner == owner; });
    return it != documents.end() ? &*it : nullptr;
}

void LibraryHub::attach (Document document) { documents.push_back (std::move (document)); }

void LibraryHub::detach (const void* owner)
{
    documents.erase (std::remove_if (documents.begin(), documents.end(), [owner] (const Document& d) { return d.owner == owner; }),
                     documents.end());

    // What the start-up read found is told to the next document waiting for it.
    waitingForRead.erase (std::remove (waitingForRead.begin(), waitingForRead.end(), owner), waitingForRead.end());
    if (readAskedFirstBy == owner)
        readAskedFirstBy = waitingForRead.empty() ? nullptr : waitingForRead.front();

    const std::lock_guard<std::mutex> hold (mutex);
    failedFor.erase (std::remove (failedFor.begin(), failedFor.end(), owner), failedFor.end());
    if (working)
        goneWhileWriting.push_back (owner);

    // Its folds and saves are still written; there is no one left to tell of a failure.
    for (auto& job : pendingFolders)
        if (job.from == owner)
            job.from = nullptr;
    for (auto& job : pendingSaves)
        if (job.from == owner)
            job.from = nullptr;
    sentFolders.erase (owner);
    outcomesFor.erase (owner);
    exactChains.erase (owner);
}

//==============================================================================
void LibraryHub::runStartUpReadsWith (ReadRunner runner) { startUpReadRunner() = std::move (runner); }

namespace
{
    LibraryHub::RaceHooks& hooks()
    {
        static LibraryHub::RaceHooks set;
        return set;
    }

    void call (const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
} // namespace

void LibraryHub::setRaceHooks (RaceHooks set) { hooks() = std::move (set); }
const LibraryHub::RaceHooks& LibraryHub::raceHooks() { return hooks(); }

void LibraryHub::readAtStartUp (const void* owner, ReadStart start)
{
    waitingForRead.push_back (owner);
    if (readAskedFirstBy == nullptr)
        readAskedFirstBy = owner;

    if (start == ReadStart::afterAMoment && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        {
            const std::lock_guard<std::mutex> hold (mutex);
            if (startUpReadUnderWay || startUpResult != nullptr || startUpReadPutOff)
                return;
            // The writer thread keeps the time: nothing is left behind by a
            // hub that goes first (a host scanning the plug-in).
            startUpReadPutOff = putOffTimed = true;
            putOffUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds (kPutOffReadMs);
        }
        wake.notify_all();
        return;
    }
    beginStartUpRead();
}

void LibraryHub::beginPutOffRead()
{
    {
        const std::lock_guard<std::mutex> hold (mutex);
        if (! startUpReadPutOff)
            return;
    }
    beginStartUpRead();
}

void LibraryHub::beginStartUpRead()
{
    {
        const std::lock_guard<std::mutex> hold (mutex);
        // A read under way, or one done and not yet handed out, serves this document too.
        if (startUpReadUnderWay || startUpResult != nullptr)
            return;
        startUpReadPutOff = putOffTimed = false;
        startUpReadUnderWay = true;
    }

    if (const auto& runner = startUpReadRunner())
    {
        runner ([weak = weak_from_this()]
        {
            if (const auto hub = weak.lock())
                hub->runStartUpRead();
        });
        return;
    }

    {
        const std::lock_guard<std::mutex> hold (mutex);
        startUpReadDue = true;
    }
    wake.notify_all();
}

void LibraryHub::runStartUpRead()
{
    auto read = std::make_shared<StartUpRead> (readLibraryAtStartUp (*this));
    {
        const std::lock_guard<std::mutex> hold (mutex);
        startUpResult = std::move (read);
        startUpReadUnderWay = false;
    }
    idle.notify_all();

    juce::MessageManager::callAsync ([weak = weak_from_this()]
    {
        if (const auto hub = weak.lock())
            hub->deliverStartUpRead();
    });
}

void LibraryHub::finishStartUpRead()
{
    beginPutOffRead(); // nothing may wait for a read not begun
    {
        std::unique_lock<std::mutex> hold (mutex);
        idle.wait (hold, [this] { return ! startUpReadUnderWay; });
    }
    deliverStartUpRead();
}

void LibraryHub::leaveStartUpNotices (const void* owner)
{
    if (readAskedFirstBy != owner)
        return;

    const auto next = std::find_if (waitingForRead.begin(), waitingForRead.end(), [owner] (const void* o) { return o != owner; });
    readAskedFirstBy = next != waitingForRead.end() ? *next : nullptr;
}

void LibraryHub::deliverStartUpRead()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED // the documents' lists change here
    std::shared_ptr<StartUpRead> read;
    {
        const std::lock_guard<std::mutex> hold (mutex);
        read.swap (startUpResult);
    }
    if (read == nullptr)
        return; // handed out already

    std::vector<const void*> waiting;
    waiting.swap (waitingForRead);
    const auto* first = readAskedFirstBy;
    readAskedFirstBy = nullptr;

    bool othersOpen = false;
    for (const auto* owner : owners())
        othersOpen = othersOpen || std::find (waiting.begin(), waiting.end(), owner) == waiting.end();

    for (const auto* owner : waiting)
        if (const auto* document = find (owner); document != nullptr && document->landed)
        {
            const auto landed = document->landed; // the list may change while it runs
            landed (read, owner == first);
        }

    // Documents that started before take in what the read filed.
    if (othersOpen)
        deliver();
}

//==============================================================================
void LibraryHub::writeFoldersLater (std::vector<SavedFolder> base, std::vector<SavedFolder> mine, const void* from)
{
    {
        const std::lock_guard<std::mutex> hold (mutex);

        // A fold already written but not yet adopted is where this change starts;
        // a fold still waiting is replaced, so its change is carried over from its base.
        if (const auto sent = sentFolders.find (from); sent != sentFolders.end())
            base = sent->second;

        const auto waiting = std::find_if (pendingFolders.begin(), pendingFolders.end(),
                                           [from] (const FolderJob& job) { return job.from == from; });
        if (waiting != pendingFolders.end())
        {
            waiting->mine = std::move (mine);
            return wake.notify_all();
        }

        pendingFolders.push_back ({ std::move (base), std::move (mine), from });
    }
    wake.notify_all();
}

juce::uint64 LibraryHub::writeChangeLater (LibraryChange change, const void* from)
{
    juce::uint64 ticket = 0;
    {
        const std::lock_guard<std::mutex> hold (mutex);
        ticket = ++lastTicket;
        pendingSaves.push_back ({ std::move (change), from, ticket });
    }
    wake.notify_all();
    return ticket;
}

void LibraryHub::finishBackgroundWork()
{
    {
        std::unique_lock<std::mutex> hold (mutex);
        idle.wait (hold, [this] { return ! working && pendingFolders.empty() && pendingSaves.empty() && ! pendingReload; });
    }
    deliver();
}

bool LibraryHub::isBusy() const
{
    const std::lock_guard<std::mutex> hold (mutex);
    return working || ! pendingFolders.empty() || ! pendingSaves.empty() || pendingReload || startUpReadDue || startUpReadUnderWay
           || startUpReadPutOff;
}

void LibraryHub::fileMayHaveChanged()
{
    const auto now = FileStamp::of (file);

    {
        const std::lock_guard<std::mutex> hold (mutex);
        // A start-up read put off reads the file as it is by then.
        if (now == lastSeen || startUpReadPutOff)
            return;
        lastSeen = now;
        pendingReload = true;
    }
    wake.notify_all();
}

void LibraryHub::runWriter()
{
    std::unique_lock<std::mutex> hold (mutex);

    for (;;)
    {
        const auto due = [this]
        {
            return quitting || startUpReadDue || ! pendingFolders.empty() || ! pendingSaves.empty() || pendingReload || copyDue()
                   || copyOnDiskDue() || freshCopyDue();
        };
        // A read put off, or a kept copy, since the last wait changes how
        // long to wait: the wait ends for it too, and the loop waits again.
        const auto moment = nextMoment();
        if (moment.has_value())
            wake.wait_until (hold, *moment, [&] { return due() || nextMoment() != moment; });
        else
            wake.wait (hold, [&] { return due() || nextMoment().has_value(); });

        // A read put off is begun where reads are begun, on the message thread.
        if (putOffTimed && ! quitting && std::chrono::steady_clock::now() >= putOffUntil)
        {
            putOffTimed = false;
            juce::MessageManager::callAsync ([weak = weak_from_this()]
            {
                if (const auto hub = weak.lock())
                    hub->beginPutOffRead();
            });
            continue;
        }
        if (! due())
            continue;

        // Documents hold their writes until the start-up read has landed:
        // it comes before anything else. One still due as the hub goes is
        // left unread: no document waits for it any more.
        if (startUpReadDue && ! quitting)
        {
            startUpReadDue = false;
            hold.unlock();
            runStartUpRead();
            hold.lock();
            continue;
        }

        if (pendingFolders.empty() && pendingSaves.empty() && ! pendingReload)
        {
            if (quitting)
                return; // with nothing left to write

            if (copyDue())
                makeCopy (hold);
            else if (copyOnDiskDue())
                keepCopyOnDisk (hold);
            else if (freshCopyDue())
                keepFreshCopy (hold);
            continue;
        }

        std::vector<FolderJob> jobs;
        jobs.swap (pendingFolders);
        std::vector<SaveJob> saves;
        saves.swap (pendingSaves);
        for (const auto& job : jobs)
            if (job.from != nullptr)
            {
                writingFor.push_back (job.from);
                sentFolders[job.from] = job.mine;
            }
        const bool reload = pendingReload;
        pendingReload = false;
        working = true;
        hold.unlock();

        // A write reads whatever changed in the file first: it does a reload's work too.
        if (! jobs.empty() || ! saves.empty())
            writeJobs (jobs, saves);
        else if (reload)
            reloadChangedFile();

        hold.lock();
        working = false;
        writingFor.clear();
        goneWhileWriting.clear();
        idle.notify_all();
    }
}

namespace
{
    bool sameFolders (const std::vector<SavedFolder>& a, const std::vector<SavedFolder>& b)
    {
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const SavedFolder& x, const SavedFolder& y)
                           { return x.name == y.name && x.color == y.color && x.collapsed == y.collapsed; });
    }

    /** "Name (2)", or the first of "Name (3)", "Name (4)", ... that no entry has. */
    juce::String nameOfCopy (const juce::String& name, const std::vector<LibraryEntry>& entries)
    {
        std::unordered_set<juce::String> taken;
        for (const auto& entry : entries)
            taken.insert (entry->name);

        for (int n = 2;; ++n)
            if (const auto candidate = name + " (" + juce::String (n) + ")"; taken.count (candidate) == 0)
                return candidate;
    }

    /** Applies one action's change to the library in the file, as merging
        the document's lists would: deleted entries go, changed ones replace
        theirs in place, new ones are appended. An update over a version
        saved elsewhere since the window saw the entry keeps that version and
        appends this one as a copy (told in `outcome`). */
    void applyChange (const LibraryChange& change, SavedLibrary& onDisk, SaveOutcome& outcome)
    {
        using LibraryFile::findEntry;

        // A save brings the folders it made; their flags are the folds' business.
        for (const auto& folder : change.folders)
            if (LibraryFile::findFolder (onDisk.folders, folder.name) == onDisk.folders.end())
                onDisk.folders.push_back ({ folder.name, (int) onDisk.folders.size(), folder.collapsed });

        for (const auto& id : change.removed)
            if (const auto there = findEntry (onDisk.entries, id); there != onDisk.entries.end())
                onDisk.entries.erase (there);

        for (const auto& entry : change.put)
        {
            const auto there = findEntry (onDisk.entries, entry->id);
            if (there == onDisk.entries.end())
            {
                onDisk.entries.push_back (entry);
                continue;
            }

            if (change.seen.has_value() && change.seen->id == entry->id && ! LibraryFile::sameWhenWritten (**there, *change.seen))
            {
                auto copy = *entry;
                copy.id = juce::Uuid().toString();
                copy.name = nameOfCopy (entry->name, onDisk.entries);
                outcome.id = entry->id;
                outcome.copyId = copy.id;
                outcome.copyName = copy.name;
                onDisk.entries.push_back (std::move (copy));
                continue;
            }

            *there = entry;
        }

        LibraryFile::resolveFolders (onDisk);
    }
} // namespace

bool LibraryHub::takeLock (std::optional<LibraryFile::Lock>& lock)
{
    // A holder keeps the lock only to compare and rename; one that keeps it
    // longer is waited for in turn, never reported as a failed save. Only a
    // quit stops waiting, and only after a while.
    constexpr int kMostWaitsWhenQuitting = 10;
    int waitsWhileQuitting = 0;
    return LibraryFile::takeLock (lock, file, [&]
    {
        const std::lock_guard<std::mutex> hold (mutex);
        return quitting && ++waitsWhileQuitting >= kMostWaitsWhenQuitting;
    });
}

void LibraryHub::writeJobs (const std::vector<FolderJob>& folds, const std::vector<SaveJob>& saves)
{
    using namespace LibraryFile;

    const auto fail = [&]
    {
        {
            const std::lock_guard<std::mutex> hold (mutex);
            for (const auto& job : folds)
                if (job.from != nullptr && ! wentWhileWriting (job.from))
                    failedFor.push_back (job.from);
            for (const auto& job : saves)
                if (job.from != nullptr && ! wentWhileWriting (job.from))
                    outcomesFor[job.from].push_back ({ job.ticket, false, {}, {}, {} });
        }
        postDelivery();
    };

    // The text is made and written outside the lock. Just before the rename,
    // under the lock, the file's stamp is compared with the one of the bytes
    // the text was built on: when another writer replaced the file meanwhile,
    // it is read again, the changes merged into it again and written again,
    // kMostWriteRounds times at most. After kOptimisticWriteRounds the lock
    // is held from before the read to the rename: another instance saving
    // over and over could otherwise win every round, and only a tool that
    // ignores the lock can still replace the file then.
    std::optional<Lock> heldThroughRound;
    for (int round = 1;; ++round)
    {
        if (round > kOptimisticWriteRounds && ! heldThroughRound.has_value() && ! takeLock (heldThroughRound))
            return fail();

        auto [known, knownStamp] = current();
        const auto builtOn = FileStamp::of (file); // the stamp of the bytes read, taken before reading them
        SavedLibrary onDisk;
        const bool asKnown = known != nullptr && builtOn == knownStamp;
        if (asKnown)
        {
            onDisk = *known;
        }
        else
        {
            auto read = LibraryFile::read (file);
            call (hooks().afterRead);

            if (read.state == FileState::usable && ! read.mustBeKeptBeforeWriting())
            {
                onDisk = std::move (read.library);
                resolveFolders (onDisk);
            }
            else if (saves.empty())
            {
                return fail(); // a file folds cannot use is left to a save, which backs it up first
            }
            else
            {
                if (read.mustBeKeptBeforeWriting() && backUp (file) == juce::File())
                    return fail();

                // A damaged file lost what could not be read of it, not entries
                // another instance deleted: what the saving document last filed fills
                // the gaps. With nothing usable there any more, that is the best
                // account of the library, and every entry of it is written back.
                const auto& base = saves.front().change.base;
                const SavedLibrary knownToDocument = base != nullptr ? *base : SavedLibrary();
                onDisk = read.state == FileState::usable ? completedFrom (std::move (read.library), knownToDocument) : knownToDocument;
            }
        }

        // Whether the result is exactly a library one document started from with
        // only that document's changes applied: then its lists are that result
        // already, and taking it in costs the document nothing.
        const void* only = ! saves.empty() ? saves.front().from : folds.front().from;
        bool exact = asKnown && only != nullptr;
        for (const auto& job : folds)
            exact = exact && job.from == only;
        for (const auto& job : saves)
            exact = exact && job.from == only && job.change.whole == nullptr;

        // The libraries this document may have started its changes from: the
        // file as known, and those before it that its own exact writes made.
        std::vector<FiledLibrary> chain;
        if (exact)
        {
            const std::lock_guard<std::mutex> hold (mutex);
            const auto found = exactChains.find (only);
            if (found != exactChains.end() && ! found->second.empty() && found->second.back() == known)
                chain = found->second;
            else
                chain = { known };

            for (const auto& job : saves)
                exact = exact && std::find (chain.begin(), chain.end(), job.change.base) != chain.end();
        }

        for (const auto& job : folds)
        {
            exact = exact && sameFolders (job.base, onDisk.folders);
            onDisk = mergeFolderFlags (job.base, job.mine, std::move (onDisk));
        }

        std::vector<SaveOutcome> outcomes;
        for (const auto& job : saves)
        {
            SaveOutcome outcome { job.ticket, true, {}, {}, {} };
            if (job.change.whole != nullptr)
                onDisk = merge (job.change.base != nullptr ? *job.change.base : SavedLibrary(), *job.change.whole, std::move (onDisk));
            else
                applyChange (job.change, onDisk, outcome);
            exact = exact && outcome.copyId.isEmpty();
            outcomes.push_back (std::move (outcome));
        }

        auto merged = std::make_shared<const SavedLibrary> (std::move (onDisk));
        const auto temporary = writeTemporaryFile (file, *merged);
        if (temporary == juce::File())
            return fail();

        call (hooks().beforeRename);
        FileStamp written;
        bool replaced = false;
        {
            std::optional<Lock> lock;
            if (! heldThroughRound.has_value() && ! takeLock (lock))
            {
                temporary.deleteFile();
                return fail();
            }

            replaced = FileStamp::of (file) != builtOn;
            if (replaced)
                temporary.deleteFile();
            else if (! replaceWithTemporaryFile (file, temporary))
                return fail();
            else
                written = FileStamp::of (file);
        }

        if (replaced)
        {
            // Replaced meanwhile: merged again into what is there now. A
            // file replaced at every round even under the lock (a sync tool
            // gone round in circles) fails the save: the documents keep their
            // changes, say so, and carry them in their next write.
            if (round >= kMostWriteRounds)
                return fail();
            continue;
        }

        setCurrent (merged, written);
        {
            const std::lock_guard<std::mutex> hold (mutex);
            for (size_t i = 0; i < saves.size(); ++i)
                if (saves[i].from != nullptr && ! wentWhileWriting (saves[i].from))
                    outcomesFor[saves[i].from].push_back (outcomes[i]);

            exactChains.clear(); // the file moved on: no other chain ends at it
            if (exact && ! wentWhileWriting (only))
            {
                // A few back are enough: a document takes in each delivery soon.
                constexpr size_t kKept = 4;
                chain.push_back (merged);
                if (chain.size() > kKept)
                    chain.erase (chain.begin(), chain.end() - (std::ptrdiff_t) kKept);
                exactChains[only] = std::move (chain);
            }
        }
        postDelivery();
        return;
    }
}

void LibraryHub::reloadChangedFile()
{
    using namespace LibraryFile;

    // Writers replace the file in one step: a read needs no lock. The stamp
    // is taken before the bytes are read, so a file replaced meanwhile is
    // seen as changed again, never as the one read.
    const auto now = FileStamp::of (file);
    if (now == current().second)
        return;

    auto read = LibraryFile::read (file);
    call (hooks().afterRead);
    if (read.state != FileState::usable || read.mustBeKeptBeforeWriting())
        return; // what a save does with a missing or damaged file is the save's business

    resolveFolders (read.library);
    setCurrent (std::make_shared<const SavedLibrary> (std::move (read.library)), now);
    postDelivery();
}

void LibraryHub::postDelivery()
{
    juce::MessageManager::callAsync ([weak = weak_from_this()]
    {
        if (const auto hub = weak.lock())
            hub->deliver();
    });
}

void LibraryHub::deliver()
{
    FiledLibrary library;
    std::vector<const void*> failed;
    std::map<const void*, std::vector<SaveOutcome>> outcomes;
    std::map<const void*, std::vector<FiledLibrary>> chains;
    {
        const std::lock_guard<std::mutex> hold (mutex);
        library = filed;
        failed.swap (failedFor);
        outcomes.swap (outcomesFor);
        chains = exactChains;

        // A document with no fold waiting or being written finds all of its
        // written folds in this library: its next fold counts from what it adopts.
        for (auto it = sentFolders.begin(); it != sentFolders.end();)
        {
            const auto owner = it->first;
            const bool outstanding = std::find (writingFor.begin(), writingFor.end(), owner) != writingFor.end()
                || std::any_of (pendingFolders.begin(), pendingFolders.end(), [owner] (const FolderJob& job) { return job.from == owner; });
            it = outstanding ? std::next (it) : sentFolders.erase (it);
        }
    }

    for (const auto* owner : owners())
    {
        auto mine = outcomes.find (owner);
        if (const auto* document = find (owner); document != nullptr && (library != nullptr || mine != outcomes.end()))
        {
            const auto chain = chains.find (owner);
            auto exactlyFrom = chain != chains.end() && ! chain->second.empty() && chain->second.back() == library
                                   ? std::vector<FiledLibrary> (chain->second.begin(), chain->second.end() - 1)
                                   : std::vector<FiledLibrary>();
            const auto adopt = document->adopt;
            adopt (library, mine != outcomes.end() ? std::move (mine->second) : std::vector<SaveOutcome>(), std::move (exactlyFrom));
        }

        if (const auto* document = find (owner); document != nullptr && std::find (failed.begin(), failed.end(), owner) != failed.end())
        {
            const auto writeFailed = document->writeFailed;
            writeFailed();
        }
    }
}

} // namespace sorvane
