#include "core/document/LibraryHub.h"

#include "core/document/LibraryFile.h"

#include <algorithm>
#include <map>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace sorvane
{

namespace
{
    /** Where the file system cannot tell of changes: often enough that a
        save in another window shows within a moment; one stat call is all
        it costs. */
    constexpr int kWatchIntervalMs = 1000;

    /** The hubs of the process by file path. Message thread. */
    std::map<juce::String, std::weak_ptr<LibraryHub>>& hubs()
    {
        static std::map<juce::String, std::weak_ptr<LibraryHub>> byPath;
        return byPath;
    }
} // namespace

FileStamp FileStamp::of (const juce::File& file)
{
    FileStamp stamp;
   #if JUCE_WINDOWS
    if (file.existsAsFile())
    {
        stamp.size = file.getSize();
        stamp.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    }
   #else
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
    {
        stamp.size = (juce::int64) info.st_size;
        stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
        stamp.identity = (juce::uint64) info.st_ino ^ ((juce::uint64) info.st_dev << 48);
    }
   #endif
    return stamp;
}

//==============================================================================
std::shared_ptr<LibraryHub> LibraryHub::forFile (const juce::File& file)
{
    auto& slot = hubs()[file.getFullPathName()];
    if (auto hub = slot.lock())
        return hub;

    auto hub = std::make_shared<LibraryHub> (file);
    slot = hub;
    return hub;
}

LibraryHub::LibraryHub (const juce::File& f) : file (f)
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
    const std::lock_guard<std::mutex> hold (mutex);
    filed = std::move (library);
    stamp = newStamp;
    lastSeen = newStamp;
}

void LibraryHub::publish (FiledLibrary library, FileStamp newStamp, const void* from)
{
    setCurrent (library, newStamp);

    for (const auto* owner : owners())
        if (const auto* document = find (owner); document != nullptr && owner != from)
        {
            const auto adopt = document->adopt; // the list may change while it runs
            adopt (library);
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

    const std::lock_guard<std::mutex> hold (mutex);
    failedFor.erase (std::remove (failedFor.begin(), failedFor.end(), owner), failedFor.end());

    // Its folds are still written; there is no one left to tell of a failure.
    for (auto& job : pendingFolders)
        if (job.from == owner)
            job.from = nullptr;
    sentFolders.erase (owner);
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

void LibraryHub::finishBackgroundWork()
{
    {
        std::unique_lock<std::mutex> hold (mutex);
        idle.wait (hold, [this] { return ! working && pendingFolders.empty() && ! pendingReload; });
    }
    deliver();
}

void LibraryHub::fileMayHaveChanged()
{
    const auto now = FileStamp::of (file);

    {
        const std::lock_guard<std::mutex> hold (mutex);
        if (now == lastSeen)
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
        wake.wait (hold, [this] { return quitting || ! pendingFolders.empty() || pendingReload; });
        if (pendingFolders.empty() && ! pendingReload)
            return; // quitting, with nothing left to write

        std::vector<FolderJob> jobs;
        jobs.swap (pendingFolders);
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
        if (! jobs.empty())
            writeFolders (jobs);
        else if (reload)
            reloadChangedFile();

        hold.lock();
        working = false;
        writingFor.clear();
        idle.notify_all();
    }
}

void LibraryHub::writeFolders (const std::vector<FolderJob>& jobs)
{
    using namespace LibraryFile;

    const auto fail = [&]
    {
        {
            const std::lock_guard<std::mutex> hold (mutex);
            for (const auto& job : jobs)
                if (job.from != nullptr)
                    failedFor.push_back (job.from);
        }
        postDelivery();
    };

    const Lock lock (file);
    if (! lock.isHeld())
        return fail();

    auto [known, knownStamp] = current();
    SavedLibrary onDisk;
    if (known != nullptr && FileStamp::of (file) == knownStamp)
        onDisk = *known;
    else if (auto read = LibraryFile::read (file); read.state == FileState::usable && ! read.mustBeKeptBeforeWriting())
    {
        onDisk = std::move (read.library);
        resolveFolders (onDisk);
    }
    else
        return fail(); // a file this thread cannot use is left to a save, which backs it up first

    for (const auto& job : jobs)
        onDisk = mergeFolderFlags (job.base, job.mine, std::move (onDisk));

    auto merged = std::make_shared<const SavedLibrary> (std::move (onDisk));
    if (! writeAtomically (file, texts.toText (*merged)))
        return fail();

    setCurrent (std::move (merged), FileStamp::of (file));
    postDelivery();
}

void LibraryHub::reloadChangedFile()
{
    using namespace LibraryFile;

    const Lock lock (file);
    if (! lock.isHeld())
        return;

    const auto now = FileStamp::of (file);
    if (now == current().second)
        return;

    auto read = LibraryFile::read (file);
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
    {
        const std::lock_guard<std::mutex> hold (mutex);
        library = filed;
        failed.swap (failedFor);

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
        if (const auto* document = find (owner); document != nullptr && library != nullptr)
        {
            const auto adopt = document->adopt;
            adopt (library);
        }

        if (const auto* document = find (owner); document != nullptr && std::find (failed.begin(), failed.end(), owner) != failed.end())
        {
            const auto writeFailed = document->writeFailed;
            writeFailed();
        }
    }
}

} // namespace sorvane
