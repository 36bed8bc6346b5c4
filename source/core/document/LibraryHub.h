#pragma once

// Internal to the document folder: the library file as one process knows it.
// Every document of the process (the program's, each plug-in instance's)
// shares what was last read or written, so a new instance costs no read and
// a save in one is seen by the others at once. Saves made by other processes
// are noticed when the file system says the file changed (its size, time and
// identity tell whether it did) and read in the background. Folding writes in the background too: a fold is a
// click, and writing a large library takes longer than a frame.

#include "core/document/DocumentRecords.h"
#include "core/document/LibraryFile.h"
#include "core/files/FileWatch.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <memory>
#include <map>
#include <mutex>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace sorvane
{

/** What the file system says of a file: a save replaces the file (a new
    identity), and any other writer changes its size or time. */
struct FileStamp
{
    juce::int64 size = -1; // -1: no file
    juce::int64 modifiedNs = 0;
    juce::uint64 identity = 0;

    static FileStamp of (const juce::File& file);

    bool operator== (const FileStamp& other) const noexcept
    {
        return size == other.size && modifiedNs == other.modifiedNs && identity == other.identity;
    }
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

/** A library as some read or write filed it: shared, never changed. */
using FiledLibrary = std::shared_ptr<const SavedLibrary>;

class LibraryHub : public std::enable_shared_from_this<LibraryHub>
{
public:
    /** The hub of this library file, made when no document of the process holds one. */
    static std::shared_ptr<LibraryHub> forFile (const juce::File& file);

    explicit LibraryHub (const juce::File& file);
    ~LibraryHub();

    const juce::File file;

    /** The text every write of the process makes of the library. */
    LibraryFile::TextCache texts;

    /** The library last read or written by this process, and the file's stamp
        just after; a null library when none is known. Any thread. */
    std::pair<FiledLibrary, FileStamp> current() const;

    /** The library a read or write under the lock left in the file; tells
        every other document of the process. Message thread. */
    void publish (FiledLibrary library, FileStamp stamp, const void* from);
    /** As publish, telling no one (a start-up read). */
    void setCurrent (FiledLibrary library, FileStamp stamp);

    /** A document of the process: how it takes in a library filed by
        another, and hears that a background write of its change failed. */
    struct Document
    {
        const void* owner = nullptr;
        std::function<void (FiledLibrary)> adopt;
        std::function<void()> writeFailed;
    };
    void attach (Document document);
    void detach (const void* owner);

    /** Merges these folder flags (changed from `base`) into the file on the
        writer thread. A newer call from the same document replaces one still
        waiting, and every waiting one goes into one write, so a burst of
        folds costs one write. While an earlier fold of the document is being
        written or not yet handed back to it, the change is counted from what
        that fold wrote, not from the document's older view of the file. */
    void writeFoldersLater (std::vector<SavedFolder> base, std::vector<SavedFolder> mine, const void* from);

    /** Waits for the writer thread to finish what it has, then hands its
        results to the documents. Message thread. */
    void finishBackgroundWork();

private:
    struct FolderJob
    {
        std::vector<SavedFolder> base, mine;
        const void* from = nullptr;
    };

    /** The watch's call: a file that differs from what was last seen is read. */
    void fileMayHaveChanged();
    void runWriter();
    void writeFolders (const std::vector<FolderJob>& jobs);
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
    /** The documents whose folds the writer is writing now. */
    std::vector<const void*> writingFor;
    /** By document: the flags of its last fold the writer took, until the
        document has adopted a library holding every fold it sent. */
    std::map<const void*, std::vector<SavedFolder>> sentFolders;
    bool pendingReload = false;
    bool working = false;
    bool quitting = false;
    std::condition_variable wake, idle;
    std::thread writer;
    std::unique_ptr<FileWatch> watch;

    JUCE_DECLARE_NON_COPYABLE (LibraryHub)
};

} // namespace sorvane
